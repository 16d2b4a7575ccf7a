/*
 * Holds a success flag and an optional message for each outcome. C strings pass through
 * MessageFrom, which stores null and empty text alike as no message, and the getters answer that
 * case with an empty string instead of null.
 */
#include "Core/Vyr_OperationResult.h"

namespace Vyr
{

// Constructed during static initialisation, so initialisers in other source files cannot count on
// it being ready.
const OperationResult OperationResult::kSucceeded(true, static_cast<const char*>(nullptr));

OperationResult::OperationResult(bool hasSucceeded, const char* message) :
	fHasSucceeded(hasSucceeded),
	fMessage(MessageFrom(message))
{
}

OperationResult::OperationResult(bool hasSucceeded, const SharedPtr<std::string>& message) :
	fHasSucceeded(hasSucceeded),
	fMessage(message)
{
}

OperationResult::~OperationResult() = default;

SharedPtr<std::string> OperationResult::MessageFrom(const char* message)
{
	if (!message || !*message)
	{
		return SharedPtr<std::string>();
	}
	return SharedPtr<std::string>(new std::string(message));
}

const char* OperationResult::GetMessage() const
{
	// The pointer belongs to the stored string and must not be used once the last holder of that
	// message is gone.
	return fMessage.IsValid() ? fMessage->c_str() : "";
}

SharedPtr<std::string> OperationResult::GetMessageString() const
{
	if (fMessage.IsValid())
	{
		return fMessage;
	}
	// Kept to the end of the process so that late callers still get a valid string.
	static const SharedPtr<std::string>* const sEmpty = new SharedPtr<std::string>(new std::string());
	// Callers share this string, so a change made through one result would show in others without
	// a message.
	return *sEmpty;
}

OperationResult OperationResult::SucceededWith(const char* message)
{
	return OperationResult(true, message);
}

OperationResult OperationResult::SucceededWith(const SharedPtr<std::string>& message)
{
	return OperationResult(true, message);
}

OperationResult OperationResult::FailedWith(const char* message)
{
	return OperationResult(false, message);
}

OperationResult OperationResult::FailedWith(const SharedPtr<std::string>& message)
{
	return OperationResult(false, message);
}

} // namespace Vyr

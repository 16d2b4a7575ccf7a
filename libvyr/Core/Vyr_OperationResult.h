// The outcome of a preference operation: a success flag and an optional shared
// message, plus the produced value in TypedResult. Failures are returned, never thrown.
#pragma once

#include "Core/Vyr_SharedPtr.h"

#include <string>

namespace Vyr
{

class OperationResult
{
public:
	OperationResult(bool hasSucceeded, const char* message);
	OperationResult(bool hasSucceeded, const SharedPtr<std::string>& message);
	OperationResult(const OperationResult& other) = default;
	OperationResult& operator=(const OperationResult& other) = default;
	virtual ~OperationResult();

	bool HasSucceeded() const { return fHasSucceeded; }
	bool HasFailed() const { return !fHasSucceeded; }

	// The message text, or "" when there is none.
	const char* GetMessage() const;
	// The message, or one process-wide empty string when there is none.
	SharedPtr<std::string> GetMessageString() const;

	static OperationResult SucceededWith(const char* message);
	static OperationResult SucceededWith(const SharedPtr<std::string>& message);
	static OperationResult FailedWith(const char* message);
	static OperationResult FailedWith(const SharedPtr<std::string>& message);

	static const OperationResult kSucceeded;

protected:
	static SharedPtr<std::string> MessageFrom(const char* message);

private:
	bool fHasSucceeded;
	SharedPtr<std::string> fMessage;
};

// A result that also carries a value; a failed result always holds T's zero value.
template <typename T>
class TypedResult : public OperationResult
{
public:
	TypedResult(bool hasSucceeded, const char* message, const T& value) :
		OperationResult(hasSucceeded, message),
		fValue(hasSucceeded ? value : T())
	{
	}
	TypedResult(bool hasSucceeded, const SharedPtr<std::string>& message, const T& value) :
		OperationResult(hasSucceeded, message),
		fValue(hasSucceeded ? value : T())
	{
	}
	TypedResult(const TypedResult& other) = default;
	TypedResult& operator=(const TypedResult& other) = default;
	~TypedResult() override = default;

	T GetValue() const { return fValue; }

	static TypedResult SucceededWith(const T& value) { return TypedResult(true, nullptr, value); }
	static TypedResult FailedWith(const char* message) { return TypedResult(false, message, T()); }
	static TypedResult FailedWith(const SharedPtr<std::string>& message) { return TypedResult(false, message, T()); }

private:
	T fValue;
};

} // namespace Vyr

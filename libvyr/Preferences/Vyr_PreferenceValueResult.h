// What a preference read returns: a typed result that also tells a missing
// preference apart from a failure.
#pragma once

#include "Core/Vyr_OperationResult.h"
#include "Preferences/Vyr_PreferenceValue.h"

namespace Vyr
{

class PreferenceValueResult : public TypedResult<PreferenceValue>
{
public:
	PreferenceValueResult(bool hasSucceeded, const char* message, const PreferenceValue& value, bool notFound);
	PreferenceValueResult(
		bool hasSucceeded, const SharedPtr<std::string>& message, const PreferenceValue& value, bool notFound);
	PreferenceValueResult(const PreferenceValueResult& other) = default;
	PreferenceValueResult& operator=(const PreferenceValueResult& other) = default;
	~PreferenceValueResult() override;

	bool IsNotFound() const { return fIsNotFound; }

	static PreferenceValueResult SucceededWith(const PreferenceValue& value);
	static PreferenceValueResult FailedWith(const char* message);
	static PreferenceValueResult FailedWith(const SharedPtr<std::string>& message);

	// {failed, "Preference not found.", default value, not found}.
	static const PreferenceValueResult kPreferenceNotFound;

private:
	bool fIsNotFound;
};

} // namespace Vyr

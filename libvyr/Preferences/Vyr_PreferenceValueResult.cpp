/*
 * Builds the results of preference reads by adding a not-found flag to the typed result. The
 * factories here leave the flag false, so a missing preference is reported through the shared
 * constant or a direct constructor call.
 */
#include "Preferences/Vyr_PreferenceValueResult.h"

namespace Vyr
{

// It counts as a failure too, so a caller that tests only for success does not take the default
// value for a stored one.
const PreferenceValueResult PreferenceValueResult::kPreferenceNotFound(
	false, "Preference not found.", PreferenceValue(), true);

PreferenceValueResult::PreferenceValueResult(
	bool hasSucceeded, const char* message, const PreferenceValue& value, bool notFound) :
	TypedResult<PreferenceValue>(hasSucceeded, message, value),
	fIsNotFound(notFound)
{
}

PreferenceValueResult::PreferenceValueResult(
	bool hasSucceeded, const SharedPtr<std::string>& message, const PreferenceValue& value, bool notFound) :
	TypedResult<PreferenceValue>(hasSucceeded, message, value),
	fIsNotFound(notFound)
{
}

PreferenceValueResult::~PreferenceValueResult() = default;

PreferenceValueResult PreferenceValueResult::SucceededWith(const PreferenceValue& value)
{
	return PreferenceValueResult(true, static_cast<const char*>(nullptr), value, false);
}

PreferenceValueResult PreferenceValueResult::FailedWith(const char* message)
{
	return PreferenceValueResult(false, message, PreferenceValue(), false);
}

PreferenceValueResult PreferenceValueResult::FailedWith(const SharedPtr<std::string>& message)
{
	return PreferenceValueResult(false, message, PreferenceValue(), false);
}

} // namespace Vyr

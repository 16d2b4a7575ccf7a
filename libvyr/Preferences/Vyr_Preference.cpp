/*
 * Builds preferences so that the key name is a real string from the start: a null pointer or an
 * invalid shared pointer becomes an empty name. GetKeyName depends on this, since it dereferences
 * fKeyName without a check.
 */
#include "Preferences/Vyr_Preference.h"

namespace Vyr
{

namespace
{

SharedPtr<std::string> NameFrom(const char* keyName)
{
	return SharedPtr<std::string>(new std::string(keyName ? keyName : ""));
}

// A valid name is shared, not duplicated.
SharedPtr<std::string> NameOrEmpty(const SharedPtr<std::string>& keyName)
{
	return keyName.IsValid() ? keyName : SharedPtr<std::string>(new std::string());
}

} // namespace

Preference::Preference(const char* keyName) :
	fKeyName(NameFrom(keyName))
{
}

Preference::Preference(const SharedPtr<std::string>& keyName) :
	fKeyName(NameOrEmpty(keyName))
{
}

Preference::Preference(const char* keyName, const PreferenceValue& value) :
	fKeyName(NameFrom(keyName)),
	fValue(value)
{
}

Preference::Preference(const SharedPtr<std::string>& keyName, const PreferenceValue& value) :
	fKeyName(NameOrEmpty(keyName)),
	fValue(value)
{
}

Preference::~Preference() = default;

} // namespace Vyr

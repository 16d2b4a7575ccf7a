// One preference: a shared key name with a typed value.
#pragma once

#include "Preferences/Vyr_PreferenceValue.h"
#include "Core/Vyr_SharedPtr.h"

#include <string>

namespace Vyr
{

// Copies share the key string but hold a value of their own, so SetValue on one leaves the other
// alone. The name has no setter, which lets PreferenceCollection index by its characters.
class Preference
{
public:
	explicit Preference(const char* keyName);
	explicit Preference(const SharedPtr<std::string>& keyName);
	Preference(const char* keyName, const PreferenceValue& value);
	Preference(const SharedPtr<std::string>& keyName, const PreferenceValue& value);
	Preference(const Preference& other) = default;
	Preference& operator=(const Preference& other) = default;
	virtual ~Preference();

	// The pointer refers into the shared string and lasts only as long as that string does.
	const char* GetKeyName() const { return fKeyName->c_str(); }
	SharedPtr<std::string> GetKeyNameString() const { return fKeyName; }

	PreferenceValue GetValue() const { return fValue; }
	void SetValue(const PreferenceValue& value) { fValue = value; }

private:
	SharedPtr<std::string> fKeyName;
	PreferenceValue fValue;
};

} // namespace Vyr

// A batch of preferences with distinct key names, in insertion order; the batch the
// platform's preference write receives. The collection owns copies of what it is given.
#pragma once

#include "Preferences/Vyr_Preference.h"

#include <map>
#include <vector>

namespace Vyr
{

class PreferenceCollection
{
public:
	PreferenceCollection();
	PreferenceCollection(const PreferenceCollection& other);
	PreferenceCollection& operator=(const PreferenceCollection& other);
	virtual ~PreferenceCollection();

	// False, changing nothing, when the key name is already present.
	bool Add(const Preference& preference);
	bool Add(const char* keyName, const PreferenceValue& value);
	bool Add(const SharedPtr<std::string>& keyName, const PreferenceValue& value);

	// Replaces the values of present names in place and appends the others.
	void Merge(const PreferenceCollection& other);

	bool Contains(const char* keyName) const;
	Preference* GetByKeyName(const char* keyName) const;
	int GetCount() const;
	Preference* GetByIndex(int index) const;

	bool RemoveAt(int index);
	bool Remove(const char* keyName);
	void Clear();

private:
	// strcmp order with a null name before every other name.
	struct KeyNameLess
	{
		bool operator()(const char* left, const char* right) const;
	};

	std::vector<Preference*> fPreferences;
	std::map<const char*, Preference*, KeyNameLess> fIndex;
};

} // namespace Vyr

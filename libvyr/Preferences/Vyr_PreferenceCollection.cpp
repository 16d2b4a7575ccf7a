/*
 * Stores each preference as a heap copy reachable in two ways: a vector that owns the copies in
 * insertion order, and a map from key name to the same pointers. Both must change together. The
 * map's keys point into the strings of the stored preferences, so single removals drop the map
 * entry before deleting the object.
 */
#include "Preferences/Vyr_PreferenceCollection.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

// Keeps null away from strcmp and still gives a strict order: null is less than "a", "a" is not
// less than null, and two nulls are equivalent.
bool PreferenceCollection::KeyNameLess::operator()(const char* left, const char* right) const
{
	if (!left || !right)
	{
		return !left && right;
	}
	return std::strcmp(left, right) < 0;
}

PreferenceCollection::PreferenceCollection() = default;

PreferenceCollection::PreferenceCollection(const PreferenceCollection& other)
{
	Merge(other);
}

PreferenceCollection& PreferenceCollection::operator=(const PreferenceCollection& other)
{
	// Without this test, self-assignment would clear the very entries it is about to merge.
	if (this != &other)
	{
		Clear();
		Merge(other);
	}
	return *this;
}

PreferenceCollection::~PreferenceCollection()
{
	Clear();
}

bool PreferenceCollection::Add(const Preference& preference)
{
	if (Contains(preference.GetKeyName()))
	{
		return false;
	}
	Preference* copy = new Preference(preference);
	fPreferences.push_back(copy);
	// The map key comes from the stored copy, which keeps its characters alive after a temporary
	// argument is gone.
	fIndex.emplace(copy->GetKeyName(), copy);
	return true;
}

bool PreferenceCollection::Add(const char* keyName, const PreferenceValue& value)
{
	return Add(Preference(keyName, value));
}

bool PreferenceCollection::Add(const SharedPtr<std::string>& keyName, const PreferenceValue& value)
{
	return Add(Preference(keyName, value));
}

void PreferenceCollection::Merge(const PreferenceCollection& other)
{
	// Into an empty collection all of the other's entries are appended, so the final size is known
	// beforehand.
	if (fPreferences.empty() && fPreferences.capacity() < other.fPreferences.size())
	{
		fPreferences.reserve(other.fPreferences.size());
	}
	for (const Preference* preference : other.fPreferences)
	{
		// Merging b=3, c=4 into a=1, b=2 gives a=1, b=3, c=4, with b still in second place.
		if (Preference* present = GetByKeyName(preference->GetKeyName()))
		{
			present->SetValue(preference->GetValue());
		}
		else
		{
			Add(*preference);
		}
	}
}

bool PreferenceCollection::Contains(const char* keyName) const
{
	return fIndex.find(keyName) != fIndex.end();
}

// The collection still owns the result, which is valid until that entry is removed or the
// collection is cleared.
Preference* PreferenceCollection::GetByKeyName(const char* keyName) const
{
	const auto found = fIndex.find(keyName);
	return found != fIndex.end() ? found->second : nullptr;
}

int PreferenceCollection::GetCount() const
{
	return static_cast<int>(fPreferences.size());
}

Preference* PreferenceCollection::GetByIndex(int index) const
{
	if (index < 0 || index >= GetCount())
	{
		return nullptr;
	}
	return fPreferences[static_cast<size_t>(index)];
}

bool PreferenceCollection::RemoveAt(int index)
{
	Preference* preference = GetByIndex(index);
	if (!preference)
	{
		return false;
	}
	fIndex.erase(preference->GetKeyName());
	fPreferences.erase(fPreferences.begin() + index);
	delete preference;
	return true;
}

bool PreferenceCollection::Remove(const char* keyName)
{
	const auto found = fIndex.find(keyName);
	if (found == fIndex.end())
	{
		return false;
	}
	Preference* preference = found->second;
	fIndex.erase(found);
	// The map has no position, so the vector is searched by pointer.
	fPreferences.erase(std::find(fPreferences.begin(), fPreferences.end(), preference));
	delete preference;
	return true;
}

void PreferenceCollection::Clear()
{
	for (Preference* preference : fPreferences)
	{
		delete preference;
	}
	fPreferences.clear();
	// Clearing compares no keys, so it does not matter that their strings may already be gone.
	fIndex.clear();
}

} // namespace Vyr

/*
 * Keeps a set of preference types in ascending order without duplicates. Add and Remove find the
 * place by binary search and preserve the order, which Contains depends on for its own search.
 */
#include "Preferences/Vyr_PreferenceValue.h"

#include <algorithm>

namespace Vyr
{

PreferenceValue::TypeSet::TypeSet() = default;

PreferenceValue::TypeSet::~TypeSet() = default;

void PreferenceValue::TypeSet::Add(Type type)
{
	// Finds the first element not less than the type: with 2 and 5 stored, 3 goes in before 5,
	// while 5 finds itself and is not added again.
	const auto position = std::lower_bound(fTypes.begin(), fTypes.end(), type);
	if (position == fTypes.end() || *position != type)
	{
		fTypes.insert(position, type);
	}
}

void PreferenceValue::TypeSet::Remove(Type type)
{
	const auto position = std::lower_bound(fTypes.begin(), fTypes.end(), type);
	if (position != fTypes.end() && *position == type)
	{
		fTypes.erase(position);
	}
}

void PreferenceValue::TypeSet::Clear()
{
	fTypes.clear();
}

bool PreferenceValue::TypeSet::Contains(Type type) const
{
	return std::binary_search(fTypes.begin(), fTypes.end(), type);
}

int PreferenceValue::TypeSet::GetCount() const
{
	return static_cast<int>(fTypes.size());
}

TypedResult<PreferenceValue::Type> PreferenceValue::TypeSet::GetByIndex(int index) const
{
	// The index is a place in the sorted order, so adding or removing a type can shift it.
	if (index < 0 || index >= GetCount())
	{
		return TypedResult<Type>::FailedWith("Index out of range.");
	}
	return TypedResult<Type>::SucceededWith(fTypes[static_cast<size_t>(index)]);
}

bool PreferenceValue::TypeSet::HasIntegerType() const
{
	return std::any_of(
		fTypes.begin(), fTypes.end(), [](Type type)
		{ return type >= kTypeSignedInt8 && type <= kTypeUnsignedInt64; });
}

bool PreferenceValue::TypeSet::HasFloatingPointType() const
{
	return Contains(kTypeFloatSingle) || Contains(kTypeFloatDouble);
}

} // namespace Vyr

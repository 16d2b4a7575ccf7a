/*
 * Builds and edits a tagged value: each factory sets the kind and fills the one field that belongs
 * to it, leaving the others at their defaults. Text and file bytes share a field and differ by
 * kind alone.
 */
#include "linux/Native/Vyr_NativeValue.h"

namespace Vyr
{

NativeValue NativeValue::Boolean(bool value)
{
	NativeValue result;
	result.fKind = kBoolean;
	result.fBoolean = value;
	return result;
}

NativeValue NativeValue::Number(double value)
{
	NativeValue result;
	result.fKind = kNumber;
	result.fNumber = value;
	return result;
}

NativeValue NativeValue::String(std::string text)
{
	NativeValue result;
	result.fKind = kString;
	result.fText = std::move(text);
	return result;
}

NativeValue NativeValue::Bytes(std::string bytes, bool isImage)
{
	NativeValue result;
	result.fKind = isImage ? kImage : kData;
	result.fText = std::move(bytes);
	return result;
}

NativeValue NativeValue::MakeArray(Array elements)
{
	NativeValue result;
	result.fKind = kArray;
	result.fArray = std::move(elements);
	return result;
}

NativeValue NativeValue::MakeDictionary(Dictionary entries)
{
	NativeValue result;
	result.fKind = kDictionary;
	result.fDictionary = std::move(entries);
	return result;
}

// A linear search that compares string keys, so the number 1 does not match "1". Other kinds have
// no entries and give null. The pointer refers into the dictionary, and adding an entry may
// invalidate it.
const NativeValue* NativeValue::Find(const char* key) const
{
	for (const auto& [name, value] : fDictionary)
	{
		if (name.fKind == kString && name.fText == key)
		{
			return &value;
		}
	}
	return nullptr;
}

bool NativeValue::Append(NativeValue element)
{
	if (fKind != kArray)
	{
		return false;
	}
	fArray.push_back(std::move(element));
	return true;
}

bool NativeValue::Set(const char* key, NativeValue element)
{
	if (fKind != kDictionary || key == nullptr)
	{
		return false;
	}
	// Replacing in place keeps the entry's position and keeps Set from adding a second entry for
	// the same string key.
	for (auto& [name, value] : fDictionary)
	{
		if (name.fKind == kString && name.fText == key)
		{
			value = std::move(element);
			return true;
		}
	}
	fDictionary.emplace_back(String(key), std::move(element));
	return true;
}

} // namespace Vyr

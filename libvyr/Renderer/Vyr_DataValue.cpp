/*
 * Copies, fills and frees a dictionary tree in which each dictionary owns the values in its map.
 * An entry may be null, because looking up a missing key creates one.
 */
#include "Renderer/Vyr_DataValue.h"

#include <charconv>

namespace Vyr
{

const std::string&
DataValue::GetString(const DataValue* value)
{
	// Static, so that the returned reference stays valid after the call.
	static const std::string kEmpty;
	return (value && kString == value->GetKind()) ? static_cast<const StringValue*>(value)->GetValue() : kEmpty;
}

std::string
DictionaryValue::KeyForNumber(double number)
{
	char text[32];
	const std::to_chars_result result = std::to_chars(text, text + sizeof(text), number);
	// to_chars writes no terminator, so the end comes from result.ptr; 1 gives "1" and 0.5 gives
	// "0.5".
	return std::string(text, result.ptr);
}

DictionaryValue::DictionaryValue() :
	DataValue(kDictionary)
{
}

DictionaryValue::~DictionaryValue()
{
	for (auto& entry : fMap)
	{
		delete entry.second;
	}
}

DataValue*
DictionaryValue::Clone() const
{
	DictionaryValue* copy = new DictionaryValue();
	for (const auto& entry : fMap)
	{
		copy->fMap[entry.first] = entry.second ? entry.second->Clone() : nullptr;
	}
	return copy;
}

DataValue*
DictionaryValue::GetValueForKey(const std::string& key)
{
	return fMap[key];
}

std::vector<std::string>
DictionaryValue::GetKeys() const
{
	std::vector<std::string> keys;
	keys.reserve(fMap.size());
	for (const auto& entry : fMap)
	{
		keys.push_back(entry.first);
	}
	return keys;
}

void DictionaryValue::Insert(const std::string& key, DataValue* value)
{
	DataValue*& slot = fMap[key];
	// Inserting the value already held must not delete it, or the slot would dangle.
	if (slot != value)
	{
		delete slot;
	}
	slot = value;
}

} // namespace Vyr

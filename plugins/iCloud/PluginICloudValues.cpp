/*
 * Converts engine values to a tagged JSON form and back: each value becomes an object with exactly
 * one member, whose key names the type and whose content is the value, such as {"number": 5}. Both
 * directions recurse through containers. Going out, one unstorable element fails the whole
 * conversion, while coming back a malformed element is just left out. Strings that are not UTF-8,
 * data and images share the "data" tag and come back as strings.
 */
#include "PluginICloudValues.h"

#include "Base64.h"

#include <cmath>
#include <vector>

namespace PluginICloudValues
{

using nlohmann::json;

std::optional<json> ToTyped(const OrvaneValue* value)
{
	switch (OrvaneValueGetKind(value))
	{
	case kOrvaneValueBoolean:
		return json{{"boolean", OrvaneValueGetBoolean(value) != 0}};
	case kOrvaneValueNumber:
	{
		const double number = OrvaneValueGetNumber(value);
		// JSON has no notation for NaN or infinity, so such a number could not be read back.
		if (!std::isfinite(number))
		{
			return std::nullopt;
		}
		return json{{"number", number}};
	}
	case kOrvaneValueString:
	case kOrvaneValueData:
	case kOrvaneValueImage:
	{
		size_t length = 0;
		const char* bytes = OrvaneValueGetBytes(value, &length);
		const std::string text(bytes != nullptr ? bytes : "", length);
		if (OrvaneValueGetKind(value) == kOrvaneValueString)
		{
			// Text that is not UTF-8 cannot be JSON text: it is kept as bytes.
			try
			{
				// Building the json does not check the encoding; dump throws on invalid UTF-8.
				// Only the throw matters, so the text it makes is dropped.
				static_cast<void>(json(text).dump());
				return json{{"string", text}};
			}
			catch (const json::exception&)
			{
			}
		}
		return json{{"data", Cloud::base64Encode(text)}};
	}
	case kOrvaneValueArray:
	{
		json elements = json::array();
		for (size_t i = 0; i < OrvaneValueGetCount(value); ++i)
		{
			auto element = ToTyped(OrvaneValueGetElement(value, i));
			if (!element)
			{
				return std::nullopt;
			}
			elements.push_back(std::move(*element));
		}
		return json{{"array", std::move(elements)}};
	}
	case kOrvaneValueDictionary:
	{
		// A Lua list arrives as a dictionary keyed 1 to n: it is stored as an array.
		const size_t count = OrvaneValueGetCount(value);
		std::vector<const OrvaneValue*> items(count, nullptr);
		// An empty table is not taken for a list and ends up as an empty dictionary.
		bool isList = count > 0;
		for (size_t i = 0; i < count && isList; ++i)
		{
			const OrvaneValue* key = OrvaneValueGetKey(value, i);
			const double index = OrvaneValueGetKind(key) == kOrvaneValueNumber ? OrvaneValueGetNumber(key) : 0;
			// Each key must be a whole number from 1 to count and hit a free slot, so a full pass
			// leaves no gap. Keys 3, 1, 2 pass and are put in order; 1, 2, 4 fail on the range,
			// and a key that is not a number reads as 0 and fails too. The range test must stay
			// ahead of the slot lookup.
			isList = index >= 1 && index <= double(count) && index == std::floor(index) && items[size_t(index) - 1] == nullptr;
			if (isList)
			{
				items[size_t(index) - 1] = OrvaneValueGetElement(value, i);
			}
		}
		if (isList)
		{
			json elements = json::array();
			for (const OrvaneValue* item : items)
			{
				auto element = ToTyped(item);
				if (!element)
				{
					return std::nullopt;
				}
				elements.push_back(std::move(*element));
			}
			return json{{"array", std::move(elements)}};
		}
		json entries = json::object();
		for (size_t i = 0; i < OrvaneValueGetCount(value); ++i)
		{
			const OrvaneValue* key = OrvaneValueGetKey(value, i);
			// A table with the keys 1 and "name" fails the list test and keeps only "name". The
			// skip comes before the conversion, so an unstorable value under a dropped key does no
			// harm.
			if (OrvaneValueGetKind(key) != kOrvaneValueString)
			{
				continue;
			}
			size_t length = 0;
			const char* name = OrvaneValueGetBytes(key, &length);
			auto element = ToTyped(OrvaneValueGetElement(value, i));
			if (!element)
			{
				return std::nullopt;
			}
			entries[std::string(name, length)] = std::move(*element);
		}
		return json{{"dictionary", std::move(entries)}};
	}
	default:
		return std::nullopt;
	}
}

OrvaneValue* FromTyped(const json& value)
{
	// The size check also guarantees that begin() below has an entry to point to.
	if (!value.is_object() || value.size() != 1)
	{
		return nullptr;
	}
	const auto first = value.begin();
	const std::string& tag = first.key();
	const auto& inner = first.value();
	if (tag == "boolean" && inner.is_boolean())
	{
		return OrvaneValueNewBoolean(inner.get<bool>());
	}
	if (tag == "number" && inner.is_number())
	{
		return OrvaneValueNewNumber(inner.get<double>());
	}
	if (tag == "string" && inner.is_string())
	{
		const auto& text = inner.get_ref<const std::string&>();
		return OrvaneValueNewString(text.data(), text.size());
	}
	if (tag == "data" && inner.is_string())
	{
		const auto bytes = Cloud::base64Decode(inner.get<std::string>());
		return bytes ? OrvaneValueNewString(bytes->data(), bytes->size()) : nullptr;
	}
	if (tag == "array" && inner.is_array())
	{
		OrvaneValue* array = OrvaneValueNewArray();
		for (const auto& element : inner)
		{
			// A skipped element leaves no hole: if the second of three is malformed, the third
			// becomes the second.
			if (OrvaneValue* converted = FromTyped(element))
			{
				OrvaneValueAppend(array, converted);
			}
		}
		return array;
	}
	if (tag == "dictionary" && inner.is_object())
	{
		OrvaneValue* dictionary = OrvaneValueNewDictionary();
		for (const auto& [key, element] : inner.items())
		{
			if (OrvaneValue* converted = FromTyped(element))
			{
				OrvaneValueSet(dictionary, key.c_str(), converted);
			}
		}
		return dictionary;
	}
	return nullptr;
}

} // namespace PluginICloudValues

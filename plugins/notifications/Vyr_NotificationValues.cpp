/*
 * Converts values both ways between Lua and JSON. On the way out, TableToJSON has the plug-in
 * interface turn the table into a dictionary, which ValueToJSON walks recursively and which is
 * released once the JSON is built. On the way back, PushJSON walks the JSON recursively and builds
 * nested tables on the Lua stack, and its result tells the caller whether there is a value to
 * store. Nothing is kept between calls.
 */
#include "Vyr_NotificationValues.h"

#include "orvane/OrvaneValue.h"

#include <cstdio>
#include <string>

namespace Orvane
{

namespace
{

nlohmann::json ValueToJSON(const OrvaneValue* value)
{
	switch (OrvaneValueGetKind(value))
	{
	case kOrvaneValueBoolean:
		return OrvaneValueGetBoolean(value) != 0;
	case kOrvaneValueNumber:
		return OrvaneValueGetNumber(value);
	case kOrvaneValueString:
	case kOrvaneValueData:
	case kOrvaneValueImage:
	{
		size_t length = 0;
		const char* bytes = OrvaneValueGetBytes(value, &length);
		// A std::string must not be built from a null pointer, so missing bytes become an empty
		// string.
		return bytes != nullptr ? std::string(bytes, length) : std::string();
	}
	case kOrvaneValueArray:
	{
		nlohmann::json array = nlohmann::json::array();
		for (size_t i = 0; i < OrvaneValueGetCount(value); ++i)
		{
			array.push_back(ValueToJSON(OrvaneValueGetElement(value, i)));
		}
		return array;
	}
	case kOrvaneValueDictionary:
	{
		// An array table came as a dictionary keyed 1 to n: it goes back to being an array.
		const size_t count = OrvaneValueGetCount(value);
		// Keys are unique, so if each is a whole number from 1 to count they are exactly 1 to n.
		// Keys 2 and 1 make an array; keys 1 and 3 do not, as 3 is above the count of 2. An empty
		// table stays an object.
		bool isArray = count > 0;
		for (size_t i = 0; i < count && isArray; ++i)
		{
			const OrvaneValue* key = OrvaneValueGetKey(value, i);
			isArray = OrvaneValueGetKind(key) == kOrvaneValueNumber && OrvaneValueGetNumber(key) >= 1 &&
				OrvaneValueGetNumber(key) <= double(count) && OrvaneValueGetNumber(key) == double(size_t(OrvaneValueGetNumber(key)));
		}
		if (isArray)
		{
			nlohmann::json array = nlohmann::json::array();
			for (size_t i = 0; i < count; ++i)
			{
				// The nulls give every slot a place first, so elements can be stored by key in
				// whatever order the dictionary lists them.
				array.push_back(nullptr);
			}
			for (size_t i = 0; i < count; ++i)
			{
				array[size_t(OrvaneValueGetNumber(OrvaneValueGetKey(value, i))) - 1] = ValueToJSON(OrvaneValueGetElement(value, i));
			}
			return array;
		}
		nlohmann::json object = nlohmann::json::object();
		for (size_t i = 0; i < count; ++i)
		{
			const nlohmann::json key = ValueToJSON(OrvaneValueGetKey(value, i));
			if (key.is_string())
			{
				object[key.get<std::string>()] = ValueToJSON(OrvaneValueGetElement(value, i));
			}
			else if (key.is_number())
			{
				char text[32];
				// Seventeen digits keep distinct doubles distinct: 10 becomes "10", 0.1 becomes
				// "0.10000000000000001". Keys that are neither strings nor numbers are left out.
				snprintf(text, sizeof text, "%.17g", key.get<double>());
				object[text] = ValueToJSON(OrvaneValueGetElement(value, i));
			}
		}
		return object;
	}
	default:
		return nullptr;
	}
}

} // namespace

nlohmann::json TableToJSON(lua_State* L, int index)
{
	OrvaneValue* dictionary = lua_istable(L, index) ? OrvaneLuaCreateDictionary(L, OrvaneLuaNormalize(L, index)) : nullptr;
	if (dictionary == nullptr)
	{
		return nullptr;
	}
	nlohmann::json object = ValueToJSON(dictionary);
	OrvaneValueRelease(dictionary);
	return object;
}

bool PushJSON(lua_State* L, const nlohmann::json& value)
{
	// Room for the value, a key and a nested table's first entry at every level.
	if (!lua_checkstack(L, 3))
	{
		return false;
	}
	switch (value.type())
	{
	case nlohmann::json::value_t::boolean:
		lua_pushboolean(L, value.get<bool>());
		return true;
	case nlohmann::json::value_t::number_integer:
	case nlohmann::json::value_t::number_unsigned:
	case nlohmann::json::value_t::number_float:
		lua_pushnumber(L, value.get<double>());
		return true;
	case nlohmann::json::value_t::string:
		lua_pushstring(L, value.get_ref<const std::string&>().c_str());
		return true;
	case nlohmann::json::value_t::array:
	{
		lua_createtable(L, int(value.size()), 0);
		int i = 0;
		for (const nlohmann::json& element : value)
		{
			// The index moves on even when nothing was pushed, so [5, null, 7] fills entries 1 and
			// 3 and leaves 2 nil.
			++i;
			if (PushJSON(L, element))
			{
				lua_rawseti(L, -2, i);
			}
		}
		return true;
	}
	case nlohmann::json::value_t::object:
	{
		lua_createtable(L, 0, int(value.size()));
		for (const auto& [key, element] : value.items())
		{
			if (PushJSON(L, element))
			{
				lua_setfield(L, -2, key.c_str());
			}
		}
		return true;
	}
	default:
		return false;
	}
}

} // namespace Orvane

/*
 * Converts the script's share options from Lua values into what the share sheet takes, and the
 * sheet's answer back into a Lua event table. The array readers go element by element, logging and
 * skipping what they cannot use, so one bad entry does not lose the others. They leave the Lua
 * stack as high as they found it, while PushEvent leaves its new table on top for the caller to
 * dispatch. The only shared state is a pair of constant name tables, built on first use, the
 * second from the first.
 */
#include "Vyr_IOSActivityPluginUtils.h"

#include "orvane/OrvaneLibrary.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace Orvane
{

namespace
{

const char* const kActivityNames[] = {
	"UIActivityTypePostToFacebook",
	"UIActivityTypePostToTwitter",
	"UIActivityTypePostToWeibo",
	"UIActivityTypeMessage",
	"UIActivityTypeMail",
	"UIActivityTypePrint",
	"UIActivityTypeCopyToPasteboard",
	"UIActivityTypeAssignToContact",
	"UIActivityTypeSaveToCameraRoll",
	"UIActivityTypeAddToReadingList",
	"UIActivityTypePostToFlickr",
	"UIActivityTypePostToVimeo",
	"UIActivityTypePostToTencentWeibo",
	"UIActivityTypeAirDrop",
	"UIActivityTypeOpenInIBooks",
	"UIActivityTypeMarkupAsPDF",
};

// This host's activity types are the names themselves, so both tables map a name to itself.
const std::map<std::string, std::string>& NameToType()
{
	static const std::map<std::string, std::string> table = []
	{
		std::map<std::string, std::string> names;
		for (const char* name : kActivityNames)
		{
			names[name] = name;
		}
		return names;
	}();
	return table;
}

const std::map<std::string, std::string>& TypeToName()
{
	static const std::map<std::string, std::string> table = []
	{
		std::map<std::string, std::string> types;
		// Inverting works only while types are unique: if two names shared a type, the later name
		// in map order would win.
		for (const auto& [name, type] : NameToType())
		{
			types[type] = name;
		}
		return types;
	}();
	return table;
}

// The match is exact and case-sensitive. The caller picks the result for an unknown word: 15 for a
// lone word, 0 inside an array, where it must add no bits.
unsigned DirectionBits(const char* word, unsigned unknown)
{
	static const std::pair<const char*, unsigned> kDirections[] = {{"up", 1}, {"down", 2}, {"left", 4}, {"right", 8}, {"any", 15}};
	for (const auto& [name, bits] : kDirections)
	{
		if (std::strcmp(word, name) == 0)
		{
			return bits;
		}
	}
	return unknown;
}

// An image file the sheet can show: a PNG or a JPEG that opens.
bool IsImageFile(const char* path)
{
	FILE* file = std::fopen(path, "rb");
	if (file == nullptr)
	{
		return false;
	}
	unsigned char head[8] = {};
	const size_t read = std::fread(head, 1, sizeof head, file);
	std::fclose(file);
	// Only the leading signature is compared, nothing is decoded. The read count keeps a shorter
	// file from matching on the zeros that fill the buffer.
	const bool png = read == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
	const bool jpeg = read >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
	return png || jpeg;
}

// On false the item is left untouched. lua_isstring also accepts numbers, so a "string" item with
// the value 5 becomes the text "5".
bool ToItem(lua_State* L, int table, const char* type, Kit::ShareItem& item)
{
	lua_getfield(L, table, "value");
	const int value = lua_gettop(L);
	bool converted = false;
	if ((std::strcmp(type, "string") == 0 || std::strcmp(type, "url") == 0) && lua_isstring(L, value))
	{
		item.kind = type[0] == 's' ? Kit::ShareItem::text : Kit::ShareItem::url;
		item.value = lua_tostring(L, value);
		converted = true;
	}
	else if (std::strcmp(type, "image") == 0 && lua_istable(L, value) &&
		OrvaneLibraryCallFunction(L, "system", "pathForTable", "t>s", value) > 0)
	{
		// The path belongs to the Lua string on the stack, so it is used before lua_settop drops
		// that string.
		const char* path = lua_tostring(L, -1);
		if (path != nullptr && IsImageFile(path))
		{
			item.kind = Kit::ShareItem::image;
			item.value = path;
			converted = true;
		}
	}
	// Removes the value and anything pathForTable left above it, whichever branch ran.
	lua_settop(L, value - 1);
	return converted;
}

} // namespace

std::string IOSActivityPluginUtils::ToActivityType(const std::string& name)
{
	const auto found = NameToType().find(name);
	return found != NameToType().end() ? found->second : name;
}

std::string IOSActivityPluginUtils::ToActivityName(const std::string& type)
{
	const auto found = TypeToName().find(type);
	// PushEvent leaves the "activity" field out when it gets this empty name.
	return found != TypeToName().end() ? found->second : std::string();
}

std::vector<Kit::ShareItem> IOSActivityPluginUtils::ToItemArray(lua_State* L, int index, const char* context)
{
	std::vector<Kit::ShareItem> items;
	// A relative index such as -1 would mean another value once elements are pushed, so it is made
	// absolute first.
	index = OrvaneLuaNormalize(L, index);
	if (!lua_istable(L, index))
	{
		return items;
	}
	const int count = int(lua_objlen(L, index));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, index, i);
		const int element = lua_gettop(L);
		if (!lua_istable(L, element))
		{
			OrvaneLog("WARNING: [%s] Cannot process item at index (%d). It's a %s instead of a table.\n", context, i,
				luaL_typename(L, element));
		}
		else
		{
			lua_getfield(L, element, "type");
			// Checking the exact type rejects a number here, which lua_isstring would let through.
			if (lua_type(L, -1) != LUA_TSTRING)
			{
				OrvaneLog("WARNING: [%s] The item at index(%d) is missing the 'type' property.\n", context, i);
			}
			else
			{
				const std::string type = lua_tostring(L, -1);
				Kit::ShareItem item;
				if (ToItem(L, element, type.c_str(), item))
				{
					items.push_back(std::move(item));
				}
				else
				{
					OrvaneLog("WARNING: [%s] The item type(%s) at index(%d) is not supported.\n", context, type.c_str(), i);
				}
			}
		}
		// Drops the element and, when it was read, its "type" field, so each round starts at the
		// same height.
		lua_settop(L, element - 1);
	}
	return items;
}

std::vector<std::string> IOSActivityPluginUtils::ToUIActivityTypeArray(lua_State* L, int index, const char* context)
{
	std::vector<std::string> types;
	index = OrvaneLuaNormalize(L, index);
	if (!lua_istable(L, index))
	{
		return types;
	}
	const int count = int(lua_objlen(L, index));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, index, i);
		// Numbers pass too: 7 becomes "7", which the name table lacks and so passes on unchanged.
		if (lua_isstring(L, -1))
		{
			types.push_back(ToActivityType(lua_tostring(L, -1)));
		}
		else
		{
			OrvaneLog("WARNING: [%s] Item at index (%d) was not a valid activity string.\n", context, i);
		}
		lua_pop(L, 1);
	}
	return types;
}

unsigned IOSActivityPluginUtils::ToArrowDirections(lua_State* L, int index)
{
	index = OrvaneLuaNormalize(L, index);
	switch (lua_type(L, index))
	{
	case LUA_TNUMBER:
	{
		const lua_Number number = lua_tonumber(L, index);
		// The range is checked before the cast, since converting an out-of-range double to
		// unsigned is undefined. 5.7 gives 5, while -1 and NaN give 15.
		return number >= 0 && number < 4294967296.0 ? unsigned(number) : 15;
	}
	case LUA_TSTRING:
		return DirectionBits(lua_tostring(L, index), 15);
	case LUA_TTABLE:
	{
		const int count = int(lua_objlen(L, index));
		if (count == 0)
		{
			return 15;
		}
		unsigned bits = 0;
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(L, index, i);
			if (lua_type(L, -1) == LUA_TSTRING)
			{
				// Words combine by OR: {"up", "left"} gives 1 | 4 = 5. An array with no known word
				// gives 0, which showPopup turns into 15.
				bits |= DirectionBits(lua_tostring(L, -1), 0);
			}
			lua_pop(L, 1);
		}
		return bits;
	}
	default:
		return 15;
	}
}

// Each value is pushed above the event table, which is why the fields are set at index -2.
void IOSActivityPluginUtils::PushEvent(lua_State* L, const std::string& activityName, bool completed)
{
	OrvaneLuaNewEvent(L, OrvaneEventPopupName());
	lua_pushliteral(L, "activity");
	lua_setfield(L, -2, OrvaneEventTypeKey());
	if (!activityName.empty())
	{
		lua_pushstring(L, activityName.c_str());
		lua_setfield(L, -2, "activity");
	}
	lua_pushstring(L, completed ? "sent" : "cancelled");
	lua_setfield(L, -2, "action");
}

} // namespace Orvane

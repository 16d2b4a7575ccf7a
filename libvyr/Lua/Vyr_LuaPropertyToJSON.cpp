// OrvaneLuaPropertyToJSON: one JSON-like member for the "_properties" text of proxies.

#include "Lua/Vyr_Lua.h"

#include "Lua/Vyr_LuaIndexChecks.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr size_t kEscapeBufferSize = 10240;
// Shared by all calls: a result of Escape holds only until the next call, so it has to be written
// out at once.
char sEscaped[kEscapeBufferSize];

// A backslash before each double quote and backslash; stops where the copy would not fit.
const char* Escape(const char* text, size_t length)
{
	size_t out = 0;
	for (size_t i = 0; i < length; ++i)
	{
		char c = text[i];
		size_t needed = (c == '"' || c == '\\') ? 2 : 1;
		// The extra 1 keeps room for the terminator, and an escaped pair is never split. With
		// 10238 characters written, a plain one still fits but a quote does not.
		if (out + needed + 1 > kEscapeBufferSize)
		{
			break;
		}
		if (needed == 2)
		{
			sEscaped[out++] = '\\';
		}
		sEscaped[out++] = c;
	}
	sEscaped[out] = '\0';
	return sEscaped;
}

// Writes within the buffer only: a write at position gets the room left after it.
int WriteAt(char* buffer, size_t size, size_t position, const char* format, ...) __attribute__((format(printf, 4, 5)));
int WriteAt(char* buffer, size_t size, size_t position, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	// The count is the full length of the text, even where it was cut. Past the end the text is
	// only measured, as size - position would wrap around.
	int count = position < size ? vsnprintf(buffer + position, size - position, format, arguments)
								: vsnprintf(nullptr, 0, format, arguments);
	va_end(arguments);
	return count;
}

// Finds the end by the terminator, because the counts from WriteAt can exceed what was stored.
size_t WrittenEnd(const char* buffer, size_t size)
{
	return size == 0 ? 0 : strnlen(buffer, size - 1);
}

// Members of the entries at the current end; nested tables add nothing (non-zero position).
int WriteTable(lua_State* L, int index, const char* key, char* buffer, size_t size, size_t position)
{
	WriteAt(buffer, size, position, "\"%s\": { ", key);
	bool wroteMember = false;
	lua_pushnil(L);
	while (lua_next(L, index))
	{
		// Taken before the separator, so that an entry which adds nothing has its comma cut off
		// too.
		size_t before = WrittenEnd(buffer, size);
		if (wroteMember)
		{
			WriteAt(buffer, size, before, ", ");
		}
		// lua_tostring turns a number key into a string in place, which would confuse lua_next; it
		// gets a copy. The value is then at -2, and popping two leaves the original key.
		lua_pushvalue(L, -2);
		const char* entryKey = lua_tostring(L, -1);
		int wrote = entryKey ? Vyr::Lua::PropertyToJSON(L, -2, entryKey, buffer, size, int(WrittenEnd(buffer, size))) : 0;
		lua_pop(L, 2);
		if (wrote > 0)
		{
			wroteMember = true;
		}
		else if (before < size)
		{
			buffer[before] = '\0';
		}
	}
	if (!wroteMember)
	{
		if (size > 0)
		{
			buffer[0] = '\0';
		}
		return 0;
	}
	WriteAt(buffer, size, WrittenEnd(buffer, size), " }");
	return int(WrittenEnd(buffer, size) - position);
}

// A path or paint object of a display object renders its own properties.
bool HasIndex(lua_State* L, int index)
{
	if (!luaL_getmetafield(L, index, "__index"))
	{
		return false;
	}
	lua_pop(L, 1);
	return true;
}

} // namespace

int Vyr::Lua::PropertyToJSON(lua_State* L, int index, const char* key, char* buffer, size_t size, int position)
{
	if (!L || !key || !buffer || position < 0 || !Vyr::IsStackIndex(L, index))
	{
		return 0;
	}
	index = Lua::Normalize(L, index);
	size_t at = size_t(position);
	switch (lua_type(L, index))
	{
	case LUA_TNUMBER:
		return WriteAt(buffer, size, at, "\"%s\": %g", key, lua_tonumber(L, index));
	case LUA_TSTRING:
	{
		// A string that reads as a number is written without quotes: "12" gives 12. With %g,
		// 1234567 becomes 1.23457e+06.
		if (lua_isnumber(L, index))
		{
			return WriteAt(buffer, size, at, "\"%s\": %g", key, lua_tonumber(L, index));
		}
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		return WriteAt(buffer, size, at, "\"%s\": \"%s\"", key, Escape(text, length));
	}
	case LUA_TBOOLEAN:
		return WriteAt(buffer, size, at, "\"%s\": \"%s\"", key, lua_toboolean(L, index) ? "true" : "false");
	case LUA_TNIL:
		return WriteAt(buffer, size, at, "\"%s\": \"nil\"", key);
	case LUA_TTABLE:
		return position == 0 ? WriteTable(L, index, key, buffer, size, at) : 0;
	case LUA_TUSERDATA:
	{
		if (std::strcmp(key, "path") != 0 && std::strcmp(key, "fill") != 0 && std::strcmp(key, "stroke") != 0)
		{
			return 0;
		}
		// Without an __index, reading a field of a userdata would raise an error.
		if (!HasIndex(L, index))
		{
			return 0;
		}
		lua_getfield(L, index, "_properties");
		const char* text = lua_tostring(L, -1);
		if (text && *text)
		{
			// The text already consists of rendered members, so it is wrapped in braces without
			// escaping.
			WriteAt(buffer, size, 0, "\"%s\": { %s }", key, text);
		}
		lua_pop(L, 1);
		return 0;
	}
	default:
		return 0;
	}
}

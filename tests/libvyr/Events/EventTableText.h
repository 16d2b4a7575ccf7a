// An event's pushed table as sorted "key=type:value" text, so a test can compare every
// field, and every absent field, of one kind at once.
#pragma once

#include "Events/Vyr_Event.h"

#include "lauxlib.h"
#include "lua.h"

#include <map>
#include <string>

namespace VyrTest
{

inline std::string ValueText(lua_State* L, int index)
{
	switch (lua_type(L, index))
	{
	case LUA_TSTRING:
		return std::string("s:") + lua_tostring(L, index);
	case LUA_TNUMBER:
	{
		char text[64];
		std::snprintf(text, sizeof(text), "n:%.6g", lua_tonumber(L, index));
		return text;
	}
	case LUA_TBOOLEAN:
		return lua_toboolean(L, index) ? "b:true" : "b:false";
	case LUA_TTABLE:
	{
		std::string text = "t:[";
		int n = int(lua_objlen(L, index));
		for (int i = 1; i <= n; ++i)
		{
			lua_rawgeti(L, index, i);
			text += (i > 1 ? "," : "") + ValueText(L, lua_gettop(L));
			lua_pop(L, 1);
		}
		return text + "]";
	}
	default:
		return lua_typename(L, lua_type(L, index));
	}
}

// Pushes the event on a fresh table and describes it; "name" is part of the text.
inline std::string EventTableText(lua_State* L, const Vyr::MEvent& event)
{
	int top = lua_gettop(L);
	if (event.Push(L) != 1 || !lua_istable(L, -1))
	{
		lua_settop(L, top);
		return "(no table)";
	}
	int table = lua_gettop(L);
	std::map<std::string, std::string> fields;
	lua_pushnil(L);
	while (lua_next(L, table) != 0)
	{
		fields[lua_tostring(L, -2)] = ValueText(L, lua_gettop(L));
		lua_pop(L, 1);
	}
	lua_settop(L, top);
	std::string text;
	for (const auto& [key, value] : fields)
	{
		text += (text.empty() ? "" : " ") + key + "=" + value;
	}
	return text;
}

} // namespace VyrTest

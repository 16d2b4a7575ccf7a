// The index checks every exported function makes before it touches the stack.
#pragma once

#include "lua.h"

namespace Vyr
{

// A position on the stack: 1..top or -top..-1.
inline bool IsStackIndex(lua_State* L, int index)
{
	int top = lua_gettop(L);
	return index != 0 && (index > 0 ? index <= top : -index <= top);
}

// A stack position, the registry or the globals.
inline bool IsReadableIndex(lua_State* L, int index)
{
	return IsStackIndex(L, index) || index == LUA_REGISTRYINDEX || index == LUA_GLOBALSINDEX;
}

} // namespace Vyr

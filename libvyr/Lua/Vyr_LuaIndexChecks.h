// The checks of stack positions, pseudo-indices and upvalues that exported functions make first.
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

// An upvalue of the running function, which must be a C function: outside one the core
// would read a closure that is not there.
inline bool IsUpvalueIndex(lua_State* L, int index)
{
	if (index >= LUA_GLOBALSINDEX || index < LUA_GLOBALSINDEX - 255)
	{
		return false;
	}
	lua_Debug running;
	return lua_getstack(L, 0, &running) && lua_getinfo(L, "S", &running) && running.what[0] == 'C';
}

// A stack position, the registry, the globals or an upvalue of the running C function.
inline bool IsReadableIndex(lua_State* L, int index)
{
	return IsStackIndex(L, index) || index == LUA_REGISTRYINDEX || index == LUA_GLOBALSINDEX || IsUpvalueIndex(L, index);
}

} // namespace Vyr

// The system library's functions by topic, each table ended by a null entry; the library
// registers them in this order.
#pragma once

#include "lauxlib.h"

namespace Vyr
{

class MPlatform;

namespace LuaLibSystemFunctions
{

extern const luaL_Reg kPaths[];
extern const luaL_Reg kEvents[];
extern const luaL_Reg kInfo[];
extern const luaL_Reg kPreferences[];
extern const luaL_Reg kServices[];

// The platform of the state's context; null in a bare Lua state.
MPlatform* Platform(lua_State* L);

} // namespace LuaLibSystemFunctions

} // namespace Vyr

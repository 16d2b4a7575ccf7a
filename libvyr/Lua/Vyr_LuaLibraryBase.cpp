/*
 * Opens a Lua library whose print converts its arguments with the global tostring, joins them with
 * tabs and logs the result.
 */
#include "Lua/Vyr_LuaLibraryBase.h"

#include "Core/Vyr_Log.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

void LuaLibraryBase::Open(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"print", Print},
		{nullptr, nullptr},
	};
	luaL_register(L, "orvanebaselib", kFunctions);
	// luaL_register leaves the library's table on the stack.
	lua_pop(L, 1);
}

int LuaLibraryBase::Print(lua_State* L)
{
	int n = lua_gettop(L);
	lua_getglobal(L, "tostring");
	luaL_Buffer buffer;
	luaL_buffinit(L, &buffer);
	for (int i = 1; i <= n; ++i)
	{
		// The function stays at n + 1, just above the arguments, so a copy is pushed for each
		// call.
		lua_pushvalue(L, n + 1);
		lua_pushvalue(L, i);
		lua_call(L, 1, 1);
		if (lua_type(L, -1) != LUA_TSTRING)
		{
			return luaL_error(L, "'tostring' must return a string to 'print'");
		}
		if (i > 1)
		{
			luaL_addchar(&buffer, '\t');
		}
		luaL_addvalue(&buffer);
	}
	luaL_pushresult(&buffer);
	// The text is data, never a format.
	Vyr_Log("%s", lua_tostring(L, -1));
	return 0;
}

} // namespace Vyr

// Loads the input as a precompiled Lua chunk (it is never run) and collects what was
// made, as the player does with a main.lu from a game's archive.
#include "lauxlib.h"
#include "lua.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	lua_State* L = luaL_newstate();
	if (!L)
	{
		return 0;
	}
	if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz") == 0)
	{
		lua_Debug info;
		lua_getinfo(L, ">S", &info);
	}
	lua_settop(L, 0);
	lua_gc(L, LUA_GCCOLLECT, 0);
	lua_close(L);
	return 0;
}

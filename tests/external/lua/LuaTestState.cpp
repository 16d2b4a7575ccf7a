/*
 * Runs Lua code for tests: RunLua compiles and passes the function to CallLua, which consumes it
 * and pops the result or error after copying its text.
 */
#include "LuaTestState.h"

#include "lauxlib.h"
#include "lualib.h"

namespace VyrTest
{

LuaTestState::LuaTestState() :
	L_(luaL_newstate())
{
	luaL_openlibs(L_);
}

LuaTestState::~LuaTestState()
{
	lua_close(L_);
}

std::string StringAt(lua_State* L, int index)
{
	size_t length = 0;
	// The type check comes first because lua_tolstring would turn a number into a string in place.
	const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
	return text ? std::string(text, length) : std::string();
}

RunResult CallLua(lua_State* L)
{
	int status = lua_pcall(L, 0, 1, 0);
	RunResult result{status, StringAt(L, -1)};
	lua_pop(L, 1);
	return result;
}

RunResult RunLua(lua_State* L, const std::string& code)
{
	int status = luaL_loadbuffer(L, code.data(), code.size(), "=test");
	if (status != 0)
	{
		RunResult result{status, StringAt(L, -1)};
		lua_pop(L, 1);
		return result;
	}
	return CallLua(L);
}

} // namespace VyrTest

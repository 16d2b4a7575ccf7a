#include "Runtime/Vyr_LuaLibSystem.h"

#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_Runtime.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Milliseconds of the runtime's clock, which stands still while it is suspended.
int GetTimer(lua_State* L)
{
	Runtime* runtime = LuaContext::GetRuntime(L);
	lua_pushnumber(L, runtime ? runtime->GetElapsedMS() : 0.0);
	return 1;
}

int GetInfo(lua_State* L)
{
	const char* key = luaL_checkstring(L, 1);
	if (std::strcmp(key, "environment") == 0)
	{
		lua_pushliteral(L, "device");
	}
	else if (std::strcmp(key, "platform") == 0)
	{
		lua_pushliteral(L, "linux");
	}
	else if (std::strcmp(key, "model") == 0)
	{
		lua_pushliteral(L, "(null)");
	}
	else
	{
		lua_pushnil(L);
	}
	return 1;
}

int NoEventSource(lua_State*)
{
	return 0;
}

int HasEventSource(lua_State* L)
{
	lua_pushboolean(L, 0);
	return 1;
}

// Keeps the Lua class table of a proxy class in the registry under its name.
int ProxyRegister(lua_State* L)
{
	bool registered = lua_type(L, 1) == LUA_TSTRING && lua_istable(L, 2);
	if (registered)
	{
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
	lua_pushboolean(L, registered);
	return 1;
}

int ProxyIndex(lua_State* L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	lua_settop(L, 2);
	lua_rawget(L, 1);
	return 1;
}

int ProxyNewIndex(lua_State* L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	lua_settop(L, 3);
	lua_rawset(L, 1);
	return 0;
}

} // namespace

void LuaLibSystem::Initialize(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"getTimer", GetTimer},
		{"getInfo", GetInfo},
		{"beginListener", NoEventSource},
		{"endListener", NoEventSource},
		{"hasEventSource", HasEventSource},
		{"__proxyregister", ProxyRegister},
		{"__proxyindex", ProxyIndex},
		{"__proxynewindex", ProxyNewIndex},
		{nullptr, nullptr},
	};
	luaL_register(L, "system", kFunctions);
	lua_pop(L, 1);
}

} // namespace Vyr

/*
 * Ties a native object to a Lua table through a registry reference; Invalidate cuts the tie but
 * keeps the reference, which ReleaseTableRef gives up.
 */
#include "Display/Vyr_LuaProxy.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

LuaProxy::LuaProxy(lua_State* L, void* owner) :
	fOwner(owner),
	fTableRef(LUA_NOREF)
{
	lua_newtable(L);
	fTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void LuaProxy::PushTable(lua_State* L) const
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, fTableRef);
}

void LuaProxy::Invalidate(lua_State* L)
{
	if (fTableRef == LUA_NOREF)
	{
		return;
	}
	PushTable(L);
	// Scripts may still hold the table, so just its link is cleared.
	lua_pushnil(L);
	lua_setfield(L, -2, "_proxy");
	lua_pop(L, 1);
	fOwner = nullptr;
}

void LuaProxy::ReleaseTableRef(lua_State* L)
{
	if (fTableRef != LUA_NOREF && L)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, fTableRef);
	}
	fTableRef = LUA_NOREF;
}

} // namespace Vyr

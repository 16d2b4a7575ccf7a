/*
 * Wraps a native object in a Lua userdata whose key reads go to an adapter. New pins the userdata
 * in the registry, and Invalidate drops that reference so that Lua can collect it. Both Invalidate
 * and the finalizer pass through Detach, which tells the adapter while the object is still linked
 * and then clears both pointers, so a second pass tells it nothing.
 */
#include "Display/Vyr_LuaUserdataProxy.h"

#include "lauxlib.h"
#include "lua.h"

#include <new>

namespace Vyr
{

namespace
{

const char kMetatableName[] = "Vyr.LuaUserdataProxy";

} // namespace

LuaUserdataProxy* LuaUserdataProxy::New(lua_State* L, void* object)
{
	void* memory = lua_newuserdata(L, sizeof(LuaUserdataProxy));
	LuaUserdataProxy* proxy = new (memory) LuaUserdataProxy(object);
	// True just the first time in a state; later calls get the existing metatable pushed.
	if (luaL_newmetatable(L, kMetatableName))
	{
		lua_pushcfunction(L, &Index);
		lua_setfield(L, -2, "__index");
		lua_pushcfunction(L, &Finalize);
		lua_setfield(L, -2, "__gc");
	}
	lua_setmetatable(L, -2);
	// luaL_ref pops the userdata, so New leaves the stack as it found it.
	proxy->fRef = luaL_ref(L, LUA_REGISTRYINDEX);
	return proxy;
}

LuaUserdataProxy* LuaUserdataProxy::ToProxy(lua_State* L, int index)
{
	void* memory = lua_touserdata(L, index);
	if (!memory || !lua_getmetatable(L, index))
	{
		return nullptr;
	}
	luaL_getmetatable(L, kMetatableName);
	// Other userdata may have metatables too, so identity with ours decides before the cast.
	bool isProxy = lua_rawequal(L, -1, -2) != 0;
	lua_pop(L, 2);
	return isProxy ? static_cast<LuaUserdataProxy*>(memory) : nullptr;
}

void LuaUserdataProxy::Push(lua_State* L) const
{
	if (fRef == LUA_NOREF || fRef == LUA_REFNIL)
	{
		lua_pushnil(L);
		return;
	}
	lua_rawgeti(L, LUA_REGISTRYINDEX, fRef);
}

void LuaUserdataProxy::Detach()
{
	if (fObject && fAdapter)
	{
		fAdapter->WillFinalize(*this);
	}
	fObject = nullptr;
	fAdapter = nullptr;
}

void LuaUserdataProxy::Invalidate(lua_State* L)
{
	Detach();
	if (L && fRef != LUA_NOREF)
	{
		int ref = fRef;
		// Cleared first, so a repeated call has nothing to release.
		fRef = LUA_NOREF;
		luaL_unref(L, LUA_REGISTRYINDEX, ref);
	}
}

int LuaUserdataProxy::Index(lua_State* L)
{
	auto* proxy = static_cast<LuaUserdataProxy*>(luaL_checkudata(L, 1, kMetatableName));
	const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
	// A script can hold the userdata after Detach; its reads then give nil.
	if (!proxy->fObject || !proxy->fAdapter || !key)
	{
		return 0;
	}
	return proxy->fAdapter->ValueForKey(*proxy, L, key);
}

int LuaUserdataProxy::Finalize(lua_State* L)
{
	auto* proxy = static_cast<LuaUserdataProxy*>(luaL_checkudata(L, 1, kMetatableName));
	// Lua frees the memory next: the object must not keep a pointer to it.
	proxy->Detach();
	return 0;
}

} // namespace Vyr

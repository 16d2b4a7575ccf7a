/*
 * Connects a Lua userdata to a native object through an adapter. Push finds or creates the
 * userdata, and Index and NewIndex pass string keys on to the adapter while the object is
 * attached. Detach and Finalize both clear the object pointer, so whichever side ends first cuts
 * the link.
 */
#include "Display/Shader/Vyr_ShaderLuaProxy.h"

#include "Lua/Vyr_Lua.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

static const char kMetatableName[] = "Vyr.ShaderLuaProxy";
// Proxies by address, weak so that Lua alone decides when one goes.
static const char kCacheKey[] = "Vyr.ShaderLuaProxy.cache";

static void
PushCache(lua_State* L)
{
	Lua::PushWeakValuedRegistryTable(L, kCacheKey);
}

ShaderLuaProxy*
ShaderLuaProxy::Push(lua_State* L, ShaderLuaProxy* existing, void* object, const ShaderLuaAdapter& adapter)
{
	PushCache(L);
	if (existing)
	{
		// The old pointer serves as a key and is not dereferenced, since Lua may have collected
		// that proxy already.
		lua_pushlightuserdata(L, existing);
		lua_rawget(L, -2);
		if (lua_touserdata(L, -1) == existing)
		{
			lua_remove(L, -2);
			return existing;
		}
		lua_pop(L, 1);
	}
	ShaderLuaProxy* proxy = static_cast<ShaderLuaProxy*>(lua_newuserdata(L, sizeof(ShaderLuaProxy)));
	proxy->fObject = object;
	proxy->fAdapter = &adapter;
	// The metatable is filled in once per Lua state; later proxies find it in the registry.
	if (luaL_newmetatable(L, kMetatableName))
	{
		lua_pushcfunction(L, &Index);
		lua_setfield(L, -2, "__index");
		lua_pushcfunction(L, &NewIndex);
		lua_setfield(L, -2, "__newindex");
		lua_pushcfunction(L, &Finalize);
		lua_setfield(L, -2, "__gc");
	}
	lua_setmetatable(L, -2);
	lua_pushlightuserdata(L, proxy);
	lua_pushvalue(L, -2);
	lua_rawset(L, -4);
	// Dropping the cache table leaves just the proxy on the stack, as on the reuse path.
	lua_remove(L, -2);
	return proxy;
}

int ShaderLuaProxy::Index(lua_State* L)
{
	ShaderLuaProxy* proxy = static_cast<ShaderLuaProxy*>(luaL_checkudata(L, 1, kMetatableName));
	const char* key = lua_tostring(L, 2);
	if (!proxy->fObject || !key || lua_type(L, 2) != LUA_TSTRING)
	{
		return 0;
	}
	return proxy->fAdapter->valueForKey(proxy->fObject, L, key);
}

int ShaderLuaProxy::NewIndex(lua_State* L)
{
	ShaderLuaProxy* proxy = static_cast<ShaderLuaProxy*>(luaL_checkudata(L, 1, kMetatableName));
	if (proxy->fObject && lua_type(L, 2) == LUA_TSTRING)
	{
		proxy->fAdapter->setValueForKey(proxy->fObject, L, lua_tostring(L, 2), 3);
	}
	return 0;
}

int ShaderLuaProxy::Finalize(lua_State* L)
{
	ShaderLuaProxy* proxy = static_cast<ShaderLuaProxy*>(luaL_checkudata(L, 1, kMetatableName));
	void* object = proxy->fObject;
	// Cleared before the callback, so the proxy is already detached when the adapter runs.
	proxy->fObject = nullptr;
	if (object)
	{
		proxy->fAdapter->willFinalize(object, proxy);
	}
	return 0;
}

} // namespace Vyr

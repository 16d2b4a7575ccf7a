#include "Lua/Vyr_LuaUserdataProxy.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"

#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

// Collected proxies by record address; weak values, so the cache never keeps one alive.
const char kCollectedCacheKey[] = "Vyr.LuaUserdataProxy.collected";

} // namespace

LuaUserdataProxy* LuaUserdataProxy::New(lua_State* L, void* object)
{
	auto* proxy = new LuaUserdataProxy(object);
	proxy->EnsureRef(L);
	return proxy;
}

LuaUserdataProxy* LuaUserdataProxy::PushCollected(lua_State* L, LuaUserdataProxy* existing, void* object, const MLuaUserdataAdapter& adapter)
{
	if (existing && existing->fCollected && existing->PushCached(L))
	{
		return existing;
	}
	if (existing)
	{
		// Its userdata is unreachable and waits for its collector: the object moves to the
		// new proxy, so the old one must not reach the object (nor tell it) any more.
		existing->fObject = nullptr;
		existing->fAdapter = nullptr;
	}
	auto* proxy = new LuaUserdataProxy(object);
	proxy->fAdapter = &adapter;
	proxy->fCollected = true;
	EnsureMetatable(L);
	Lua::PushUserdata(L, proxy, kMetatableName);
	Lua::PushWeakValuedRegistryTable(L, kCollectedCacheKey);
	lua_pushlightuserdata(L, proxy);
	lua_pushvalue(L, -3);
	lua_rawset(L, -3);
	lua_pop(L, 1);
	return proxy;
}

LuaUserdataProxy::LuaUserdataProxy(void* object) :
	fObject(object),
	fAdapter(nullptr),
	fRef(kNoRef),
	fCollected(false)
{
}

bool LuaUserdataProxy::PushCached(lua_State* L) const
{
	Lua::PushWeakValuedRegistryTable(L, kCollectedCacheKey);
	lua_pushlightuserdata(L, const_cast<LuaUserdataProxy*>(this));
	lua_rawget(L, -2);
	lua_remove(L, -2);
	// A record deleted by a script's own call of the collector leaves an empty box behind.
	if (Lua::ToUserdata(L, -1) == this)
	{
		return true;
	}
	lua_pop(L, 1);
	return false;
}

void LuaUserdataProxy::EnsureMetatable(lua_State* L)
{
	luaL_getmetatable(L, kMetatableName);
	bool registered = lua_istable(L, -1);
	lua_pop(L, 1);
	if (!registered)
	{
		InitMetatable(L);
	}
}

LuaUserdataProxy* LuaUserdataProxy::ToProxy(lua_State* L, int index)
{
	void** box = static_cast<void**>(lua_touserdata(L, index));
	if (!box || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
	{
		return nullptr;
	}
	luaL_getmetatable(L, kMetatableName);
	bool isProxy = lua_rawequal(L, -1, -2) != 0;
	lua_pop(L, 2);
	return isProxy ? static_cast<LuaUserdataProxy*>(*box) : nullptr;
}

void LuaUserdataProxy::InitMetatable(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"__index", Index},
		{"__newindex", NewIndex},
		{"__gc", Finalize},
		{nullptr, nullptr},
	};
	Lua::InitializeMetatable(L, kMetatableName, kFunctions);
}

void LuaUserdataProxy::EnsureRef(lua_State* L)
{
	if (fRef != kNoRef || fCollected || !L)
	{
		return;
	}
	EnsureMetatable(L);
	Lua::PushUserdata(L, this, kMetatableName);
	fRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void LuaUserdataProxy::Push(lua_State* L) const
{
	if (fCollected)
	{
		if (!PushCached(L))
		{
			lua_pushnil(L);
		}
		return;
	}
	if (fRef == kNoRef)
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
	if (L && fRef != kNoRef)
	{
		int ref = fRef;
		fRef = kNoRef;
		luaL_unref(L, LUA_REGISTRYINDEX, ref);
	}
}

int LuaUserdataProxy::GetProperty(lua_State* L, int offset)
{
	LuaUserdataProxy* proxy = ToProxy(L, 1 + offset);
	int keyIndex = 2 + offset;
	int type = lua_type(L, keyIndex);
	if (!proxy || !proxy->fAdapter || (type != LUA_TSTRING && type != LUA_TNUMBER))
	{
		return 0;
	}
	lua_pushvalue(L, keyIndex);
	const char* key = lua_tostring(L, -1);
	int top = lua_gettop(L);
	int n = proxy->fAdapter->ValueForKey(*proxy, L, key);
	if (n > 0)
	{
		return n;
	}
	lua_settop(L, top);
	const PerfectHash* names = proxy->fAdapter->PropertyNames();
	if (std::strcmp(key, "_properties") != 0 || !names)
	{
		return 0;
	}
	static char sMember[10240];
	std::string text;
	for (uint32_t i = 0; i < names->GetKeyCount(); ++i)
	{
		const char* name = names->GetKeys()[i];
		if (std::strchr(name, '#') || !proxy->fAdapter)
		{
			continue;
		}
		n = proxy->fAdapter->ValueForKey(*proxy, L, name);
		if (n <= 0)
		{
			continue;
		}
		sMember[0] = '\0';
		Lua::PropertyToJSON(L, -1, name, sMember, sizeof(sMember), 0);
		if (!text.empty() && sMember[0])
		{
			text += ", ";
		}
		text += sMember;
		lua_settop(L, top);
	}
	if (text.empty())
	{
		return 0;
	}
	lua_pushlstring(L, text.data(), text.size());
	return 1;
}

int LuaUserdataProxy::Index(lua_State* L)
{
	return GetProperty(L, 0);
}

int LuaUserdataProxy::NewIndex(lua_State* L)
{
	LuaUserdataProxy* proxy = ToProxy(L, 1);
	if (!proxy || !proxy->fAdapter || lua_type(L, 2) != LUA_TSTRING)
	{
		return 0;
	}
	proxy->fAdapter->SetValueForKey(*proxy, L, lua_tostring(L, 2), 3);
	return 0;
}

int LuaUserdataProxy::Finalize(lua_State* L)
{
	auto* proxy = static_cast<LuaUserdataProxy*>(Lua::CheckUserdata(L, 1, kMetatableName));
	// While the registry holds the userdata, Lua collects it only when the state closes,
	// with no Lua function running; a script calling "__gc" itself must not free a record
	// that its object or the scene's release list still holds. A collected proxy is in no
	// list, and its object forgets it in WillFinalize below.
	lua_Debug caller;
	if (!proxy || (proxy->fRef != kNoRef && lua_getstack(L, 1, &caller)))
	{
		return 0;
	}
	// The object must not keep a pointer to a record that is deleted next.
	proxy->Detach();
	proxy->fRef = kNoRef;
	delete proxy;
	*static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
	return 0;
}

} // namespace Vyr

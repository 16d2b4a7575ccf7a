#include "Lua/Vyr_LuaProxy.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxyVTable.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

const char kTableExpected[] =
	"ERROR: table expected. If this is a function call, you might have used '.' instead of ':'";

// Upvalues of the index closures: the interned "_proxy" and "_class" keys and the "Proxy"
// metatable, so a property access makes no string look-up of its own.
constexpr int kProxyKeyUpvalue = 1;
constexpr int kClassKeyUpvalue = 2;
constexpr int kMetatableUpvalue = 3;

// GetProxy with the keys and the metatable from the closure's upvalues, in one call on the
// way of every property access.
LuaProxy* ProxyOfSelf(lua_State* L)
{
	void** box = static_cast<void**>(
		lua_rawgetudata(L, 1, lua_upvalueindex(kProxyKeyUpvalue), lua_upvalueindex(kMetatableUpvalue)));
	if (box)
	{
		return static_cast<LuaProxy*>(*box);
	}
	if (!lua_istable(L, 1))
	{
		luaL_error(L, kTableExpected);
	}
	return nullptr;
}

void PushProxyClosure(lua_State* L, lua_CFunction function)
{
	lua_pushliteral(L, "_proxy");
	lua_pushliteral(L, "_class");
	luaL_getmetatable(L, LuaProxy::kMetatableName);
	lua_pushcclosure(L, function, 3);
}

static_assert(sizeof(lua_Number) == sizeof(double) && lua_Number(0.5) == 0.5, "lua_Number is a double");

} // namespace

LuaProxy::LuaProxy(lua_State* L, LuaProxyOwner& owner, const LuaProxyVTable& propertyTable, const char* className) :
	fOwner(&owner),
	fPropertyTable(&propertyTable),
	fExtensionTable(nullptr),
	fTableRef(kNoRef),
	fState{AliveMarker(), nullptr}
{
	if (LuaContext* context = LuaContext::GetContext(L))
	{
		fState = context->GetWeakStateHandle();
	}
	// States made without the runtime's libraries still collect their proxies.
	luaL_getmetatable(L, kMetatableName);
	bool registered = lua_istable(L, -1);
	lua_pop(L, 1);
	if (!registered)
	{
		InitializeMetatable(L);
	}
	Lua::PushUserdata(L, this, kMetatableName);
	CreateTable(L, className);
	lua_pop(L, 1);
}

void LuaProxy::CreateTable(lua_State* L, const char* className)
{
	int userdata = lua_gettop(L);
	lua_createtable(L, 0, 2);
	if (fTableRef == kNoRef)
	{
		lua_pushvalue(L, -1);
		fTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	lua_pushvalue(L, userdata);
	lua_setfield(L, -2, "_proxy");
	lua_getfield(L, LUA_REGISTRYINDEX, className);
	lua_setfield(L, -2, "_class");
	lua_getglobal(L, "Runtime");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "_proxy");
		if (lua_istable(L, -1))
		{
			lua_setmetatable(L, -3);
		}
		else
		{
			lua_pop(L, 1);
		}
	}
	lua_settop(L, userdata);
}

int LuaProxy::PushTable(lua_State* L) const
{
	if (fTableRef == kNoRef)
	{
		lua_pushnil(L);
	}
	else
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, fTableRef);
	}
	return 1;
}

void LuaProxy::AcquireTableRef(lua_State* L)
{
	if (fTableRef == kNoRef)
	{
		lua_pushvalue(L, -1);
		fTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
	}
}

void LuaProxy::ReleaseTableRef(lua_State* L)
{
	if (fTableRef != kNoRef && L)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, fTableRef);
	}
	fTableRef = kNoRef;
	// Its userdata was collected first, so nothing else will delete it.
	if (fUserdataGone && !fOwner)
	{
		delete this;
	}
}

void LuaProxy::Invalidate(lua_State* L)
{
	if (fTableRef != kNoRef)
	{
		PushTable(L);
		lua_pushnil(L);
		lua_setfield(L, -2, "_proxy");
		lua_pushnil(L);
		lua_setfield(L, -2, "_class");
		lua_pushnil(L);
		lua_setmetatable(L, -2);
		lua_pop(L, 1);
	}
	if (LuaProxyOwner* owner = fOwner)
	{
		owner->ReleaseProxy();
	}
}

void LuaProxy::OwnerDestroyed()
{
	fOwner = nullptr;
	// The table stays a proxy whose reads give nil; Lua collects it and then this.
	ReleaseTableRef(fState.Get());
}

bool LuaProxy::IsProxy(lua_State* L, int index)
{
	if (!lua_istable(L, index))
	{
		return false;
	}
	index = Lua::Normalize(L, index);
	lua_pushliteral(L, "_proxy");
	lua_rawget(L, index);
	bool isProxy = lua_type(L, -1) == LUA_TUSERDATA;
	lua_pop(L, 1);
	return isProxy;
}

LuaProxy* LuaProxy::GetProxy(lua_State* L, int index)
{
	if (!lua_istable(L, index))
	{
		luaL_error(L, kTableExpected);
	}
	index = Lua::Normalize(L, index);
	// A script may put any value into a raw "_proxy" field: only a userdata with the
	// "Proxy" metatable is a proxy.
	lua_pushliteral(L, "_proxy");
	luaL_getmetatable(L, kMetatableName);
	void** box = static_cast<void**>(lua_rawgetudata(L, index, -2, -1));
	lua_pop(L, 2);
	return box ? static_cast<LuaProxy*>(*box) : nullptr;
}

LuaProxyOwner* LuaProxy::GetProxyOwner(lua_State* L, int index)
{
	LuaProxy* proxy = GetProxy(L, index);
	return proxy ? proxy->fOwner : nullptr;
}

void LuaProxy::InitializeMetatable(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"__gc", Finalize},
		{nullptr, nullptr},
	};
	Lua::InitializeMetatable(L, kMetatableName, kFunctions);
}

void LuaProxy::PushIndex(lua_State* L)
{
	PushProxyClosure(L, Index);
	// Reads of numbers, the commonest, come from the property table without the call.
	lua_setnumbergetter(L, -1, GetNumber, kProxyKeyUpvalue, kMetatableUpvalue);
}

void LuaProxy::PushNewIndex(lua_State* L)
{
	PushProxyClosure(L, NewIndex);
	// Most writes are numbers: the VM hands them to the property table without the call.
	lua_setnumbersetter(L, -1, SetNumber, kProxyKeyUpvalue, kMetatableUpvalue);
}

int LuaProxy::Index(lua_State* L)
{
	LuaProxy* proxy = ProxyOfSelf(L);
	if (!proxy || !proxy->fOwner)
	{
		return 0;
	}
	int type = lua_type(L, 2);
	if (type == LUA_TNIL)
	{
		return luaL_error(L, "ERROR: nil key supplied for property lookup.");
	}
	const char* key = type == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
	int n = proxy->fPropertyTable->ValueForKey(L, *proxy->fOwner, key);
	if (n > 0)
	{
		return n;
	}
	if (proxy->fExtensionTable && proxy->fOwner)
	{
		n = proxy->fExtensionTable->ValueForKey(L, *proxy->fOwner, key);
		if (n > 0)
		{
			return n;
		}
	}
	lua_settop(L, 2);
	lua_pushvalue(L, lua_upvalueindex(kClassKeyUpvalue));
	lua_rawget(L, 1);
	if (lua_isnil(L, -1))
	{
		return 1;
	}
	lua_pushvalue(L, 2);
	lua_gettable(L, -2);
	return 1;
}

int LuaProxy::NewIndex(lua_State* L)
{
	LuaProxy* proxy = ProxyOfSelf(L);
	if (!proxy || !proxy->fOwner)
	{
		return 0;
	}
	lua_settop(L, 3);
	int type = lua_type(L, 2);
	const char* key = nullptr;
	if (type == LUA_TSTRING)
	{
		key = lua_tostring(L, 2);
	}
	else if (type == LUA_TNUMBER)
	{
		// A copy: converting a number key in place would store the raw field under a string.
		lua_pushvalue(L, 2);
		key = lua_tostring(L, -1);
	}
	if (proxy->fExtensionTable && proxy->fExtensionTable->SetValueForKey(L, *proxy->fOwner, key, 3))
	{
		return 0;
	}
	// The extension's setter may have released the owner.
	if (proxy->fOwner && proxy->fPropertyTable->SetValueForKey(L, *proxy->fOwner, key, 3))
	{
		return 0;
	}
	lua_settop(L, 3);
	lua_rawset(L, 1);
	return 0;
}

int LuaProxy::SetNumber(
	lua_State* L, void* block, const char* key, uint8_t* keyTag, double value, const void* caller, int line)
{
	// As NewIndex, whose call this replaces; an extension's setters are left to it.
	LuaProxy* proxy = *static_cast<LuaProxy**>(block);
	if (!proxy || !proxy->fOwner || proxy->fExtensionTable)
	{
		return 0;
	}
	return proxy->fPropertyTable->SetNumberForKey(L, *proxy->fOwner, NumberWrite{key, keyTag, value, caller, line}) ? 1 : 0;
}

int LuaProxy::GetNumber(lua_State* L, void* block, const char* key, uint8_t* keyTag, double* value)
{
	// As Index, whose call this replaces: the property table answers before an extension's.
	LuaProxy* proxy = *static_cast<LuaProxy**>(block);
	if (!proxy || !proxy->fOwner)
	{
		return 0;
	}
	return proxy->fPropertyTable->GetNumberForKey(L, *proxy->fOwner, key, keyTag, *value) ? 1 : 0;
}

int LuaProxy::Register(lua_State* L)
{
	int type = lua_type(L, 1);
	bool registered = (type == LUA_TSTRING || type == LUA_TNUMBER) && lua_istable(L, 2);
	if (registered)
	{
		// A number names the class by its text: as a number key it would overwrite a
		// registry reference.
		lua_pushstring(L, lua_tostring(L, 1));
		lua_pushvalue(L, 2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
	lua_pushboolean(L, registered);
	return 1;
}

int LuaProxy::Finalize(lua_State* L)
{
	auto* proxy = static_cast<LuaProxy*>(Lua::CheckUserdata(L, 1, kMetatableName));
	if (!proxy)
	{
		return 0;
	}
	if (proxy->fTableRef != kNoRef)
	{
		proxy->PushTable(L);
		lua_pushliteral(L, "_proxy");
		lua_rawget(L, -2);
		const bool held = lua_rawequal(L, -1, 1) != 0;
		lua_pop(L, 2);
		// While the registry holds the table and the table this userdata, Lua collects the
		// userdata only when the state closes, with no Lua function running; a script calling
		// "__gc" itself changes nothing.
		lua_Debug caller;
		if (held && lua_getstack(L, 1, &caller))
		{
			return 0;
		}
		// A script put something else into "_proxy": the object still has its proxy, which goes
		// when the object lets go of it.
		if (!held && proxy->fOwner)
		{
			proxy->fUserdataGone = true;
			*static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
			return 0;
		}
	}
	if (LuaProxyOwner* owner = proxy->fOwner)
	{
		owner->ReleaseProxy();
	}
	delete proxy;
	*static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
	return 0;
}

} // namespace Vyr

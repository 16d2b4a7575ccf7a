#include "Lua/Vyr_LuaProxy.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxyVTable.h"

#include "lauxlib.h"
#include "lua.h"

#include <mutex>
#include <new>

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
	void* block = lua_rawgetudata(L, 1, lua_upvalueindex(kProxyKeyUpvalue), lua_upvalueindex(kMetatableUpvalue));
	if (block)
	{
		return static_cast<LuaProxy*>(block);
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

// The registry table holding every proxy userdata whose owner holds its table.
const char kAnchorsKey[] = "ProxyAnchors";

void PushAnchors(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kAnchorsKey);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_newtable(L);
		lua_pushvalue(L, -1);
		lua_setfield(L, LUA_REGISTRYINDEX, kAnchorsKey);
	}
}

// The open states that have proxies, by the slot a proxy keeps (slot 0: none). A slot is
// given back when its state closes, after every proxy of it has let go of its owner.
constexpr int kStateSlots = 256;
lua_State* gStates[kStateSlots];
// Their contexts, by the same slots: a number write reaches its state's last writer from the
// proxy's slot without asking the state. A slot's entry changes only while its state opens
// or closes, when none of its proxies is written, so the writes read it without the lock.
LuaContext* gContexts[kStateSlots];
std::mutex gStatesLock;
const char kStateSlotKey[] = "ProxyStateSlot";
// The last state asked about, by its registry (the same for all its threads).
const void* gLastRegistry = nullptr;
uint8_t gLastSlot = 0;

uint8_t LookUpStateSlot(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kStateSlotKey);
	bool known = lua_isnumber(L, -1) != 0;
	int slot = known ? int(lua_tointeger(L, -1)) : 0;
	lua_pop(L, 1);
	if (known)
	{
		return uint8_t(slot);
	}
	// States made without the runtime's libraries have no main state to reach: their
	// references go when the state closes.
	if (LuaContext* context = LuaContext::GetContext(L))
	{
		std::lock_guard<std::mutex> lock(gStatesLock);
		for (int i = 1; i < kStateSlots; ++i)
		{
			if (!gStates[i])
			{
				gStates[i] = context->L();
				gContexts[i] = context;
				slot = i;
				break;
			}
		}
	}
	lua_pushinteger(L, slot);
	lua_setfield(L, LUA_REGISTRYINDEX, kStateSlotKey);
	return uint8_t(slot);
}

uint8_t StateSlotOf(lua_State* L)
{
	const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
	{
		std::lock_guard<std::mutex> lock(gStatesLock);
		if (registry == gLastRegistry)
		{
			return gLastSlot;
		}
	}
	uint8_t slot = LookUpStateSlot(L);
	std::lock_guard<std::mutex> lock(gStatesLock);
	gLastRegistry = registry;
	gLastSlot = slot;
	return slot;
}

static_assert(sizeof(lua_Number) == sizeof(double) && lua_Number(0.5) == 0.5, "lua_Number is a double");

} // namespace

static_assert(sizeof(LuaProxy) == 24, "a proxy and its userdata header fill one 64-byte block");

LuaProxy::LuaProxy(lua_State* L, LuaProxyOwner& owner, const LuaProxyVTable& propertyTable) :
	fOwner(&owner),
	fPropertyTable(&propertyTable),
	fTableRef(kNoRef),
	fStateSlot(StateSlotOf(L))
{
}

LuaProxy* LuaProxy::New(lua_State* L, LuaProxyOwner& owner, const LuaProxyVTable& propertyTable, const char* className)
{
	// States made without the runtime's libraries still collect their proxies.
	luaL_getmetatable(L, kMetatableName);
	bool registered = lua_istable(L, -1);
	lua_pop(L, 1);
	if (!registered)
	{
		InitializeMetatable(L);
	}
	auto* proxy = new (lua_newuserdata(L, sizeof(LuaProxy))) LuaProxy(L, owner, propertyTable);
	luaL_getmetatable(L, kMetatableName);
	lua_setmetatable(L, -2);
	proxy->CreateTable(L, className);
	lua_pop(L, 1);
	return proxy;
}

void LuaProxy::Forget()
{
	fOwner = nullptr;
	fHasExtension = false;
	fTableRef = kNoRef;
	fStateSlot = 0;
	fFinalized = true;
}

void LuaProxy::CreateTable(lua_State* L, const char* className)
{
	int userdata = lua_gettop(L);
	lua_createtable(L, 0, 2);
	lua_pushvalue(L, -1);
	lua_setfenv(L, userdata);
	if (fTableRef == kNoRef)
	{
		PushAnchors(L);
		lua_pushvalue(L, userdata);
		fTableRef = luaL_ref(L, -2);
		lua_pop(L, 1);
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
		PushAnchors(L);
		lua_rawgeti(L, -1, fTableRef);
		lua_getfenv(L, -1);
		lua_replace(L, -3);
		lua_pop(L, 1);
	}
	return 1;
}

void LuaProxy::AcquireTableRef(lua_State* L)
{
	// Only the table's own userdata can be held: the proxy is its block.
	if (fTableRef == kNoRef && lua_istable(L, -1))
	{
		lua_pushliteral(L, "_proxy");
		lua_rawget(L, -2);
		if (lua_touserdata(L, -1) == this)
		{
			PushAnchors(L);
			lua_insert(L, -2);
			fTableRef = luaL_ref(L, -2);
		}
		lua_pop(L, 1);
	}
}

void LuaProxy::ReleaseTableRef(lua_State* L)
{
	if (fTableRef != kNoRef && L)
	{
		PushAnchors(L);
		luaL_unref(L, -1, fTableRef);
		lua_pop(L, 1);
	}
	fTableRef = kNoRef;
}

void LuaProxy::CloseState(lua_State* L)
{
	// A script may have given a userdata another metatable, so that closing the state frees
	// it without its finalizer: every owner still holding a proxy lets go of it first.
	lua_getfield(L, LUA_REGISTRYINDEX, kAnchorsKey);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return;
	}
	lua_pushnil(L);
	while (lua_next(L, -2))
	{
		if (lua_type(L, -1) == LUA_TUSERDATA)
		{
			auto* proxy = static_cast<LuaProxy*>(lua_touserdata(L, -1));
			if (!proxy->fFinalized)
			{
				if (LuaProxyOwner* owner = proxy->fOwner)
				{
					owner->ReleaseProxy();
				}
				proxy->Forget();
			}
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	lua_getfield(L, LUA_REGISTRYINDEX, kStateSlotKey);
	int slot = lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
	lua_pop(L, 1);
	// A proxy made while the state closes has no state to reach.
	lua_pushinteger(L, 0);
	lua_setfield(L, LUA_REGISTRYINDEX, kStateSlotKey);
	std::lock_guard<std::mutex> lock(gStatesLock);
	gLastRegistry = nullptr;
	if (slot > 0 && slot < kStateSlots)
	{
		gStates[slot] = nullptr;
		gContexts[slot] = nullptr;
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
	lua_State* L = nullptr;
	if (fStateSlot)
	{
		std::lock_guard<std::mutex> lock(gStatesLock);
		L = gStates[fStateSlot];
	}
	// The table stays a proxy whose reads give nil; Lua collects it and then this.
	ReleaseTableRef(L);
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
	void* block = lua_rawgetudata(L, index, -2, -1);
	lua_pop(L, 2);
	return static_cast<LuaProxy*>(block);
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
	if (const LuaProxyVTable* extension = proxy->GetExtensionTable())
	{
		n = extension->ValueForKey(L, *proxy->fOwner, key);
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
	const LuaProxyVTable* extension = proxy->GetExtensionTable();
	if (extension && extension->SetValueForKey(L, *proxy->fOwner, key, 3))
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
	auto* proxy = static_cast<LuaProxy*>(block);
	if (!proxy->fOwner || proxy->fHasExtension)
	{
		return 0;
	}
	const char* writerName = nullptr;
	if (caller)
	{
		// A new writer's name is found on the stack: the ordinary write does that.
		const LuaContext* context = gContexts[proxy->fStateSlot];
		if (!context || context->GetLastWriter().function != caller)
		{
			return 0;
		}
		writerName = context->GetLastWriter().name;
	}
	return proxy->fPropertyTable->SetNumberForKey(L, *proxy->fOwner, NumberWrite{key, keyTag, value, writerName, line, false})
		? 1
		: 0;
}

int LuaProxy::GetNumber(lua_State* L, void* block, const char* key, uint8_t* keyTag, double* value)
{
	// As Index, whose call this replaces: the property table answers before an extension's.
	auto* proxy = static_cast<LuaProxy*>(block);
	if (!proxy->fOwner)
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
	auto* proxy = static_cast<LuaProxy*>(luaL_checkudata(L, 1, kMetatableName));
	if (!proxy || proxy->fFinalized)
	{
		return 0;
	}
	// While the registry holds the userdata, Lua collects it only when the state closes, with
	// no Lua function running; a script calling "__gc" itself changes nothing.
	lua_Debug caller;
	if (proxy->fTableRef != kNoRef && lua_getstack(L, 1, &caller))
	{
		return 0;
	}
	if (LuaProxyOwner* owner = proxy->fOwner)
	{
		owner->ReleaseProxy();
	}
	// Lua frees the block; what the proxy holds goes now, and a second call finds it gone.
	proxy->Forget();
	return 0;
}

} // namespace Vyr

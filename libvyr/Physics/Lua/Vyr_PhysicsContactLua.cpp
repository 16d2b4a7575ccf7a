/*
 * Gives Lua scripts a view of a physics contact through a userdata that holds a single pointer to
 * it. New boxes the contact and keeps the userdata in the registry under the reference it returns;
 * Forget takes that reference, nulls the pointer and releases it. Between the two calls, Index and
 * NewIndex read and write the contact's settings, and afterwards both do nothing, even if a script
 * kept the userdata. InitMetatable has to run before New, which looks the metatable up by name.
 */
#include "Physics/Lua/Vyr_PhysicsContactLua.h"

#include "Physics/Vyr_PhysicsKit.h"
#include "orvane/OrvaneLua.h"

#include <box2d/box2d.h>

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace PhysicsContactLua
{

namespace
{

const char kMetatable[] = "physics.contact";

// Raises a Lua error unless argument 1 is a contact userdata and argument 2 a string or number, so
// callers can compare the key without a null check.
b2Contact* ToContact(lua_State* L)
{
	auto* box = static_cast<b2Contact**>(luaL_checkudata(L, 1, kMetatable));
	luaL_checkstring(L, 2);
	return *box;
}

int Index(lua_State* L)
{
	b2Contact* contact = ToContact(L);
	const char* key = lua_tostring(L, 2);
	if (!contact)
	{
		return 0;
	}
	if (std::strcmp(key, "isTouching") == 0)
	{
		lua_pushboolean(L, contact->IsTouching());
	}
	else if (std::strcmp(key, "isEnabled") == 0)
	{
		lua_pushboolean(L, contact->IsEnabled());
	}
	else if (std::strcmp(key, "friction") == 0)
	{
		lua_pushnumber(L, contact->GetFriction());
	}
	else if (std::strcmp(key, "bounce") == 0)
	{
		lua_pushnumber(L, contact->GetRestitution());
	}
	else if (std::strcmp(key, "tangentSpeed") == 0)
	{
		lua_pushnumber(L, contact->GetTangentSpeed());
	}
	else
	{
		return 0;
	}
	return 1;
}

int NewIndex(lua_State* L)
{
	b2Contact* contact = ToContact(L);
	const char* key = lua_tostring(L, 2);
	if (!contact)
	{
		return 0;
	}
	// A friction or bounce that is not finite, or that overflows once multiplied by an impulse
	// or a speed, would poison the solver.
	float value = float(lua_tonumber(L, 3));
	bool finite = PhysicsKit::IsModest(value);
	if (!finite && (std::strcmp(key, "friction") == 0 || std::strcmp(key, "bounce") == 0 || std::strcmp(key, "tangentSpeed") == 0))
	{
		OrvaneLuaWarning(L, "contact %s ignores numbers that are not finite or beyond %g", key,
			double(PhysicsKit::kMaxMagnitude));
	}
	if (std::strcmp(key, "isEnabled") == 0)
	{
		contact->SetEnabled(lua_toboolean(L, 3) != 0);
	}
	else if (std::strcmp(key, "friction") == 0 && finite)
	{
		contact->SetFriction(value);
	}
	else if (std::strcmp(key, "bounce") == 0 && finite)
	{
		contact->SetRestitution(value);
	}
	else if (std::strcmp(key, "tangentSpeed") == 0 && finite)
	{
		contact->SetTangentSpeed(value);
	}
	return 0;
}

} // namespace

void InitMetatable(lua_State* L)
{
	// The metatable is pushed whether or not it was already registered, so the single pop below
	// balances both cases.
	if (luaL_newmetatable(L, kMetatable))
	{
		lua_pushcfunction(L, Index);
		lua_setfield(L, -2, "__index");
		lua_pushcfunction(L, NewIndex);
		lua_setfield(L, -2, "__newindex");
	}
	lua_pop(L, 1);
}

int New(lua_State* L, b2Contact& contact)
{
	auto* box = static_cast<b2Contact**>(lua_newuserdata(L, sizeof(b2Contact*)));
	*box = &contact;
	luaL_getmetatable(L, kMetatable);
	lua_setmetatable(L, -2);
	// luaL_ref pops the userdata, so the stack ends as it began.
	return luaL_ref(L, LUA_REGISTRYINDEX);
}

void Forget(lua_State* L, int ref)
{
	// The pointer is cleared before the reference is dropped, because a script's own copy of the
	// userdata can outlive the registry's.
	lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
	*static_cast<b2Contact**>(lua_touserdata(L, -1)) = nullptr;
	lua_pop(L, 1);
	luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

} // namespace PhysicsContactLua

} // namespace Vyr

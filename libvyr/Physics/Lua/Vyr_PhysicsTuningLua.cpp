// physics.setMKS and physics.getMKS: the solver's tuning values, process-wide. The kit in use
// (Box2D 2.4) keeps the speed below which collisions stop bouncing per fixture, so that one is
// kept here and handed to every fixture and contact; it compiles the sleeping values and the
// time-of-impact sub-steps into its library, so those read as compiled and cannot be set.

#include "Physics/Lua/Vyr_LuaLibPhysics.h"

#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

const char kVelocityThreshold[] = "velocityThreshold";

struct Compiled
{
	const char* key;
	double value;
};

const Compiled kCompiled[] = {
	{"timeToSleep", b2_timeToSleep},
	{"maxSubSteps", b2_maxSubSteps},
	{"linearSleepTolerance", b2_linearSleepTolerance},
	{"angularSleepTolerance", b2_angularSleepTolerance},
};

const Compiled* FindCompiled(const char* key)
{
	for (const Compiled& c : kCompiled)
	{
		if (std::strcmp(key, c.key) == 0)
		{
			return &c;
		}
	}
	return nullptr;
}

// True when the value was set; else a warning says why not.
bool Set(lua_State* L, const char* key, const Compiled* compiled, lua_Number value)
{
	if (std::strcmp(key, kVelocityThreshold) == 0)
	{
		if (!std::isfinite(float(value)))
		{
			OrvaneLuaWarning(L, "physics.setMKS() requires a finite %s", key);
			return false;
		}
		PhysicsKit::SetVelocityThreshold(float(value), LuaLibPhysics::GetWorld(L).GetWorld());
		return true;
	}
	if (compiled)
	{
		OrvaneLuaWarning(L, "physics.setMKS() cannot change %s: the physics kit compiles it in as %g", key,
			compiled->value);
	}
	else
	{
		OrvaneLuaWarning(L, "physics.setMKS() does not support the %s property", key);
	}
	return false;
}

} // namespace

namespace LuaLibPhysics
{

int SetMKS(lua_State* L)
{
	const char* key = luaL_checkstring(L, 1);
	const Compiled* compiled = FindCompiled(key);
	const lua_Number value = compiled && std::strcmp(key, "maxSubSteps") == 0 ? lua_Number(luaL_checkinteger(L, 2))
																			  : luaL_checknumber(L, 2);
	lua_pushboolean(L, CheckWorld(L, "physics.setMKS()") && Set(L, key, compiled, value));
	return 1;
}

int GetMKS(lua_State* L)
{
	const char* key = luaL_checkstring(L, 1);
	const Compiled* compiled = FindCompiled(key);
	if (std::strcmp(key, kVelocityThreshold) == 0)
	{
		lua_pushnumber(L, PhysicsKit::GetVelocityThreshold());
	}
	else if (compiled)
	{
		lua_pushnumber(L, compiled->value);
	}
	else
	{
		OrvaneLuaWarning(L, "physics.getMKS() does not support the %s property", key);
		lua_pushnumber(L, 0);
	}
	return 1;
}

} // namespace LuaLibPhysics

} // namespace Vyr

// physics.setMKS and physics.getMKS: the solver's tuning values, process-wide. The kit in use
// (Box2D 2.4) keeps the speed below which collisions stop bouncing per fixture, so that one is
// kept here and handed to every fixture and contact; it compiles its sleeping values into its
// solver, so the binding does the sleeping itself with the values set here; the time-of-impact
// sub-steps are compiled in with no way around, so that one reads as compiled and cannot be set.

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

enum Key
{
	kUnknown,
	kVelocityThreshold,
	kTimeToSleep,
	kMaxSubSteps,
	kLinearSleepTolerance,
	kAngularSleepTolerance,
};

Key FindKey(const char* key)
{
	static const struct
	{
		const char* name;
		Key key;
	} kKeys[] = {
		{"velocityThreshold", kVelocityThreshold},
		{"timeToSleep", kTimeToSleep},
		{"maxSubSteps", kMaxSubSteps},
		{"linearSleepTolerance", kLinearSleepTolerance},
		{"angularSleepTolerance", kAngularSleepTolerance},
	};
	for (const auto& k : kKeys)
	{
		if (std::strcmp(key, k.name) == 0)
		{
			return k.key;
		}
	}
	return kUnknown;
}

// True when the value was set; else a warning says why not.
bool Set(lua_State* L, const char* name, Key key, lua_Number value)
{
	if (key == kUnknown)
	{
		OrvaneLuaWarning(L, "physics.setMKS() does not support the %s property", name);
		return false;
	}
	if (key == kMaxSubSteps)
	{
		OrvaneLuaWarning(L, "physics.setMKS() cannot change %s: the physics kit compiles it in as %d", name,
			int(b2_maxSubSteps));
		return false;
	}
	const float v = float(value);
	if (!std::isfinite(v) || (key != kVelocityThreshold && v < 0.0f))
	{
		OrvaneLuaWarning(L, "physics.setMKS() requires a finite %s%s", key != kVelocityThreshold ? "non-negative " : "",
			name);
		return false;
	}
	switch (key)
	{
	case kVelocityThreshold:
		PhysicsKit::SetVelocityThreshold(v, LuaLibPhysics::GetWorld(L).GetWorld());
		break;
	case kTimeToSleep:
		PhysicsKit::SetTimeToSleep(v);
		break;
	case kLinearSleepTolerance:
		PhysicsKit::SetLinearSleepTolerance(v);
		break;
	case kAngularSleepTolerance:
		PhysicsKit::SetAngularSleepTolerance(v);
		break;
	default:
		break;
	}
	return true;
}

} // namespace

namespace LuaLibPhysics
{

int SetMKS(lua_State* L)
{
	const char* name = luaL_checkstring(L, 1);
	const Key key = FindKey(name);
	const lua_Number value = key == kMaxSubSteps ? lua_Number(luaL_checkinteger(L, 2)) : luaL_checknumber(L, 2);
	lua_pushboolean(L, CheckWorld(L, "physics.setMKS()") && Set(L, name, key, value));
	return 1;
}

int GetMKS(lua_State* L)
{
	const char* name = luaL_checkstring(L, 1);
	const PhysicsKit::SleepSettings& sleep = PhysicsKit::GetSleepSettings();
	switch (FindKey(name))
	{
	case kVelocityThreshold:
		lua_pushnumber(L, PhysicsKit::GetVelocityThreshold());
		break;
	case kTimeToSleep:
		lua_pushnumber(L, sleep.timeToSleep);
		break;
	case kMaxSubSteps:
		lua_pushnumber(L, b2_maxSubSteps);
		break;
	case kLinearSleepTolerance:
		lua_pushnumber(L, sleep.linearTolerance);
		break;
	case kAngularSleepTolerance:
		lua_pushnumber(L, sleep.angularTolerance);
		break;
	case kUnknown:
		OrvaneLuaWarning(L, "physics.getMKS() does not support the %s property", name);
		lua_pushnumber(L, 0);
		break;
	}
	return 1;
}

} // namespace LuaLibPhysics

} // namespace Vyr

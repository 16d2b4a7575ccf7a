/*
 * Builds the "physics" module table and implements the calls that tune the world as a whole;
 * bodies, joints, queries and particle systems are registered here but implemented elsewhere.
 * Calls resolve the runtime from the Lua state, and the world settings end in its PhysicsWorld,
 * which exists before physics.start() and so can take scale, iterations and flags early. The Box2D
 * world inside it is null until started, so code that reaches it first passes CheckStarted, or
 * CheckWorld when a running step also forbids the change. A failed check is logged and the setter
 * returns without touching the world.
 */
#include "Physics/Lua/Vyr_LuaLibPhysics.h"

#include "Display/Scene/Vyr_Display.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"
#include "Physics/Lua/Vyr_PhysicsContactLua.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "orvane/OrvaneLua.h"

#include <box2d/box2d.h>

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

#include <climits>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace Vyr
{

namespace
{

// The finite test is made after narrowing, because the world stores floats: 1e39 is a finite
// double but an infinite float, and is refused. NaN fails the first comparison.
bool IsPositiveFinite(lua_Number value)
{
	return value > 0.0 && std::isfinite(float(value));
}

// Needs no guard, since this call is what lets CheckStarted pass later. A missing argument reads
// as false.
int Start(lua_State* L)
{
	MRuntime* runtime = LuaContext::GetRuntime(L);
	runtime->GetPhysicsWorld().Start(*runtime, lua_toboolean(L, 1) != 0);
	return 0;
}

// Asks for a started world but not an unlocked one, so a collision listener may pause the
// simulation.
int Pause(lua_State* L)
{
	if (LuaLibPhysics::CheckStarted(L, "physics.pause()"))
	{
		LuaLibPhysics::GetWorld(L).Pause();
	}
	return 0;
}

// Answers true when the world was stopped, and false when it was never started or is in the middle
// of a step, where Box2D must not lose its world.
int Stop(lua_State* L)
{
	bool ok = LuaLibPhysics::CheckWorld(L, "physics.stop()");
	if (ok)
	{
		LuaLibPhysics::GetWorld(L).Stop();
	}
	lua_pushboolean(L, ok);
	return 1;
}

int SetGravity(lua_State* L)
{
	// lua_isnumber also accepts numeric strings, so "9.8" passes here, unlike in setTimeStep.
	if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
	{
		OrvaneLuaError(L, "physics.setGravity() requires 2 parameters (number, number)");
		return 0;
	}
	if (LuaLibPhysics::CheckStarted(L, "physics.setGravity()"))
	{
		b2Vec2 gravity(float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)));
		if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y))
		{
			OrvaneLuaWarning(L, "physics.setGravity() ignores a gravity that is not finite");
			return 0;
		}
		LuaLibPhysics::GetWorld(L).GetWorld()->SetGravity(gravity);
	}
	return 0;
}

int GetGravity(lua_State* L)
{
	// Without a world the script gets no values, which read as nil, rather than a gravity of 0, 0.
	if (!LuaLibPhysics::CheckStarted(L, "physics.getGravity()"))
	{
		return 0;
	}
	b2Vec2 gravity = LuaLibPhysics::GetWorld(L).GetWorld()->GetGravity();
	lua_pushnumber(L, gravity.x);
	lua_pushnumber(L, gravity.y);
	return 2;
}

// The boolean settings of the world record, with their setters' messages.
template <void (PhysicsWorld::*kSet)(bool), bool kChecked>
int SetFlag(lua_State* L, const char* message)
{
	// The checked setters take a real boolean, so nil or 1 is refused. With kChecked false the
	// test short-circuits and message is never read, which is why setDebugErrorsEnabled can pass
	// nullptr.
	if (kChecked && lua_type(L, 1) != LUA_TBOOLEAN)
	{
		OrvaneLuaError(L, "%s", message);
		return 0;
	}
	(LuaLibPhysics::GetWorld(L).*kSet)(lua_toboolean(L, 1) != 0);
	return 0;
}

int SetReportCollisionsInContentCoordinates(lua_State* L)
{
	return SetFlag<&PhysicsWorld::SetReportCollisionsInContentCoordinates, true>(
		L, "physics.setReportCollisionsInContentCoordinates() requires 1 parameter (boolean)");
}

int GetReportCollisionsInContentCoordinates(lua_State* L)
{
	lua_pushboolean(L, LuaLibPhysics::GetWorld(L).GetReportCollisionsInContentCoordinates());
	return 1;
}

int SetDebugErrorsEnabled(lua_State* L)
{
	return SetFlag<&PhysicsWorld::SetDebugErrorsEnabled, false>(L, nullptr);
}

int GetDebugErrorsEnabled(lua_State* L)
{
	lua_pushboolean(L, LuaLibPhysics::GetWorld(L).GetDebugErrorsEnabled());
	return 1;
}

int SetAverageCollisionPositions(lua_State* L)
{
	return SetFlag<&PhysicsWorld::SetAverageCollisionPositions, true>(
		L, "physics.setAverageCollisionPositions() requires 1 parameter (boolean)");
}

int GetAverageCollisionPositions(lua_State* L)
{
	lua_pushboolean(L, LuaLibPhysics::GetWorld(L).GetAverageCollisionPositions());
	return 1;
}

int SetScale(lua_State* L)
{
	if (!lua_isnumber(L, 1))
	{
		OrvaneLuaError(L, "physics.setScale() requires 1 parameter (number)");
		return 0;
	}
	// A scale of 0 or less, or an infinite one, turns every position into an infinite one.
	if (!IsPositiveFinite(lua_tonumber(L, 1)))
	{
		OrvaneLuaWarning(L, "physics.setScale() requires a positive, finite number of pixels per metre");
		return 0;
	}
	LuaLibPhysics::GetWorld(L).SetPixelsPerMeter(float(lua_tonumber(L, 1)));
	return 0;
}

int SetDrawMode(lua_State* L)
{
	// kModes and kValues are parallel: "hybrid" at index 1 selects 3. A new mode needs an entry in
	// both, a larger loop bound and a longer error message.
	static const char* const kModes[] = {"normal", "hybrid", "debug"};
	static const int kValues[] = {1, 3, 4};
	const char* mode = lua_tostring(L, 1);
	// A missing or nil argument gives a null mode, which skips the loop and ends in the error
	// below.
	for (int i = 0; mode && i < 3; ++i)
	{
		if (std::strcmp(mode, kModes[i]) == 0)
		{
			LuaContext::GetRuntime(L)->GetDisplay().SetDrawMode(kValues[i]);
			return 0;
		}
	}
	OrvaneLuaError(L, "physics.setDrawMode() parameter must be one of '%s', '%s' or '%s'", kModes[0], kModes[1],
		kModes[2]);
	return 0;
}

template <void (PhysicsWorld::*kSet)(int)>
int SetIterations(lua_State* L, const char* message)
{
	if (!lua_isnumber(L, 1))
	{
		OrvaneLuaError(L, "%s", message);
		return 0;
	}
	// Clamped into the int range, where a cast of a larger number would be undefined.
	double n = lua_tonumber(L, 1);
	// 1e12 becomes INT_MAX and 7.9 becomes 7. NaN fails both range comparisons, so it reaches the
	// isnan test and becomes 0 instead of going through the cast.
	int iterations = n >= double(INT_MAX) ? INT_MAX : n <= double(INT_MIN) ? INT_MIN
		: std::isnan(n)                                                    ? 0
																		   : int(n);
	(LuaLibPhysics::GetWorld(L).*kSet)(iterations);
	return 0;
}

int SetVelocityIterations(lua_State* L)
{
	return SetIterations<&PhysicsWorld::SetVelocityIterations>(
		L, "physics.setVelocityIterations() requires 1 parameter (number)");
}

int SetPositionIterations(lua_State* L)
{
	return SetIterations<&PhysicsWorld::SetPositionIterations>(
		L, "physics.setPositionIterations() requires 1 parameter (number)");
}

int SetContinuous(lua_State* L)
{
	// luaL_typerror raises and does not return. Only an absent argument triggers it; an explicit
	// nil goes on and switches continuous physics off.
	if (lua_isnone(L, 1))
	{
		luaL_typerror(L, 1, lua_typename(L, LUA_TBOOLEAN));
	}
	if (LuaLibPhysics::CheckWorld(L, "physics.setContinuous()"))
	{
		LuaLibPhysics::GetWorld(L).GetWorld()->SetContinuousPhysics(lua_toboolean(L, 1) != 0);
	}
	return 0;
}

// "length" and "velocity" scale by pixels per metre, "angularVelocity" turns degrees into
// radians; 0 for another unit.
double UnitFactor(lua_State* L, const char* unit)
{
	// Unit names match in any letter case. The 0 at the end is a signal to ConvertMKS, not a
	// usable factor, as it would make fromMKS divide by zero.
	if (strcasecmp(unit, "length") == 0 || strcasecmp(unit, "velocity") == 0)
	{
		return 1.0 / LuaLibPhysics::GetWorld(L).GetPixelsPerMeter();
	}
	if (strcasecmp(unit, "angularVelocity") == 0)
	{
		return M_PI / 180.0;
	}
	return 0.0;
}

// One factor serves both directions. At 30 pixels per metre the length factor is 1/30, so toMKS
// turns 60 into 2 and fromMKS turns 2 back into 60. An unknown unit is logged and the value
// returned unchanged, while arguments of the wrong type raise.
int ConvertMKS(lua_State* L, const char* name, bool toMKS)
{
	const char* unit = luaL_checkstring(L, 1);
	lua_Number value = luaL_checknumber(L, 2);
	double factor = UnitFactor(L, unit);
	if (factor == 0.0)
	{
		OrvaneLuaError(L, "physics.%s() unit type '%s' not recognized", name, unit);
		lua_pushnumber(L, value);
	}
	else
	{
		lua_pushnumber(L, toMKS ? value * factor : value / factor);
	}
	return 1;
}

int ToMKS(lua_State* L)
{
	return ConvertMKS(L, "toMKS", true);
}

int FromMKS(lua_State* L)
{
	return ConvertMKS(L, "fromMKS", false);
}

int SetTimeStep(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TNUMBER)
	{
		OrvaneLuaError(L, "physics.setTimeStep() requires 1 parameter (number)");
		return 0;
	}
	// Narrowed before the test, so a number too large for a float is refused as infinite. Zero and
	// negative steps pass on to the world.
	float seconds = float(lua_tonumber(L, 1));
	if (!std::isfinite(seconds))
	{
		OrvaneLuaWarning(L, "physics.setTimeStep() requires a finite number of seconds");
		return 0;
	}
	LuaLibPhysics::GetWorld(L).SetTimeStep(seconds);
	return 0;
}

int SetTimeScale(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TNUMBER)
	{
		OrvaneLuaError(L, "physics.setTimeScale() requires 1 parameter (number)");
		return 0;
	}
	if (!std::isfinite(float(lua_tonumber(L, 1))))
	{
		OrvaneLuaWarning(L, "physics.setTimeScale() requires a finite number");
		return 0;
	}
	LuaLibPhysics::GetWorld(L).SetTimeScale(float(lua_tonumber(L, 1)));
	return 0;
}

int GetTimeScale(lua_State* L)
{
	lua_pushnumber(L, LuaLibPhysics::GetWorld(L).GetTimeScale());
	return 1;
}

} // namespace

namespace LuaLibPhysics
{

// The reference is valid before physics.start(); it is the inner GetWorld() that stays null until
// then.
PhysicsWorld& GetWorld(lua_State* L)
{
	return LuaContext::GetRuntime(L)->GetPhysicsWorld();
}

bool CheckStarted(lua_State* L, const char* name)
{
	if (!GetWorld(L).GetWorld())
	{
		OrvaneLuaError(L, "physics.start() must be called before %s", name);
		return false;
	}
	return true;
}

bool CheckWorld(lua_State* L, const char* name)
{
	if (!CheckStarted(L, name))
	{
		return false;
	}
	// CheckStarted has to come first, because the second test dereferences the Box2D world. Either
	// lock, the runtime's own or Box2D's, refuses the call.
	if (GetWorld(L).IsLocked() || GetWorld(L).GetWorld()->IsLocked())
	{
		OrvaneLuaError(L,
			"%s cannot be called when the world is locked and in the middle of number crunching, such as during a "
			"collision event",
			name);
		return false;
	}
	return true;
}

int Open(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"start", Start},
		{"pause", Pause},
		{"stop", Stop},
		{"setGravity", SetGravity},
		{"getGravity", GetGravity},
		{"setReportCollisionsInContentCoordinates", SetReportCollisionsInContentCoordinates},
		{"getReportCollisionsInContentCoordinates", GetReportCollisionsInContentCoordinates},
		{"setDebugErrorsEnabled", SetDebugErrorsEnabled},
		{"getDebugErrorsEnabled", GetDebugErrorsEnabled},
		{"rayCast", RayCast},
		{"reflectRay", ReflectRay},
		{"queryRegion", QueryRegion},
		{"setAverageCollisionPositions", SetAverageCollisionPositions},
		{"getAverageCollisionPositions", GetAverageCollisionPositions},
		{"setScale", SetScale},
		{"newJoint", NewJoint},
		{"addBody", AddBody},
		{"removeBody", RemoveBody},
		{"setDrawMode", SetDrawMode},
		{"setVelocityIterations", SetVelocityIterations},
		{"setPositionIterations", SetPositionIterations},
		{"setContinuous", SetContinuous},
		{"setMKS", SetMKS},
		{"getMKS", GetMKS},
		{"toMKS", ToMKS},
		{"fromMKS", FromMKS},
		{"setTimeStep", SetTimeStep},
		{"setTimeScale", SetTimeScale},
		{"getTimeScale", GetTimeScale},
		{"newParticleSystem", NewParticleSystem},
		{nullptr, nullptr},
	};
	PhysicsContactLua::InitMetatable(L);
	InitJointMetatable(L);
	// luaL_register leaves the module table on top of the stack. The version is pushed above it,
	// so the table sits at -2 for lua_setfield and is on top again as the return value.
	luaL_register(L, "physics", kFunctions);
	char version[128];
	std::snprintf(version, sizeof(version), "Box2D %d.%d.%d", int(b2_version.major), int(b2_version.minor),
		int(b2_version.revision));
	lua_pushstring(L, version);
	lua_setfield(L, -2, "engineVersion");
	return 1;
}

} // namespace LuaLibPhysics

} // namespace Vyr

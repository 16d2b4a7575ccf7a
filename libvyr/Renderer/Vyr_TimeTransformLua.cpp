// The Lua side of time transforms: reading one from an effect's table and pushing it back.
#include "Renderer/Vyr_TimeTransform.h"

#include "orvane/OrvaneLua.h"

#include <cstring>

namespace Vyr
{

// The period a sine transform gets when its table names none, and the factor that turns a period
// into an angular rate and back.
static constexpr float kTwoPi = 6.28318530717958647692f;

// Returns one of the static literals below, not Lua's own string, so the pointer stays usable
// after the pop and can be handed to Initialize. An unknown name gives null with a warning; a
// missing or non-string "func" gives null silently.
const char*
TimeTransform::FindFunc(lua_State* L, int index, const char* label)
{
	lua_getfield(L, index, "func");
	const char* result = nullptr;
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		const char* name = lua_tostring(L, -1);
		static const char* const kNames[] = {"modulo", "pingpong", "sine"};
		for (const char* known : kNames)
		{
			if (0 == strcmp(name, known))
			{
				result = known;
			}
		}
		if (!result)
		{
			OrvaneLuaWarning(L, "%s ignoring unknown %s time transform", label, name);
		}
	}
	lua_pop(L, 1);
	return result;
}

// The number under key, or the default when it is absent or (with a warning) not a number.
static float
ReadParameter(lua_State* L, int index, const char* key, float defaultValue, const char* label, const char* func)
{
	lua_getfield(L, index, key);
	float result = defaultValue;
	// Tests the exact type, so a numeric string such as "2" is refused with a warning instead of
	// being converted.
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		result = (float)lua_tonumber(L, -1);
	}
	else if (!lua_isnil(L, -1))
	{
		OrvaneLuaWarning(L, "%s ignoring invalid '%s' parameter for %s time transform (expected number but got %s)",
			label, key, func, luaL_typename(L, -1));
	}
	lua_pop(L, 1);
	return result;
}

// A range or period must be positive; otherwise it warns and takes the fallback.
static float
Positive(lua_State* L, float value, float fallback, const char* key, const char* label, const char* func)
{
	// NaN fails this comparison too and so takes the fallback.
	if (value > 0.f)
	{
		return value;
	}
	OrvaneLuaWarning(L, "%s ignoring invalid '%s' parameter for %s time transform (must be positive number)", label, key, func);
	return fallback;
}

void TimeTransform::Initialize(lua_State* L, int index, const char* label, const char* func)
{
	// A relative index becomes absolute: with five values on the stack, -2 becomes 4.
	// Pseudo-indices, at or below LUA_REGISTRYINDEX, stay as they are.
	if (index < 0 && index > LUA_REGISTRYINDEX)
	{
		index = lua_gettop(L) + index + 1;
	}
	// Cleared before the null test, so a call without a function leaves a transform that Push
	// writes as nil.
	fArg1 = fArg2 = fArg3 = 0.f;
	fFunc = kNone;
	if (!func)
	{
		return;
	}
	// The first letter is enough, because the three names FindFunc can return differ in it.
	switch (func[0])
	{
	case 'm':
	case 'p':
		fArg1 = Positive(L, ReadParameter(L, index, "range", 1.f, label, func), 1.f, "range", label, func);
		fFunc = 'm' == func[0] ? kModulo : kPingPong;
		break;
	case 's':
	{
		fArg1 = ReadParameter(L, index, "amplitude", 1.f, label, func);
		const float period = Positive(L, ReadParameter(L, index, "period", kTwoPi, label, func), kTwoPi, "period", label, func);
		// The period is kept as an angular rate: a period of 2 is stored as about 3.14. Positive
		// has ruled out zero, so the division is defined.
		fArg2 = kTwoPi / period;
		fArg3 = ReadParameter(L, index, "shift", 0.f, label, func);
		fFunc = kSine;
		break;
	}
	default:
		break;
	}
}

void TimeTransform::Push(lua_State* L) const
{
	if (!HasFunc())
	{
		lua_pushnil(L);
		return;
	}
	lua_createtable(L, 0, 4);
	if (kSine == fFunc)
	{
		lua_pushliteral(L, "sine");
		lua_setfield(L, -2, "func");
		lua_pushnumber(L, fArg1);
		lua_setfield(L, -2, "amplitude");
		// Undoes the division in Initialize: a stored 3.14 comes back as a period of about 2.
		lua_pushnumber(L, kTwoPi / fArg2);
		lua_setfield(L, -2, "period");
		lua_pushnumber(L, fArg3);
		lua_setfield(L, -2, "shift");
	}
	else
	{
		lua_pushstring(L, kModulo == fFunc ? "modulo" : "pingpong");
		lua_setfield(L, -2, "func");
		lua_pushnumber(L, fArg1);
		lua_setfield(L, -2, "range");
	}
}

} // namespace Vyr

// The "al" module: al.Source(source, parameter, values...) and al.getSource(source,
// parameter), al.Listener and al.getListener for the listener, al.getError, and the
// parameter names as constants. Only the float and vector parameters a game tunes are here.
#include "Media/Vyr_LuaLibOpenAL.h"

#include <AL/al.h>

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

struct Parameter
{
	const char* name;
	ALenum code;
	int count; // 1 for a float, 3 for a vector, 0 for an integer
};

// FindParameter looks codes up here, SetSource and GetSource choose the OpenAL call by count, and
// Open publishes each name as a constant, so a new source parameter needs only a row. A row with
// count 0 is written and read as a Lua boolean.
const Parameter kParameters[] = {
	{"PITCH", AL_PITCH, 1},
	{"GAIN", AL_GAIN, 1},
	{"MIN_GAIN", AL_MIN_GAIN, 1},
	{"MAX_GAIN", AL_MAX_GAIN, 1},
	{"MAX_DISTANCE", AL_MAX_DISTANCE, 1},
	{"ROLLOFF_FACTOR", AL_ROLLOFF_FACTOR, 1},
	{"REFERENCE_DISTANCE", AL_REFERENCE_DISTANCE, 1},
	{"CONE_OUTER_GAIN", AL_CONE_OUTER_GAIN, 1},
	{"CONE_INNER_ANGLE", AL_CONE_INNER_ANGLE, 1},
	{"CONE_OUTER_ANGLE", AL_CONE_OUTER_ANGLE, 1},
	{"POSITION", AL_POSITION, 3},
	{"VELOCITY", AL_VELOCITY, 3},
	{"DIRECTION", AL_DIRECTION, 3},
	{"SOURCE_RELATIVE", AL_SOURCE_RELATIVE, 0},
	{"LOOPING", AL_LOOPING, 0},
};

const Parameter* FindParameter(ALenum code)
{
	for (const Parameter& parameter : kParameters)
	{
		if (parameter.code == code)
		{
			return &parameter;
		}
	}
	return nullptr;
}

const Parameter& CheckParameter(lua_State* L, int index)
{
	const Parameter* parameter = FindParameter(ALenum(luaL_checkinteger(L, index)));
	if (!parameter)
	{
		// Raises a Lua error and does not return, so the dereference below is reached only when a
		// row was found.
		luaL_argerror(L, index, "unknown OpenAL parameter");
	}
	return *parameter;
}

// The source must be one that OpenAL knows; a made-up name is refused.
ALuint CheckSource(lua_State* L, int index)
{
	ALuint source = ALuint(luaL_checkinteger(L, index));
	if (!alIsSource(source))
	{
		luaL_argerror(L, index, "not an OpenAL source");
	}
	return source;
}

// The Lua arguments are the source, the parameter, then its values. Each luaL_checknumber runs
// before the OpenAL call, so one bad component raises an error and leaves the source as it was.
int SetSource(lua_State* L)
{
	ALuint source = CheckSource(L, 1);
	const Parameter& parameter = CheckParameter(L, 2);
	if (parameter.count == 3)
	{
		alSource3f(source, parameter.code, float(luaL_checknumber(L, 3)), float(luaL_checknumber(L, 4)),
			float(luaL_checknumber(L, 5)));
	}
	else if (parameter.count == 1)
	{
		alSourcef(source, parameter.code, float(luaL_checknumber(L, 3)));
	}
	else
	{
		// Lua truth applies: a missing value, nil or false gives AL_FALSE, while the number 0
		// counts as true and gives AL_TRUE.
		alSourcei(source, parameter.code, lua_toboolean(L, 3) ? AL_TRUE : AL_FALSE);
	}
	return 0;
}

int GetSource(lua_State* L)
{
	ALuint source = CheckSource(L, 1);
	const Parameter& parameter = CheckParameter(L, 2);
	if (parameter.count == 3)
	{
		// Zeroed because OpenAL leaves the outputs untouched when a query fails; Lua then gets 0,
		// 0, 0.
		ALfloat x = 0, y = 0, z = 0;
		alGetSource3f(source, parameter.code, &x, &y, &z);
		lua_pushnumber(L, x);
		lua_pushnumber(L, y);
		lua_pushnumber(L, z);
		return 3;
	}
	if (parameter.count == 1)
	{
		ALfloat value = 0;
		alGetSourcef(source, parameter.code, &value);
		lua_pushnumber(L, value);
		return 1;
	}
	ALint value = 0;
	alGetSourcei(source, parameter.code, &value);
	lua_pushboolean(L, value == AL_TRUE);
	return 1;
}

// The listener shares the sources' table, so AL_PITCH passes CheckParameter and is refused only in
// the last branch. Gain takes one number; position and velocity take three.
int SetListener(lua_State* L)
{
	const Parameter& parameter = CheckParameter(L, 1);
	if (parameter.code == AL_GAIN)
	{
		alListenerf(AL_GAIN, float(luaL_checknumber(L, 2)));
	}
	else if (parameter.code == AL_POSITION || parameter.code == AL_VELOCITY)
	{
		alListener3f(parameter.code, float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)),
			float(luaL_checknumber(L, 4)));
	}
	else
	{
		luaL_argerror(L, 1, "not a listener parameter");
	}
	return 0;
}

int GetListener(lua_State* L)
{
	const Parameter& parameter = CheckParameter(L, 1);
	if (parameter.code == AL_GAIN)
	{
		ALfloat value = 0;
		alGetListenerf(AL_GAIN, &value);
		lua_pushnumber(L, value);
		return 1;
	}
	if (parameter.code == AL_POSITION || parameter.code == AL_VELOCITY)
	{
		ALfloat x = 0, y = 0, z = 0;
		alGetListener3f(parameter.code, &x, &y, &z);
		lua_pushnumber(L, x);
		lua_pushnumber(L, y);
		lua_pushnumber(L, z);
		return 3;
	}
	return luaL_argerror(L, 1, "not a listener parameter");
}

int GetError(lua_State* L)
{
	// Reading the error also clears it, so a second call reports only what failed since. The
	// setters and getters above do not check it themselves.
	lua_pushinteger(L, alGetError());
	return 1;
}

} // namespace

int LuaLibOpenAL::Open(lua_State* L, const char* moduleName)
{
	static const luaL_Reg kFunctions[] = {
		{"Source", SetSource},
		{"getSource", GetSource},
		{"Listener", SetListener},
		{"getListener", GetListener},
		{"getError", GetError},
		{nullptr, nullptr},
	};
	luaL_register(L, moduleName, kFunctions);
	for (const Parameter& parameter : kParameters)
	{
		// luaL_register left the module table on top; this push moves it to -2, and lua_setfield
		// pops the value again, so the table is what Open returns.
		lua_pushinteger(L, parameter.code);
		lua_setfield(L, -2, parameter.name);
	}
	return 1;
}

} // namespace Vyr

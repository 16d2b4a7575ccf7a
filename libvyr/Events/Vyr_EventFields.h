// Setters for the fields of an event table on top of the stack; a null text sets nothing.
#pragma once

#include "Input/Vyr_PlatformInputDevice.h"
#include "lua.h"

namespace Vyr
{
namespace EventFields
{

inline void SetString(lua_State* L, const char* key, const char* text)
{
	if (text)
	{
		lua_pushstring(L, text);
		lua_setfield(L, -2, key);
	}
}

// A null text becomes the empty string.
inline void SetStringOrEmpty(lua_State* L, const char* key, const char* text)
{
	lua_pushstring(L, text ? text : "");
	lua_setfield(L, -2, key);
}

inline void SetInteger(lua_State* L, const char* key, lua_Integer value)
{
	lua_pushinteger(L, value);
	lua_setfield(L, -2, key);
}

inline void SetNumber(lua_State* L, const char* key, lua_Number value)
{
	lua_pushnumber(L, value);
	lua_setfield(L, -2, key);
}

inline void SetBoolean(lua_State* L, const char* key, bool value)
{
	lua_pushboolean(L, value ? 1 : 0);
	lua_setfield(L, -2, key);
}

// The event's "device", when it came from one.
inline void SetDevice(lua_State* L, const PlatformInputDevice* device)
{
	if (device)
	{
		device->PushTo(L);
		lua_setfield(L, -2, "device");
	}
}

} // namespace EventFields
} // namespace Vyr

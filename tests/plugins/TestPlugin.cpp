// A plug-in library built twice: as the shared library Orvane_testplugin_shared.so and
// linked into the test executable as testplugin.linked. It keeps a listener, dispatches
// events to it and logs, through nothing but the exported interface.

#include "orvane/OrvaneLibrary.h"

namespace
{

constexpr const char kListenerMetatable[] = VYR_TEST_PLUGIN_NAME ".listener";

int ReleaseListener(lua_State* L)
{
	OrvaneLuaRef* box = static_cast<OrvaneLuaRef*>(lua_touserdata(L, 1));
	if (box && *box)
	{
		OrvaneLuaDeleteRef(L, *box);
		*box = nullptr;
	}
	return 0;
}

// listen(listener) -> token; the token's finalizer releases the reference.
int Listen(lua_State* L)
{
	if (!OrvaneLuaIsListener(L, 1, "pluginEvent"))
	{
		return luaL_argerror(L, 1, "listener expected");
	}
	OrvaneLuaPushUserdata(L, OrvaneLuaNewRef(L, 1), kListenerMetatable);
	return 1;
}

// fire(token, value) -> the listener's result for a "pluginEvent" carrying value.
int Fire(lua_State* L)
{
	OrvaneLuaRef ref = static_cast<OrvaneLuaRef>(OrvaneLuaCheckUserdata(L, 1, kListenerMetatable));
	OrvaneLuaNewEvent(L, "pluginEvent");
	lua_pushvalue(L, 2);
	lua_setfield(L, -2, "value");
	OrvaneLuaDispatchEvent(L, ref, 1);
	return 1;
}

// fireRuntime(value) -> what Runtime's listeners answered.
int FireRuntime(lua_State* L)
{
	OrvaneLuaNewEvent(L, "pluginEvent");
	lua_pushvalue(L, 1);
	lua_setfield(L, -2, "value");
	OrvaneLuaDispatchRuntimeEvent(L, 1);
	return 1;
}

int Warn(lua_State* L)
{
	OrvaneLuaWarning(L, "%s", luaL_checkstring(L, 1));
	return 0;
}

const luaL_Reg kFunctions[] = {
	{"listen", Listen},
	{"fire", Fire},
	{"fireRuntime", FireRuntime},
	{"warn", Warn},
	{nullptr, nullptr},
};

} // namespace

extern "C" ORVANE_EXPORT int VYR_TEST_PLUGIN_OPENER(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kListenerMetatable, ReleaseListener);
	return OrvaneLibraryNew(L, VYR_TEST_PLUGIN_NAME, "com.orvane.tests", 1, 2, kFunctions, nullptr);
}

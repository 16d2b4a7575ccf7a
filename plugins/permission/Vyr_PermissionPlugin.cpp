// The listener of every "permission" event is the one the first requestPermission gave. The
// access question is asked on the main queue (the next frame); each answer is dispatched there.
#include "Vyr_PermissionPlugin.h"

#include "Vyr_PluginFrameQueue.h"

#include "PhotoLibrary.h"

#include <cstring>
#include <memory>
#include <string>

namespace Orvane
{

const char PermissionPlugin::kMetatableName[] = "plugins/permission/PermissionPlugin";

namespace
{

struct Library
{
	// Never stored into: the listener is the process's one below.
	OrvaneLuaRef unused = nullptr;
	std::unique_ptr<PluginFrameQueue> queue;
};

// Taken on the first call; the module's finalizer clears it, so that a module opened again
// in a later state (a restarted game) never reaches into the registry of a closed one.
OrvaneLuaRef sListener = nullptr;
bool sListenerTaken = false;

const char* const kStatusWords[] = {"not determined", "restricted", "denied", "authorized"};

std::string PermissionType(lua_State* L)
{
	if (lua_type(L, 1) == LUA_TNUMBER)
	{
		char text[64];
		snprintf(text, sizeof text, "%g", lua_tonumber(L, 1));
		return text;
	}
	const char* type = lua_tostring(L, 1);
	return type != nullptr ? type : "";
}

void DispatchStatus(lua_State* L, const char* status)
{
	if (sListener == nullptr)
	{
		return;
	}
	OrvaneLuaNewEvent(L, "permission");
	lua_pushstring(L, status);
	lua_setfield(L, -2, "status");
	OrvaneLuaDispatchEvent(L, sListener, 0);
}

Library* ToLibrary(lua_State* L)
{
	return static_cast<Library*>(OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
}

} // namespace

int PermissionPlugin::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	auto* library = new Library();
	library->queue = std::make_unique<PluginFrameQueue>(L);
	static const luaL_Reg kFunctions[] = {
		{"requestPermission", requestPermission},
		{"hasPermission", hasPermission},
		{nullptr, nullptr},
	};
	OrvaneLuaPushUserdata(L, library, kMetatableName);
	luaI_openlib(L, "plugin.permission", kFunctions, 1);
	return 1;
}

int PermissionPlugin::Finalizer(lua_State* L)
{
	auto* library = static_cast<Library*>(OrvaneLuaToUserdata(L, 1));
	if (library == nullptr)
	{
		return 0;
	}
	OrvaneLuaDeleteRef(L, library->unused);
	OrvaneLuaDeleteRef(L, sListener);
	sListener = nullptr;
	sListenerTaken = false;
	delete library;
	return 0;
}

int PermissionPlugin::requestPermission(lua_State* L)
{
	Library* library = ToLibrary(L);
	if (!sListenerTaken)
	{
		sListenerTaken = true;
		sListener = OrvaneLuaNewRef(L, 2);
	}
	if (library == nullptr || PermissionType(L) != "photo")
	{
		return 0;
	}
	switch (Kit::PhotoLibrary::shared().authorizationStatus())
	{
	case Kit::PhotoLibrary::authorized:
		DispatchStatus(L, "authorized");
		break;
	case Kit::PhotoLibrary::denied:
		DispatchStatus(L, "denied");
		break;
	case Kit::PhotoLibrary::notDetermined:
		library->queue->Post([](lua_State* state)
			{ Kit::PhotoLibrary::shared().enumerateGroups([state]
				  { DispatchStatus(state, "authorized"); },
				  [state](int code)
				  { DispatchStatus(state, code == -3311 ? "denied" : "other"); }); });
		break;
	default:
		break;
	}
	return 0;
}

int PermissionPlugin::hasPermission(lua_State* L)
{
	const int status = Kit::PhotoLibrary::shared().authorizationStatus();
	if (PermissionType(L) == "photo" && status >= 0 && status <= 3)
	{
		lua_pushstring(L, kStatusWords[status]);
	}
	else
	{
		lua_pushnil(L);
	}
	return 1;
}

} // namespace Orvane

extern "C" int luaopen_plugin_permission(lua_State* L)
{
	Orvane::PermissionPlugin::Open(L);
	return 1;
}

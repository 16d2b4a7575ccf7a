#include "Runtime/Vyr_LuaLibSystem.h"

#include "Input/Vyr_PlatformInputDeviceManager.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_MPlatformDevice.h"
#include "Runtime/Vyr_Runtime.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Milliseconds of the runtime's clock, which stands still while it is suspended.
int GetTimer(lua_State* L)
{
	Runtime* runtime = LuaContext::GetRuntime(L);
	lua_pushnumber(L, runtime ? runtime->GetElapsedMS() : 0.0);
	return 1;
}

int GetInfo(lua_State* L)
{
	const char* key = luaL_checkstring(L, 1);
	if (std::strcmp(key, "environment") == 0)
	{
		lua_pushliteral(L, "device");
	}
	else if (std::strcmp(key, "platform") == 0)
	{
		lua_pushliteral(L, "linux");
	}
	else if (std::strcmp(key, "model") == 0)
	{
		lua_pushliteral(L, "(null)");
	}
	else
	{
		lua_pushnil(L);
	}
	return 1;
}

// The connected input devices, each as its one "InputDevice" object.
int GetInputDevices(lua_State* L)
{
	Runtime* runtime = LuaContext::GetRuntime(L);
	if (!runtime)
	{
		lua_newtable(L);
		return 1;
	}
	PlatformInputDeviceManager& manager = runtime->GetPlatform().GetDevice().GetInputDeviceManager();
	InputDeviceCollection devices(manager.GetAllocator());
	PlatformInputDeviceManager::CopyConnectedDevicesTo(manager.GetDevices(), devices);
	lua_createtable(L, devices.GetCount(), 0);
	for (int i = 0; i < devices.GetCount(); ++i)
	{
		if (PlatformInputDevice* device = devices.GetByIndex(i))
		{
			device->PushTo(L);
			lua_rawseti(L, -2, i + 1);
		}
	}
	return 1;
}

int NoEventSource(lua_State*)
{
	return 0;
}

int HasEventSource(lua_State* L)
{
	lua_pushboolean(L, 0);
	return 1;
}

} // namespace

void LuaLibSystem::Initialize(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"getTimer", GetTimer},
		{"getInfo", GetInfo},
		{"getInputDevices", GetInputDevices},
		{"beginListener", NoEventSource},
		{"endListener", NoEventSource},
		{"hasEventSource", HasEventSource},
		{"__proxyregister", LuaProxy::Register},
		{nullptr, nullptr},
	};
	luaL_register(L, "system", kFunctions);
	// Closures over the keys and the metatable that every property access needs.
	LuaProxy::PushIndex(L);
	lua_setfield(L, -2, "__proxyindex");
	LuaProxy::PushNewIndex(L);
	lua_setfield(L, -2, "__proxynewindex");
	lua_pop(L, 1);
}

} // namespace Vyr

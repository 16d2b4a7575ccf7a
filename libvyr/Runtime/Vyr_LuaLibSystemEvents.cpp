// The system library's event sources, sensor rates, feature switches and the services it
// hands to the platform: URLs, vibration, the idle timer, requests, notifications, input devices.
#include "Input/Vyr_PlatformInputDeviceManager.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_MPlatformDevice.h"
#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_LuaLibSystemFunctions.h"
#include "Runtime/Vyr_Runtime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// CollectNotification is registered under this same name in the library's main file; the two
// strings must stay equal.
const char kNotificationMetatable[] = "notification";

// Both limits are themselves allowed rates.
constexpr int kMinimumSensorHertz = 10;
constexpr int kMaximumSensorHertz = 100;

// Gives -1 for null and for unknown names, which callers test as a negative source. The comparison
// is exact, so "Collision" is unknown.
int EventSourceForName(const char* name)
{
	static const struct
	{
		const char* name;
		int source;
	} kSources[] = {
		{"orientation", MPlatformDevice::kOrientationEvent},
		{"accelerometer", MPlatformDevice::kAccelerometerEvent},
		{"gyroscope", MPlatformDevice::kGyroscopeEvent},
		{"location", MPlatformDevice::kLocationEvent},
		{"heading", MPlatformDevice::kHeadingEvent},
		{"multitouch", MPlatformDevice::kMultitouchEvent},
		{"collision", MPlatformDevice::kCollisionEvent},
		{"preCollision", MPlatformDevice::kPreCollisionEvent},
		{"postCollision", MPlatformDevice::kPostCollisionEvent},
		{"particleCollision", MPlatformDevice::kParticleCollisionEvent},
		{"key", MPlatformDevice::kKeyEvent},
		{"inputDeviceStatus", MPlatformDevice::kInputDeviceStatusEvent},
		{"mouse", MPlatformDevice::kMouseEvent},
	};
	for (const auto& source : kSources)
	{
		if (name != nullptr && std::strcmp(name, source.name) == 0)
		{
			return source.source;
		}
	}
	return -1;
}

// The physics world's flag of a collision source, 0 for the device's sources.
uint32_t PhysicsMaskForSource(int source)
{
	// Each collision source has a bit of its own, so one can be switched without touching the
	// others. Zero sends SwitchListener to the device instead.
	switch (source)
	{
	case MPlatformDevice::kCollisionEvent:
		return 0x2;
	case MPlatformDevice::kPreCollisionEvent:
		return 0x4;
	case MPlatformDevice::kPostCollisionEvent:
		return 0x8;
	case MPlatformDevice::kParticleCollisionEvent:
		return 0x10;
	default:
		return 0;
	}
}

// Reads the last argument, not the first, so the name is found whether the function is called with
// a dot or with a colon, which puts the table at index 1. An empty stack or another type gives -1.
int TopmostSource(lua_State* L)
{
	const int top = lua_gettop(L);
	const int type = top > 0 ? lua_type(L, top) : LUA_TNONE;
	return type == LUA_TSTRING || type == LUA_TNUMBER ? EventSourceForName(lua_tostring(L, top)) : -1;
}

// Routes one switch to the physics world or to the device. "collision" gives mask 0x2 and sets
// that property of the world; "gyroscope" gives mask 0 and begins or ends the device's
// notifications. An unknown name is ignored without a warning.
void SwitchListener(lua_State* L, bool on)
{
	const int source = TopmostSource(L);
	if (source < 0)
	{
		return;
	}
	const uint32_t mask = PhysicsMaskForSource(source);
	if (mask != 0)
	{
		Runtime* runtime = Runtime::FromLua(L);
		if (runtime != nullptr)
		{
			runtime->GetPhysicsWorld().SetProperty(mask, on);
		}
		// Returns even when there is no runtime, so a collision source never reaches the device.
		return;
	}
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if (platform != nullptr)
	{
		if (on)
		{
			platform->GetDevice().BeginNotifications(source);
		}
		else
		{
			platform->GetDevice().EndNotifications(source);
		}
	}
}

int BeginListener(lua_State* L)
{
	SwitchListener(L, true);
	return 0;
}

int EndListener(lua_State* L)
{
	SwitchListener(L, false);
	return 0;
}

int HasEventSource(lua_State* L)
{
	const int source = TopmostSource(L);
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	// The device is asked about the collision sources too, although SwitchListener sends those to
	// the physics world.
	lua_pushboolean(L, source >= 0 && platform != nullptr && platform->GetDevice().HasEventSource(source));
	return 1;
}

// No device handles a feature yet: the name is an event source's name.
int Activate(lua_State* L)
{
	return BeginListener(L);
}

int Deactivate(lua_State* L)
{
	return EndListener(L);
}

// Brings the first argument into the allowed range, with a warning that carries the caller's name:
// 5 becomes 10, 250 becomes 100, and 60 passes as it is. An argument that is not a number raises a
// Lua error.
int ClampedHertz(lua_State* L, const char* function)
{
	const int hertz = int(luaL_checkinteger(L, 1));
	if (hertz < kMinimumSensorHertz)
	{
		OrvaneLuaWarning(L, "%s frequency of %d below minimum. Using minimum allowed frequency of %d instead", function,
			hertz, kMinimumSensorHertz);
		return kMinimumSensorHertz;
	}
	if (hertz > kMaximumSensorHertz)
	{
		OrvaneLuaWarning(L, "%s frequency of %d above maximum. Using maximum allowed frequency of %d instead", function,
			hertz, kMaximumSensorHertz);
		return kMaximumSensorHertz;
	}
	return hertz;
}

int SetAccelerometerInterval(lua_State* L)
{
	// Runs before the platform is looked up, so a bad argument is reported even without one. The
	// result is at least 10, so the cast to unsigned cannot wrap.
	const int hertz = ClampedHertz(L, "system.setAccelerometerInterval()");
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->GetDevice().SetAccelerometerInterval(unsigned(hertz));
	}
	return 0;
}

int SetGyroscopeInterval(lua_State* L)
{
	const int hertz = ClampedHertz(L, "system.setGyroscopeInterval()");
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->GetDevice().SetGyroscopeInterval(unsigned(hertz));
	}
	return 0;
}

// Reads the first argument for the accuracy, threshold and delay setters. A negative number
// becomes zero without a warning, so -3 acts as 0; an argument that is not a number raises a Lua
// error.
float NonNegative(lua_State* L)
{
	const float value = float(luaL_checknumber(L, 1));
	return value < 0.0f ? 0.0f : value;
}

int SetLocationAccuracy(lua_State* L)
{
	const float metres = NonNegative(L);
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->GetDevice().SetLocationAccuracy(metres);
	}
	return 0;
}

int SetLocationThreshold(lua_State* L)
{
	const float metres = NonNegative(L);
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->GetDevice().SetLocationThreshold(metres);
	}
	return 0;
}

int SetTapDelay(lua_State* L)
{
	const float seconds = NonNegative(L);
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->SetTapDelay(seconds);
	}
	return 0;
}

// The URL argument, or null after the function's warning.
const char* ToURL(lua_State* L, const char* function)
{
	// Tests the exact type, because lua_tostring would also accept a number. The pointer returned
	// belongs to Lua and is good while the argument stays on the stack.
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaWarning(L, "%s expects a string URL as argument #1 (got %s)", function, luaL_typename(L, 1));
		return nullptr;
	}
	const char* url = lua_tostring(L, 1);
	if (url[0] == '\0')
	{
		OrvaneLuaWarning(L, "%s called with empty URL", function);
		return nullptr;
	}
	return url;
}

int OpenURL(lua_State* L)
{
	const char* url = ToURL(L, "system.openURL()");
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	bool opened = false;
	if (url != nullptr && platform != nullptr)
	{
		// Only a refusal by the platform is warned about here. ToURL has already spoken for a bad
		// argument, and a missing platform just gives false.
		opened = platform->OpenURL(url);
		if (!opened)
		{
			OrvaneLuaWarning(L, "system.openURL() failed to open URL: %s", url);
		}
	}
	lua_pushboolean(L, opened);
	return 1;
}

int CanOpenURL(lua_State* L)
{
	const char* url = ToURL(L, "system.canOpenURL()");
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	// The answer has three states: negative is unknown and becomes nil, zero becomes false, and a
	// positive number becomes true. A bad URL or a missing platform counts as unknown.
	const int answer = url != nullptr && platform != nullptr ? platform->CanOpenURL(url) : -1;
	if (answer < 0)
	{
		lua_pushnil(L);
	}
	else
	{
		lua_pushboolean(L, answer != 0);
	}
	return 1;
}

int Vibrate(lua_State* L)
{
	// A missing argument, or one that is not a string, reaches the device as null.
	const char* type = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
	const char* style = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->GetDevice().Vibrate(type, style);
	}
	return 0;
}

int SetIdleTimer(lua_State* L)
{
	if (MPlatform* platform = LuaLibSystemFunctions::Platform(L))
	{
		platform->SetIdleTimer(lua_toboolean(L, 1) != 0);
	}
	return 0;
}

int GetIdleTimer(lua_State* L)
{
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	// Without a platform the answer is false.
	lua_pushboolean(L, platform != nullptr && platform->GetIdleTimer());
	return 1;
}

int Request(lua_State* L)
{
	const char* action = nullptr;
	if (lua_gettop(L) == 0)
	{
		OrvaneLuaError(L, "system.request() expects at least one parameter (action name)");
	}
	else if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaError(L, "system.request() expects a string as parameter #1 (got %s)", luaL_typename(L, 1));
	}
	else
	{
		action = lua_tostring(L, 1);
	}
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	// Zero is not a valid stack index, so it can stand for a call without an options table.
	const int optionsIndex = lua_istable(L, 2) ? 2 : 0;
	lua_pushboolean(L, platform != nullptr && platform->RequestSystem(L, action, optionsIndex));
	return 1;
}

int ScheduleNotification(lua_State* L)
{
	OrvaneLuaWarning(L, "system.scheduleNotification: This function has been deprecated, use 'plugin.notifications' instead.");
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	// Both a missing platform and a request that yields no handle end in nil for the script.
	MPlatform::NotificationHandle notification = platform ? platform->ScheduleNotification(L, 1) : nullptr;
	if (notification == nullptr)
	{
		lua_pushnil(L);
		return 1;
	}
	// The box holds exactly one pointer, which is how CollectNotification and CancelNotification
	// read it. Its metatable ties the release of the handle to garbage collection.
	void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
	*box = notification;
	luaL_getmetatable(L, kNotificationMetatable);
	lua_setmetatable(L, -2);
	return 1;
}

int CancelNotification(lua_State* L)
{
	OrvaneLuaWarning(L, "system.cancelNotification: This function has been deprecated, use 'plugin.notifications' instead.");
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	const int type = lua_type(L, 1);
	// A call without arguments passes null to the platform. An explicit nil goes to the branch
	// below, where luaL_checkudata raises an error, so an unset variable is not mistaken for a
	// call without arguments. Other types do nothing beyond the warning above.
	if (type == LUA_TNONE)
	{
		if (platform != nullptr)
		{
			platform->CancelNotification(nullptr);
		}
	}
	else if (type == LUA_TUSERDATA || type == LUA_TNIL)
	{
		void** box = static_cast<void**>(luaL_checkudata(L, 1, kNotificationMetatable));
		// The box can be empty after CollectNotification. Cancelling leaves the handle in it, so
		// the release still happens on collection.
		if (platform != nullptr && *box != nullptr)
		{
			platform->CancelNotification(*box);
		}
	}
	return 0;
}

// The connected input devices, each as its one "InputDevice" object.
int GetInputDevices(lua_State* L)
{
	Runtime* runtime = Runtime::FromLua(L);
	if (!runtime)
	{
		// An empty table rather than nil, so that scripts can loop over the result without a test.
		lua_newtable(L);
		return 1;
	}
	PlatformInputDeviceManager& manager = runtime->GetPlatform().GetDevice().GetInputDeviceManager();
	// The connected devices are copied into a collection of their own, and the loop below runs
	// over that copy rather than the manager's list.
	InputDeviceCollection devices(manager.GetAllocator());
	PlatformInputDeviceManager::CopyConnectedDevicesTo(manager.GetDevices(), devices);
	lua_createtable(L, devices.GetCount(), 0);
	for (int i = 0; i < devices.GetCount(); ++i)
	{
		if (PlatformInputDevice* device = devices.GetByIndex(i))
		{
			device->PushTo(L);
			// Takes the object that PushTo left on the stack and stores it from index 1 on: device
			// 0 becomes entry 1.
			lua_rawseti(L, -2, i + 1);
		}
	}
	return 1;
}

} // namespace

// The main file copies this list and the next into the system table, and each needs its closing
// null entry, since the loop there has no other end.
const luaL_Reg LuaLibSystemFunctions::kEvents[] = {
	{"beginListener", BeginListener},
	{"endListener", EndListener},
	{"hasEventSource", HasEventSource},
	{"activate", Activate},
	{"deactivate", Deactivate},
	{"setAccelerometerInterval", SetAccelerometerInterval},
	{"setGyroscopeInterval", SetGyroscopeInterval},
	{"setLocationAccuracy", SetLocationAccuracy},
	{"setLocationThreshold", SetLocationThreshold},
	{"setTapDelay", SetTapDelay},
	{nullptr, nullptr},
};

const luaL_Reg LuaLibSystemFunctions::kServices[] = {
	{"openURL", OpenURL},
	{"canOpenURL", CanOpenURL},
	{"vibrate", Vibrate},
	{"setIdleTimer", SetIdleTimer},
	{"getIdleTimer", GetIdleTimer},
	{"request", Request},
	{"scheduleNotification", ScheduleNotification},
	{"cancelNotification", CancelNotification},
	{"getInputDevices", GetInputDevices},
	{nullptr, nullptr},
};

} // namespace Vyr

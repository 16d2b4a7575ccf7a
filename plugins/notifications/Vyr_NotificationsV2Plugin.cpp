// Open opens the notification centre's schedule (under the app's support folder) when the
// host has not, and polls the centre on every frame, which delivers what is due through the
// application delegates. Answers from other threads come back through the plug-in's main queue.
#include "Vyr_NotificationsV2Plugin.h"

#include "Vyr_NotificationEvent.h"
#include "Vyr_OrvaneNotificationsDelegate.h"
#include "Vyr_PluginFrameQueue.h"

#include "UserNotificationCenter.h"

#include "orvane/OrvaneLibrary.h"

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace Orvane
{

const char NotificationsV2Plugin::kMetatableName[] = "plugins/notifications/NotificationsV2Plugin";

namespace
{

const char kNotificationMetatable[] = "notification";

// The delegate is in the chain for the whole process, from start-up, as the app's delegates are.
[[maybe_unused]] const bool sDelegateAdded = []
{
	Kit::AppDelegateChain::shared().add(&OrvaneNotificationsDelegate::shared());
	return true;
}();

double Now()
{
	return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void OpenScheduleFromLua(lua_State* L)
{
	if (Kit::UserNotificationCenter::shared().isOpen())
	{
		return;
	}
	lua_getglobal(L, "system");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "pathForFile");
		lua_pushliteral(L, "Notifications");
		// The function and the file name now lie above the "system" table, which puts it at -3.
		lua_getfield(L, -3, "ApplicationSupportDirectory");
		if (lua_pcall(L, 2, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
		{
			// The path belongs to the Lua string on the stack, so it is used before the pop below.
			Kit::UserNotificationCenter::shared().open(lua_tostring(L, -1));
		}
		// The protected call leaves one value either way, the result or the error message, so one
		// pop balances both.
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
}

// application.notification.iphone.types of config.lua as the badge (1), sound (2) and alert (4) bits.
unsigned ConfiguredTypes(lua_State* L)
{
	lua_getglobal(L, "package");
	lua_getfield(L, -1, "loaded");
	lua_getfield(L, -1, "config");
	// Noted before the require, so that the clean-up at the end undoes only a load made here.
	const bool wasLoaded = !lua_isnil(L, -1);
	lua_pop(L, 3);
	lua_getglobal(L, "require");
	lua_pushliteral(L, "config");
	// The module's result is dropped, because the settings are read from the global "application"
	// that config.lua sets.
	lua_call(L, 1, 0);
	unsigned types = 0;
	lua_getglobal(L, "application");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "notification");
		if (lua_istable(L, -1))
		{
			lua_getfield(L, -1, "iphone");
			if (lua_istable(L, -1))
			{
				lua_getfield(L, -1, "types");
				if (lua_istable(L, -1))
				{
					const int count = int(lua_objlen(L, -1));
					for (int i = 1; i <= count; ++i)
					{
						lua_rawgeti(L, -1, i);
						const char* type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
						// The bits are or-ed, so {"badge", "alert"} gives 1 | 4 = 5, a repeated
						// name changes nothing and an unknown one adds nothing.
						types |= std::strcmp(type, "badge") == 0 ? 1u : 0u;
						types |= std::strcmp(type, "sound") == 0 ? 2u : 0u;
						types |= std::strcmp(type, "alert") == 0 ? 4u : 0u;
						lua_pop(L, 1);
					}
				}
				lua_pop(L, 1);
			}
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	// When the config was loaded only for this reading, the global and the package.loaded entry
	// are both cleared. A later require of "config" then runs the file again rather than finding
	// it marked as loaded with its global gone.
	if (!wasLoaded)
	{
		lua_pushnil(L);
		lua_setglobal(L, "application");
		lua_getglobal(L, "package");
		lua_getfield(L, -1, "loaded");
		lua_pushnil(L);
		lua_setfield(L, -2, "config");
		lua_pop(L, 2);
	}
	return types;
}

void PushHandle(lua_State* L, std::uint64_t identifier)
{
	// The box holds the identifier itself in the space of a pointer. It points to nothing and must
	// not be dereferenced; cancelNotification turns it back into the number.
	void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
	*box = reinterpret_cast<void*>(uintptr_t(identifier));
	luaL_getmetatable(L, kNotificationMetatable);
	lua_setmetatable(L, -2);
}

} // namespace

int NotificationsV2Plugin::Open(lua_State* L)
{
	// Told when a game requires the plug-in, not by every game the player runs.
	OrvaneLog("%s: %s", "plugin.notifications.v2", "1.0.1");
	// The metatable has to exist before the library is pushed as userdata below, since it is what
	// makes the collector run Finalizer.
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	auto* library = new NotificationsV2Plugin();
	library->fQueue = std::make_unique<PluginFrameQueue>(L);
	// The poll captures nothing and works on the shared centre, so it doesn't depend on this
	// library object.
	library->fQueue->SetPoll([](lua_State*)
		{ Kit::UserNotificationCenter::shared().poll(Now()); });
	OpenScheduleFromLua(L);
	OrvaneNotificationsDelegate& delegate = OrvaneNotificationsDelegate::shared();
	// A state already given by didLoadMain is kept; the module supplies one only when the delegate
	// has none.
	if (delegate.L() == nullptr)
	{
		// Open may run inside a coroutine, which can be collected while events still arrive, so
		// the runtime's main thread is preferred when there is one.
		delegate.SetState(OrvaneLuaGetOrvaneThread(L) != nullptr ? OrvaneLuaGetOrvaneThread(L) : L);
	}
	static const luaL_Reg kFunctions[] = {
		{"registerForPushNotifications", registerForPushNotifications},
		{"scheduleNotification", scheduleNotification},
		{"cancelNotification", cancelNotification},
		{"getDeviceToken", getDeviceToken},
		{"subscribe", subscribe},
		{"unsubscribe", unsubscribe},
		{"areNotificationsEnabled", areNotificationsEnabled},
		{nullptr, nullptr},
	};
	// The userdata on top of the stack becomes upvalue 1 of every function in the table. ToLibrary
	// reads it there, and the functions keep the library alive as long as one of them can be
	// reached.
	OrvaneLuaPushUserdata(L, library, kMetatableName);
	luaI_openlib(L, "plugin.notifications.v2", kFunctions, 1);
	return 1;
}

int NotificationsV2Plugin::Finalizer(lua_State* L)
{
	auto* library = static_cast<NotificationsV2Plugin*>(OrvaneLuaToUserdata(L, 1));
	OrvaneNotificationsDelegate& delegate = OrvaneNotificationsDelegate::shared();
	// The delegate outlives the module, so its state is cleared here, but only if it is this
	// runtime's. A state set since by another runtime stays.
	if (delegate.L() == L || delegate.L() == OrvaneLuaGetOrvaneThread(L))
	{
		delegate.SetState(nullptr);
	}
	delete library;
	return 0;
}

NotificationsV2Plugin* NotificationsV2Plugin::ToLibrary(lua_State* L)
{
	// The upvalue index refers to the C function now running, so this works only within a call to
	// one of the functions registered by Open, including helpers they call.
	return static_cast<NotificationsV2Plugin*>(OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
}

void NotificationsV2Plugin::logMsg(lua_State* L, const char* format, ...)
{
	char message[512];
	va_list arguments;
	va_start(arguments, format);
	// Longer messages are cut to 511 characters and a terminator. The usage text is joined on
	// afterwards and isn't subject to that limit.
	vsnprintf(message, sizeof message, format, arguments);
	va_end(arguments);
	const std::string line = fUsage.empty() ? message : fUsage + ", " + message;
	// The line is passed as an argument and not as the format, so a percent sign in an option name
	// or an error text is printed as it stands.
	OrvaneLuaLogPrefix(L, "ERROR: ", "%s", line.c_str());
}

int NotificationsV2Plugin::registerForPushNotifications(lua_State* L)
{
	NotificationsV2Plugin* library = ToLibrary(L);
	library->SetUsage("notifications.registerForPushNotifications( [ options ] )");
	const int count = lua_gettop(L);
	if (count > 1)
	{
		library->logMsg(L, "Expected 0 or 1 argument, got %d", count);
		return 0;
	}
	if (lua_istable(L, 1))
	{
		// The pop in the loop's step removes the value and leaves the key, which lua_next needs to
		// find the next entry.
		for (lua_pushnil(L); lua_next(L, 1) != 0; lua_pop(L, 1))
		{
			// The type is tested first because lua_tostring changes a number key into a string in
			// place, and that would confuse lua_next.
			const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
			if (key == nullptr || std::strcmp(key, "useFCM") != 0)
			{
				// The key is copied so that the conversion for the message touches only the copy.
				// A key of 5 is reported as '5', while a boolean key has no text and is reported
				// by its type name.
				lua_pushvalue(L, -2);
				library->logMsg(L, "Invalid option '%s'", lua_tostring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1));
				return 0;
			}
			if (!lua_isboolean(L, -1))
			{
				library->logMsg(L, "options.useFCM (boolean) expected, got %s", luaL_typename(L, -1));
				return 0;
			}
			if (lua_toboolean(L, -1))
			{
				// This is only logged: the loop goes on and the registration below still takes
				// place.
				library->logMsg(L, "options.useFCM is true but no Firebase framework is linked!");
			}
		}
	}
	else if (!lua_isnoneornil(L, 1))
	{
		library->logMsg(L, "options table expected, got %s", luaL_typename(L, 1));
		return 0;
	}
	// With this false, getDeviceToken and the delegate's registration event use the APNs token.
	OrvaneNotificationsV2Helper::shared().useFCM = false;
	const unsigned types = ConfiguredTypes(L);
	// The answer comes from another thread, maybe after the module is gone: post by number.
	const std::uint64_t queue = library->fQueue->Number();
	Kit::UserNotificationCenter::shared().requestAuthorization(types, [queue](bool granted)
		{ PluginFrameQueue::PostTo(queue, [granted](lua_State*)
			  { OrvaneLog(granted ? "UNUserNotificationCenter permissions granted"
								  : "UNUserNotificationCenter permissions NOT GRANTED"); }); });
	// The registration doesn't wait for the permission answer. Its own outcome arrives separately,
	// through the application delegate, which stores the token and sends the event.
	Kit::UserNotificationCenter::shared().registerForRemoteNotifications();
	return 0;
}

int NotificationsV2Plugin::scheduleNotification(lua_State* L)
{
	NotificationsV2Plugin* library = ToLibrary(L);
	library->SetUsage("notifications.scheduleNotification(time [,options])");
	const int count = lua_gettop(L);
	if (count < 1 || count > 2)
	{
		library->logMsg(L, "Expected 1 or 2 arguments, got %d", count);
		return 0;
	}
	// Create reads the time at index 1 and the options at index 2. A bad time raises a Lua error
	// there, so nothing below runs.
	Kit::LocalNotification notification = IPhoneLocalNotificationEvent::Create(L, 1);
	const std::uint64_t identifier = Kit::UserNotificationCenter::shared().schedule(std::move(notification));
	// An identifier of 0 means the notification was not kept. The script then gets a logged
	// message and no return value instead of a handle.
	if (identifier == 0)
	{
		const std::string error = Kit::UserNotificationCenter::shared().scheduleError();
		library->logMsg(L, "the notification could not be kept: %s", error.empty() ? "the schedule is not open" : error.c_str());
		return 0;
	}
	OrvaneLog("we have a notification");
	PushHandle(L, identifier);
	return 1;
}

int NotificationsV2Plugin::cancelNotification(lua_State* L)
{
	NotificationsV2Plugin* library = ToLibrary(L);
	library->SetUsage("notifications.cancelNotification( time [, options ])");
	const int count = lua_gettop(L);
	if (count > 1)
	{
		library->logMsg(L, "Expected 0 or 1 argument, got %d", count);
		return 0;
	}
	Kit::UserNotificationCenter& center = Kit::UserNotificationCenter::shared();
	// Only a call with no argument at all cancels everything and clears the badge.
	if (count == 0)
	{
		center.cancelAll();
		center.setBadge(0);
	}
	else if (lua_type(L, 1) == LUA_TUSERDATA || lua_isnil(L, 1))
	{
		// An explicit nil comes here too and fails the check with an argument error. A script that
		// passes an unset variable therefore gets an error and doesn't cancel every notification.
		void** box = static_cast<void**>(luaL_checkudata(L, 1, kNotificationMetatable));
		center.cancel(std::uint64_t(reinterpret_cast<uintptr_t>(*box)));
	}
	return 0;
}

int NotificationsV2Plugin::getDeviceToken(lua_State* L)
{
	NotificationsV2Plugin* library = ToLibrary(L);
	library->SetUsage("notifications.getDeviceToken()");
	if (lua_gettop(L) > 0)
	{
		library->logMsg(L, "Expected no arguments, got %d", lua_gettop(L));
		return 0;
	}
	const OrvaneNotificationsV2Helper& helper = OrvaneNotificationsV2Helper::shared();
	// The text is "unknown" until the delegate has stored a token.
	lua_pushstring(L, helper.useFCM || !helper.APNsToken ? "unknown" : helper.APNsToken->c_str());
	return 1;
}

namespace
{

// Shared by subscribe and unsubscribe. Every path ends in a logged message and returns nothing to
// Lua: a wrong argument count, a valid topic string, or a value of another type.
int TopicCall(lua_State* L, const char* usage, const char* unavailable)
{
	NotificationsV2Plugin* library = NotificationsV2Plugin::ToLibrary(L);
	library->SetUsage(usage);
	if (lua_gettop(L) != 1)
	{
		library->logMsg(L, "Expected 1 argument, got %d", lua_gettop(L));
	}
	else if (lua_type(L, 1) == LUA_TSTRING)
	{
		library->logMsg(L, "%s", unavailable);
	}
	else
	{
		library->logMsg(L, "options.topic (string) expected, got %s", luaL_typename(L, 1));
	}
	return 0;
}

} // namespace

int NotificationsV2Plugin::subscribe(lua_State* L)
{
	return TopicCall(L, "notifications.subscribe( topic )", "notification.subscribe only work in Firebase plugin");
}

int NotificationsV2Plugin::unsubscribe(lua_State* L)
{
	return TopicCall(L, "notifications.unsubscribe( topic )", "notifications.unsubscribe only work in Firebase plugin");
}

// The centre answers on another thread; the wait is bounded, so a centre that never answers
// (or one that would answer through the main queue this call is holding) costs only the bound.
int NotificationsV2Plugin::areNotificationsEnabled(lua_State* L)
{
	ToLibrary(L)->SetUsage("notifications.areNotificationsEnabled()");
	struct Answer
	{
		std::mutex mutex;
		std::condition_variable answered;
		bool done = false;
		int status = 0;
	};
	// The callback holds a share of the answer, so one that comes after the wait has run out still
	// finds a live mutex and condition variable, not a finished stack frame.
	auto answer = std::make_shared<Answer>();
	Kit::UserNotificationCenter::shared().getAuthorizationStatus([answer](int status)
		{
			std::lock_guard<std::mutex> lock(answer->mutex);
			answer->status = status;
			answer->done = true;
			answer->answered.notify_all(); });
	std::unique_lock<std::mutex> lock(answer->mutex);
	// The predicate covers an answer that came before the wait began as well as a wake-up without
	// one. It is checked with the lock held.
	const bool done = answer->answered.wait_for(lock, std::chrono::milliseconds(kStatusWaitMilliseconds), [&answer]
		{ return answer->done; });
	// No answer within the bound counts as not enabled, as does any status other than authorized.
	lua_pushboolean(L, done && answer->status == Kit::UserNotificationCenter::authorized);
	return 1;
}

} // namespace Orvane

extern "C" int luaopen_plugin_notifications_v2(lua_State* L)
{
	Orvane::NotificationsV2Plugin::Open(L);
	return 1;
}

// The older name opens the same module, so both names give the one table.
extern "C" int luaopen_plugin_notifications(lua_State* L)
{
	// Going through require means the v2 module is opened once and then taken from package.loaded.
	lua_getglobal(L, "require");
	lua_pushliteral(L, "plugin.notifications.v2");
	lua_call(L, 1, 1);
	return 1;
}

// Orvane::NotificationsV2Plugin: the "plugin.notifications.v2" module (also opened by the name
// "plugin.notifications"): local notifications scheduled and cancelled, the registration for
// remote ones and its token, and whether notifications are enabled.
#pragma once

#include "orvane/OrvaneLua.h"

#include <memory>
#include <string>

namespace Orvane
{

class PluginFrameQueue;

class NotificationsV2Plugin
{
public:
	static const char kMetatableName[];
	// How long areNotificationsEnabled waits for the centre's answer.
	static constexpr int kStatusWaitMilliseconds = 2000;

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);
	static NotificationsV2Plugin* ToLibrary(lua_State* L);

	static int registerForPushNotifications(lua_State* L);
	static int scheduleNotification(lua_State* L);
	static int cancelNotification(lua_State* L);
	static int getDeviceToken(lua_State* L);
	static int subscribe(lua_State* L);
	static int unsubscribe(lua_State* L);
	static int areNotificationsEnabled(lua_State* L);

	// "ERROR: ", the usage text, ", " and the message, as plain text.
	void logMsg(lua_State* L, const char* format, ...) __attribute__((format(printf, 3, 4)));
	void SetUsage(const char* usage) { fUsage = usage; }

private:
	std::string fUsage;
	std::unique_ptr<PluginFrameQueue> fQueue;
};

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_plugin_notifications_v2(lua_State* L);
extern "C" ORVANE_EXPORT int luaopen_plugin_notifications(lua_State* L);

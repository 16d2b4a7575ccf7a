/*
 * Passes the application's notification callbacks on to Lua. The delegate keeps one Lua state, set
 * when main is loaded or the module opens and cleared when the runtime goes; incoming
 * notifications and registration outcomes become short-lived event objects dispatched on it, and
 * without a state they aren't dispatched. Launch arguments take another path: execute pushes the
 * notification's table on the state it is given.
 */
#include "Vyr_OrvaneNotificationsDelegate.h"

#include "Vyr_NotificationEvent.h"

#include "orvane/OrvaneLibrary.h"

namespace Orvane
{

OrvaneNotificationsV2Helper& OrvaneNotificationsV2Helper::shared()
{
	static OrvaneNotificationsV2Helper helper;
	return helper;
}

OrvaneNotificationsDelegate& OrvaneNotificationsDelegate::shared()
{
	static OrvaneNotificationsDelegate delegate;
	return delegate;
}

void OrvaneNotificationsDelegate::didLoadMain(lua_State* L)
{
	fL = L;
}

void OrvaneNotificationsDelegate::willDestroy()
{
	fL = nullptr;
}

int OrvaneNotificationsDelegate::execute(lua_State* L, const std::string& command, const Kit::LaunchOptions& options)
{
	if (command == "pushLaunchArgKey")
	{
		lua_pushliteral(L, "notification");
		return 1;
	}
	if (command != "pushLaunchArgValue")
	{
		return 0;
	}
	int pushed = 0;
	if (options.localNotification)
	{
		// The app was opened from this notification, so the state is given as inactive, and the
		// table is pushed as a launch argument, not dispatched.
		IPhoneLocalNotificationEvent(*options.localNotification, NotificationEvent::kInactive).Push(L);
		pushed = 1;
	}
	if (options.remoteNotification)
	{
		IPhoneRemoteNotificationEvent(*options.remoteNotification, NotificationEvent::kInactive).Push(L);
		pushed = 1;
	}
	return pushed;
}

void OrvaneNotificationsDelegate::didReceiveLocalNotification(const Kit::LocalNotification& notification, Kit::ApplicationState state)
{
	if (fL != nullptr)
	{
		// Any state other than inactive or background is reported as active.
		const NotificationEvent::ApplicationState now = state == Kit::ApplicationState::inactive
			? NotificationEvent::kInactive
			: (state == Kit::ApplicationState::background ? NotificationEvent::kBackground : NotificationEvent::kActive);
		IPhoneLocalNotificationEvent(notification, now).Dispatch(fL);
	}
}

void OrvaneNotificationsDelegate::didReceiveRemoteNotification(const std::string& payload)
{
	if (fL != nullptr)
	{
		IPhoneRemoteNotificationEvent(payload, NotificationEvent::kActive).Dispatch(fL);
	}
}

void OrvaneNotificationsDelegate::didReceiveRemoteNotification(
	const std::string& payload, const std::function<void(int result)>& completion)
{
	didReceiveRemoteNotification(payload);
	// The completion is called even when there was no Lua state to dispatch to.
	completion(0);
}

void OrvaneNotificationsDelegate::didRegisterForRemoteNotifications(const std::vector<unsigned char>& token)
{
	OrvaneNotificationsV2Helper& helper = OrvaneNotificationsV2Helper::shared();
	// The token is stored before the state is checked, so getDeviceToken can return it later even
	// if no event could be sent now.
	helper.APNsToken = IPhoneRemoteNotificationRegistrationEvent::TokenText(token);
	if (!helper.useFCM && fL != nullptr)
	{
		// The event keeps only a pointer to the stored token, which is enough because it is
		// dispatched and destroyed within this statement.
		IPhoneRemoteNotificationRegistrationEvent(&*helper.APNsToken, nullptr).Dispatch(fL);
	}
}

void OrvaneNotificationsDelegate::didFailToRegisterForRemoteNotifications(const std::string& error)
{
	OrvaneLog("OrvaneNotificationsDelegate: didFailToRegisterForRemoteNotificationsWithError: %s", error.c_str());
	if (fL != nullptr)
	{
		IPhoneRemoteNotificationRegistrationEvent(nullptr, &error).Dispatch(fL);
	}
}

} // namespace Orvane

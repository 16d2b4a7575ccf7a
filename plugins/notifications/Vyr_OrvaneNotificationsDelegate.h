// Orvane::OrvaneNotificationsDelegate: the notifications plug-in's application delegate. It
// turns what reaches the app (local and remote notifications, the push registration's outcome)
// into "notification" events on the runtime's Lua state, and hands the notification the game
// was opened with to the launch arguments. One lives for the process, in the delegate chain.
// Orvane::OrvaneNotificationsV2Helper: the process's token store.
#pragma once

#include "AppDelegateChain.h"

#include <optional>
#include <string>

namespace Orvane
{

class OrvaneNotificationsV2Helper
{
public:
	static OrvaneNotificationsV2Helper& shared();

	std::optional<std::string> APNsToken;
	bool useFCM = false;
};

class OrvaneNotificationsDelegate : public Kit::AppDelegate
{
public:
	static OrvaneNotificationsDelegate& shared();

	void didLoadMain(lua_State* L) override;
	void willDestroy() override;
	int execute(lua_State* L, const std::string& command, const Kit::LaunchOptions& options) override;
	void didReceiveLocalNotification(const Kit::LocalNotification& notification, Kit::ApplicationState state) override;
	void didReceiveRemoteNotification(const std::string& payload) override;
	void didReceiveRemoteNotification(const std::string& payload, const std::function<void(int result)>& completion) override;
	void didRegisterForRemoteNotifications(const std::vector<unsigned char>& token) override;
	void didFailToRegisterForRemoteNotifications(const std::string& error) override;

	// The state events go to: kept from didLoadMain (or the module's opening, for a host
	// without the chain), forgotten when the runtime goes.
	lua_State* L() const { return fL; }
	void SetState(lua_State* L) { fL = L; }

private:
	lua_State* fL = nullptr;
};

} // namespace Orvane

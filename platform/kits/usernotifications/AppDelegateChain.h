// The application delegates of this host: objects a plug-in registers at start-up, which the
// host calls around the main chunk (and for its launch arguments) and to which the
// notification centre forwards what reaches the app: local and remote notifications and the
// outcome of the registration for remote ones. Calls come on the main thread, in the order the
// delegates were added.
#pragma once

#include "LocalNotification.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace Kit {

// What the app was started with: the notification the user opened, if any.
struct LaunchOptions {
    std::optional<LocalNotification> localNotification;
    // The remote notification's payload as JSON text.
    std::optional<std::string> remoteNotification;
};

// The application's state as something reaches it: a notification the user clicks opens the
// app, which is then inactive until it is active again.
enum class ApplicationState { active,
    inactive,
    background };

class AppDelegate {
public:
    virtual void willLoadMain(lua_State*) { }
    virtual void didLoadMain(lua_State*) { }
    // The runtime and its Lua state are about to go.
    virtual void willDestroy() { }
    // "pushLaunchArgKey" (push a string key, answer a positive count) and "pushLaunchArgValue"
    // (push the value for the launch options); any other answer is 0.
    virtual int execute(lua_State*, const std::string& command, const LaunchOptions& options) { return 0; }
    virtual void didReceiveLocalNotification(const LocalNotification&, ApplicationState) { }
    virtual void didReceiveRemoteNotification(const std::string& payload) { }
    // The fetch variant: the completion must be called with the fetch result.
    virtual void didReceiveRemoteNotification(const std::string& payload, const std::function<void(int result)>& completion)
    {
        didReceiveRemoteNotification(payload);
        completion(0);
    }
    virtual void didRegisterForRemoteNotifications(const std::vector<unsigned char>& token) { }
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) { }
    virtual ~AppDelegate() = default;
};

class AppDelegateChain {
public:
    static AppDelegateChain& shared();

    void add(AppDelegate* delegate);
    void remove(AppDelegate* delegate);
    void forEach(const std::function<void(AppDelegate&)>& call) const;

private:
    std::vector<AppDelegate*> delegates_;
};

} // namespace Kit

// The user notifications of this host: the schedule of local notifications (a file under the
// app's data, so it survives restarts), delivered to the application delegates at their time
// while the game runs and shown on the desktop; the user's authorisation (settable, answered
// off the main thread); and the push driver's side: the device token or a registration error,
// and remote payloads, which tests and developers hand in. Everything reaches the delegates
// from poll, on the main thread. A notification shown on the desktop and clicked there brings
// the game forward and reaches the delegates as the one that opened the app.
#pragma once

#include "AppDelegateChain.h"
#include "DesktopNotifier.h"
#include "NotificationSchedule.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kit {

class UserNotificationCenter {
public:
    enum AuthorizationStatus { notDetermined = 0,
        denied = 1,
        authorized = 2 };

    static UserNotificationCenter& shared();

    // The folder of the schedule (created when needed); notifications that fell due while the
    // game was not running are taken out: the latest is the one the user opened the game with.
    void open(const std::string& folder);
    bool isOpen() const;
    std::string scheduleError() const;

    std::uint64_t schedule(LocalNotification notification);
    void cancel(std::uint64_t identifier);
    void cancelAll();
    std::vector<LocalNotification> pending() const;
    int badge() const;
    void setBadge(int badge);

    // Delivers what is due at `now` (seconds since 1970), the registration's answer and the
    // driver's payloads to the delegates. Main thread.
    void poll(double now);

    // Authorisation. Answers come on another thread.
    void setAuthorizationAnswer(bool grant);
    void setAuthorizationStatus(int status);
    void requestAuthorization(unsigned options, std::function<void(bool granted)> completion);
    void getAuthorizationStatus(std::function<void(int status)> completion);
    // Tests: hold the status answers back until released (a centre that does not answer).
    void holdStatusAnswers(bool hold);

    // Remote notifications: registration is answered at the next poll.
    void registerForRemoteNotifications();
    // The push driver: the token the next registrations get, or an error instead.
    void setDeviceToken(std::vector<unsigned char> token);
    void setRegistrationError(std::string error);
    void deliverRemote(std::string payload);

    // What the host started the app with (set before the main chunk, taken once).
    void setLaunchOptions(LaunchOptions options);
    LaunchOptions takeLaunchOptions();

    DesktopNotifier& desktop() { return *desktop_; }
    // What brings the game's window forward when a desktop notification is clicked; main thread.
    void setForeground(std::function<void()> foreground);

private:
    UserNotificationCenter();

    mutable std::mutex mutex_;
    std::unique_ptr<NotificationSchedule> schedule_;
    int badge_ = 0;
    int status_ = notDetermined;
    bool grant_ = true;
    bool holdStatus_ = false;
    std::vector<std::function<void()>> heldAnswers_;
    int registrations_ = 0;
    std::vector<unsigned char> token_;
    std::optional<std::string> registrationError_;
    std::vector<std::string> remote_;
    LaunchOptions launch_;
    // Shown on the desktop and not yet clicked, by identifier (a bounded number of them).
    std::map<std::uint64_t, LocalNotification> onDesktop_;
    std::vector<std::uint64_t> clicked_;
    std::function<void()> foreground_;
    std::unique_ptr<DesktopNotifier> desktop_;
};

} // namespace Kit

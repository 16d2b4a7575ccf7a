// One mutex guards the centre's state; delegates, completions and the desktop are called
// outside it, so that a delegate may schedule or cancel from its callback.
#include "UserNotificationCenter.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace Kit {

namespace {

// Answers on a thread of its own, as the platform's centre does.
void answerOffMainThread(std::function<void()> answer)
{
    // The thread is detached, so nothing waits for the answer; it has to own everything it uses,
    // which is why completions are moved into it.
    std::thread(std::move(answer)).detach();
}

std::vector<unsigned char> newDeviceToken()
{
    std::random_device random;
    std::vector<unsigned char> token(32);
    for (unsigned char& byte : token) {
        // Only the low eight bits of each random number are kept.
        byte = static_cast<unsigned char>(random());
    }
    return token;
}

// Notifications shown on the desktop that can still be clicked; the service forgets old ones too.
constexpr std::size_t maxOnDesktop = 256;

} // namespace

UserNotificationCenter& UserNotificationCenter::shared()
{
    static UserNotificationCenter center;
    return center;
}

UserNotificationCenter::UserNotificationCenter()
    : token_(newDeviceToken())
    , desktop_(std::make_unique<DesktopNotifier>("Orvane"))
{
    // Runs on the notifier's thread, so it only notes the identifier; poll does the rest on its
    // own thread. desktop_ is the last member and so is destroyed first, joining that thread while
    // mutex_ and clicked_ still exist.
    desktop_->setOpened([this](std::uint64_t identifier) {
        std::lock_guard<std::mutex> lock(mutex_);
        clicked_.push_back(identifier);
    });
}

void UserNotificationCenter::setForeground(std::function<void()> foreground)
{
    std::lock_guard<std::mutex> lock(mutex_);
    foreground_ = std::move(foreground);
}

void UserNotificationCenter::open(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    schedule_ = std::make_unique<NotificationSchedule>((std::filesystem::path(folder) / "schedule.json").string());
    const std::vector<LocalNotification> missed = schedule_->takeDue(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    // The missed ones come earliest first, so back is the latest: of those due at 10, 20 and 30,
    // the one of 30 becomes the launch notification and the others are dropped. Launch options
    // that already name a notification are left alone.
    if (!missed.empty() && !launch_.localNotification && !launch_.remoteNotification) {
        launch_.localNotification = missed.back();
    }
}

bool UserNotificationCenter::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return schedule_ != nullptr;
}

// Empty also before open has been called; isOpen tells the two apart.
std::string UserNotificationCenter::scheduleError() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return schedule_ ? schedule_->error() : std::string();
}

// Returns 0 both when the schedule is not open and when it could not be written.
std::uint64_t UserNotificationCenter::schedule(LocalNotification notification)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return schedule_ ? schedule_->add(std::move(notification)) : 0;
}

// Affects only what is still pending. A notification already shown on the desktop stays in
// onDesktop_ and can still be clicked.
void UserNotificationCenter::cancel(std::uint64_t identifier)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (schedule_) {
        schedule_->remove(identifier);
    }
}

void UserNotificationCenter::cancelAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (schedule_) {
        schedule_->removeAll();
    }
}

std::vector<LocalNotification> UserNotificationCenter::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return schedule_ ? schedule_->pending() : std::vector<LocalNotification> {};
}

int UserNotificationCenter::badge() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return badge_;
}

void UserNotificationCenter::setBadge(int badge)
{
    std::lock_guard<std::mutex> lock(mutex_);
    badge_ = badge;
}

// Takes everything waiting under the mutex, then calls out without it: first the due
// notifications, then the clicked ones, the registration answers and the remote payloads. Whatever
// a delegate schedules or registers from its callback is therefore handled by a later poll.
void UserNotificationCenter::poll(double now)
{
    std::vector<LocalNotification> due;
    std::vector<std::string> remote;
    int registrations = 0;
    std::vector<unsigned char> token;
    std::optional<std::string> registrationError;
    std::vector<LocalNotification> opened;
    std::function<void()> foreground;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (schedule_) {
            due = schedule_->takeDue(now);
        }
        for (std::uint64_t identifier : clicked_) {
            // An identifier no longer in the map, because it was already opened or pushed out by
            // newer ones, is ignored.
            const auto found = onDesktop_.find(identifier);
            if (found != onDesktop_.end()) {
                opened.push_back(std::move(found->second));
                onDesktop_.erase(found);
            }
        }
        clicked_.clear();
        // Stored before show is called below, so that a click finds its notification however soon
        // it comes.
        for (const LocalNotification& notification : due) {
            onDesktop_[notification.identifier] = notification;
        }
        // The map is ordered by identifier, and identifiers grow, so the ones scheduled first go
        // first: 258 entries lose the two lowest.
        while (onDesktop_.size() > maxOnDesktop) {
            onDesktop_.erase(onDesktop_.begin());
        }
        foreground = foreground_;
        remote.swap(remote_);
        registrations = registrations_;
        registrations_ = 0;
        token = token_;
        // Copied, not taken: the error answers later registrations too, until a new token clears
        // it.
        registrationError = registrationError_;
    }
    AppDelegateChain& chain = AppDelegateChain::shared();
    for (const LocalNotification& notification : due) {
        // A summary is always given where there is any text: with an empty title and the body
        // "Energy full", the summary is "Energy full" and the body is empty. The identifier goes
        // along as the tag that a click brings back.
        desktop_->show(notification.title.empty() ? notification.body : notification.title,
            notification.title.empty() ? std::string() : notification.body, notification.identifier);
        chain.forEach([&](AppDelegate& delegate) { delegate.didReceiveLocalNotification(notification, ApplicationState::active); });
    }
    // Once per poll, however many were clicked, and before the delegates hear of them.
    if (!opened.empty() && foreground) {
        foreground();
    }
    for (const LocalNotification& notification : opened) {
        // The inactive state is what sets an opened notification apart from one that arrived while
        // the game was running, which is delivered as active.
        chain.forEach([&](AppDelegate& delegate) { delegate.didReceiveLocalNotification(notification, ApplicationState::inactive); });
    }
    // One answer for each request: three registrations since the last poll give three calls, all
    // with the same token or error.
    for (; registrations > 0; --registrations) {
        if (registrationError) {
            chain.forEach([&](AppDelegate& delegate) { delegate.didFailToRegisterForRemoteNotifications(*registrationError); });
        } else {
            chain.forEach([&](AppDelegate& delegate) { delegate.didRegisterForRemoteNotifications(token); });
        }
    }
    for (const std::string& payload : remote) {
        chain.forEach([&](AppDelegate& delegate) { delegate.didReceiveRemoteNotification(payload, [](int) {}); });
    }
}

// Only kept for a later request; it does not change a status that is already decided.
void UserNotificationCenter::setAuthorizationAnswer(bool grant)
{
    std::lock_guard<std::mutex> lock(mutex_);
    grant_ = grant;
}

void UserNotificationCenter::setAuthorizationStatus(int status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

// The first request settles the status, later ones repeat it: refused once, a request stays
// refused even after setAuthorizationAnswer(true), until setAuthorizationStatus changes it. The
// status is settled before this returns; only the answer comes later.
void UserNotificationCenter::requestAuthorization(unsigned, std::function<void(bool granted)> completion)
{
    bool granted = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_ == notDetermined) {
            status_ = grant_ ? authorized : denied;
        }
        granted = status_ == authorized;
    }
    answerOffMainThread([completion = std::move(completion), granted] { completion(granted); });
}

void UserNotificationCenter::getAuthorizationStatus(std::function<void(int status)> completion)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Reads the status when it runs, not when it was asked for, so an answer held back reports the
    // status at its release. It locks mutex_ itself and so must never be run while that is held,
    // as it is here.
    auto answer = [this, completion = std::move(completion)] {
        int status = notDetermined;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            status = status_;
        }
        completion(status);
    };
    if (holdStatus_) {
        heldAnswers_.push_back(std::move(answer));
    } else {
        answerOffMainThread(std::move(answer));
    }
}

// Letting go hands each held answer to a thread of its own, so they may arrive in any order. They
// are swapped out under the mutex and started after it.
void UserNotificationCenter::holdStatusAnswers(bool hold)
{
    std::vector<std::function<void()>> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holdStatus_ = hold;
        if (!hold) {
            released.swap(heldAnswers_);
        }
    }
    for (auto& answer : released) {
        answerOffMainThread(std::move(answer));
    }
}

void UserNotificationCenter::registerForRemoteNotifications()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++registrations_;
}

// Also ends a registration error set earlier.
void UserNotificationCenter::setDeviceToken(std::vector<unsigned char> token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    token_ = std::move(token);
    registrationError_.reset();
}

// Goes before the token for as long as it is set.
void UserNotificationCenter::setRegistrationError(std::string error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    registrationError_ = std::move(error);
}

void UserNotificationCenter::deliverRemote(std::string payload)
{
    std::lock_guard<std::mutex> lock(mutex_);
    remote_.push_back(std::move(payload));
}

// Replaces the options whole, along with a missed notification that open may have put there.
void UserNotificationCenter::setLaunchOptions(LaunchOptions options)
{
    std::lock_guard<std::mutex> lock(mutex_);
    launch_ = std::move(options);
}

LaunchOptions UserNotificationCenter::takeLaunchOptions()
{
    std::lock_guard<std::mutex> lock(mutex_);
    LaunchOptions options = std::move(launch_);
    // A moved-from value need not be empty, so it is reset; a second call then gets default
    // options.
    launch_ = {};
    return options;
}

} // namespace Kit

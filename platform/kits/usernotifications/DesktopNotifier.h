// Shows notifications on the desktop through the freedesktop notification service on the
// session bus, when the bus and the service are there. The calls go out on a thread of the
// notifier's own, so a slow or missing bus never holds up the game; each is recorded with
// whether the service took it. Where the service offers actions, a notification shown with a
// tag can be clicked: the notifier hears the service's signal and tells who opened it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kit {

class DesktopNotifier {
public:
    struct Call {
        std::string summary;
        std::string body;
        // What the caller knows the notification by; 0 when it cannot be opened.
        std::uint64_t tag = 0;
        // The service answered with a notification id.
        bool delivered = false;
        // The service offered a click on it (its "actions" capability).
        bool clickable = false;
        // Why it did not (no bus, no service, an error of the service).
        std::string error;
    };

    explicit DesktopNotifier(std::string appName);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void show(std::string summary, std::string body, std::uint64_t tag = 0);
    // Runs on the notifier's thread with the tag of a notification the user clicked.
    void setOpened(std::function<void(std::uint64_t tag)> opened);
    // Blocks until every call shown so far has been made.
    void flush();
    std::vector<Call> calls() const;

private:
    struct Bus;

    void run();
    // On the notifier's thread: one call on the session bus named by DBUS_SESSION_BUS_ADDRESS.
    Call notify(Call call);
    // On the notifier's thread: the service's signals for at most timeoutMs.
    void listen(int timeoutMs);

    std::string appName_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Call> queue_;
    std::vector<Call> calls_;
    std::function<void(std::uint64_t)> opened_;
    bool busy_ = false;
    bool stop_ = false;
    // Touched only on the notifier's thread.
    std::unique_ptr<Bus> bus_;
    // The clickable notifications shown on the bus: the service's id to the tag.
    std::map<std::uint32_t, std::uint64_t> shown_;
    std::thread worker_;
};

} // namespace Kit

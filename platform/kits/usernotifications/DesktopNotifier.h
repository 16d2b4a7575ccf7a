// Shows notifications on the desktop through the freedesktop notification service on the
// session bus, when the bus and the service are there. The calls go out on a thread of the
// notifier's own, so a slow or missing bus never holds up the game; each is recorded with
// whether the service took it.
#pragma once

#include <condition_variable>
#include <deque>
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
        // The service answered with a notification id.
        bool delivered = false;
        // Why it did not (no bus, no service, an error of the service).
        std::string error;
    };

    explicit DesktopNotifier(std::string appName);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void show(std::string summary, std::string body);
    // Blocks until every call shown so far has been made.
    void flush();
    std::vector<Call> calls() const;

    // One call on the session bus named by DBUS_SESSION_BUS_ADDRESS, waiting for the answer.
    static Call notify(const std::string& appName, const std::string& summary, const std::string& body);

private:
    void run();

    std::string appName_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Call> queue_;
    std::vector<Call> calls_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace Kit

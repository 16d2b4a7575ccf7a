// The app's main queue: work posted from any thread runs when the host (each frame) or a test drains it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Kit {

class RepeatingTimer;

class MainQueue {
public:
    MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    static MainQueue& shared();

    void post(std::function<void()> job);
    // Runs the jobs queued so far (not those they post) and fires the timers that are due.
    // Returns the number of jobs and timer firings run.
    std::size_t drain();

private:
    friend class RepeatingTimer;
    struct TimerEntry;

    void addTimer(const std::shared_ptr<TimerEntry>& timer);

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::weak_ptr<TimerEntry>> timers_;
};

} // namespace Kit

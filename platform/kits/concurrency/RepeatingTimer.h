// A repeating timer on the main queue: it fires while the queue is drained, by the time of its clock.
#pragma once

#include "Clock.h"
#include "MainQueue.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Kit {

struct MainQueue::TimerEntry {
    std::shared_ptr<Clock> clock;
    Duration interval;
    std::function<void()> fire;
    TimePoint nextFire;
    std::atomic<bool> cancelled { false };
};

class RepeatingTimer {
public:
    // The first firing comes one interval after creation; missed firings are not caught up.
    RepeatingTimer(MainQueue& queue, std::shared_ptr<Clock> clock, Duration interval, std::function<void()> fire);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Stops later firings; a firing already running goes to its end.
    void cancel();

private:
    std::shared_ptr<MainQueue::TimerEntry> entry_;
};

} // namespace Kit

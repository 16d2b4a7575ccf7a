/*
 * Implements the wall clock, the hand-moved clock and the wakeup that ends a sleep early. A wakeup
 * counts its notifications, and a sleeper compares that count with the one it took earlier. In the
 * manual clock one mutex and one condition serve both the sleepers and the tests that wait for
 * them.
 */
#include "Clock.h"

#include <thread>

namespace Kit {

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

TimePoint SystemClock::now() const
{
    return std::chrono::system_clock::now();
}

void SystemClock::sleepFor(Duration duration)
{
    std::this_thread::sleep_for(duration);
}

void SystemClock::sleepFor(Duration duration, Wakeup& wakeup, std::uint64_t seen)
{
    std::unique_lock lock(wakeup.mutex_);
    // The condition is tested before blocking, so with seen at 4 and the generation already at 5
    // the call returns at once.
    wakeup.changed_.wait_for(lock, duration, [&] { return wakeup.generation_ != seen; });
}

std::uint64_t Wakeup::generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

void Wakeup::notify()
{
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    changed_.notify_all();
}

ManualClock::ManualClock(TimePoint start)
    : now_(start)
{
}

TimePoint ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::sleepFor(Duration duration)
{
    std::unique_lock lock(mutex_);
    const TimePoint deadline = now_ + duration;
    ++sleepers_;
    // Wakes waitForSleepers. The deadline is already fixed under this lock, so a test that sees
    // the sleeper can advance the time without the sleeper missing it.
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ >= deadline; });
    --sleepers_;
    changed_.notify_all();
}

void ManualClock::sleepFor(Duration duration, Wakeup& wakeup, std::uint64_t seen)
{
    std::unique_lock lock(mutex_);
    const TimePoint deadline = now_ + duration;
    ++sleepers_;
    changed_.notify_all();
    // The hand-moved time and the wakeup have locks of their own, so the wakeup is looked at often.
    while (now_ < deadline && wakeup.generation() == seen) {
        changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    --sleepers_;
    changed_.notify_all();
}

void ManualClock::advance(Duration by)
{
    std::lock_guard lock(mutex_);
    now_ += by;
    changed_.notify_all();
}

int ManualClock::sleepers() const
{
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool ManualClock::waitForSleepers(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sleepers_ >= count; });
}

} // namespace Kit

// Time as the concurrency kit sees it: a clock that tests can replace with one they move by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Kit {

using TimePoint = std::chrono::system_clock::time_point;
using Duration = std::chrono::system_clock::duration;

// Wakes the sleepers that wait on it before their time, when what they wait for has changed.
class Wakeup {
public:
    // Take the generation before looking at what is awaited, and sleep with it.
    std::uint64_t generation() const;
    void notify();

private:
    friend class SystemClock;
    friend class ManualClock;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t generation_ = 0;
};

// The time source of timers, waits and time-outs.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Blocks the calling thread until the clock has moved on by `duration`.
    virtual void sleepFor(Duration duration) = 0;
    // The same, ending early once `wakeup` has been notified after it was at `seen`.
    virtual void sleepFor(Duration duration, Wakeup& wakeup, std::uint64_t seen) = 0;

    // The process-wide wall clock.
    static std::shared_ptr<Clock> system();
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(Duration duration) override;
    void sleepFor(Duration duration, Wakeup& wakeup, std::uint64_t seen) override;
};

// A clock that stands still until a test advances it; sleepers wake when their deadline is reached.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = std::chrono::system_clock::now());

    TimePoint now() const override;
    void sleepFor(Duration duration) override;
    void sleepFor(Duration duration, Wakeup& wakeup, std::uint64_t seen) override;

    void advance(Duration by);
    // The number of threads blocked in sleepFor right now.
    int sleepers() const;
    // Waits in real time until at least `count` threads sleep; false when `timeout` passes first.
    bool waitForSleepers(int count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    TimePoint now_;
    int sleepers_ = 0;
};

} // namespace Kit

/*
 * Collects jobs and timers under a lock and runs them on the thread that calls drain, jobs first.
 * They run without the lock, so they may post jobs or create timers themselves.
 */
#include "MainQueue.h"

#include "RepeatingTimer.h"

namespace Kit {

MainQueue& MainQueue::shared()
{
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

void MainQueue::addTimer(const std::shared_ptr<TimerEntry>& timer)
{
    std::lock_guard lock(mutex_);
    timers_.push_back(timer);
}

std::size_t MainQueue::drain()
{
    std::deque<std::function<void()>> jobs;
    std::vector<std::shared_ptr<TimerEntry>> timers;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
        std::erase_if(timers_, [](const auto& weak) {
            const auto timer = weak.lock();
            return !timer || timer->cancelled;
        });
        for (const auto& weak : timers_) {
            // The strong reference keeps the entry alive for this pass even if a job destroys its
            // timer.
            timers.push_back(weak.lock());
        }
    }
    std::size_t ran = 0;
    for (auto& job : jobs) {
        job();
        ++ran;
    }
    for (const auto& timer : timers) {
        // Tested again because a job or an earlier timer may have cancelled it since the snapshot.
        if (!timer || timer->cancelled) {
            continue;
        }
        const TimePoint now = timer->clock->now();
        if (now >= timer->nextFire) {
            // Counted from now: with an interval of 10, a timer due at 10 but drained at 35 fires
            // once and is next due at 45.
            timer->nextFire = now + timer->interval;
            timer->fire();
            ++ran;
        }
    }
    return ran;
}

RepeatingTimer::RepeatingTimer(MainQueue& queue, std::shared_ptr<Clock> clock, Duration interval,
    std::function<void()> fire)
    : entry_(std::make_shared<MainQueue::TimerEntry>())
{
    entry_->nextFire = clock->now() + interval;
    entry_->clock = std::move(clock);
    entry_->interval = interval;
    entry_->fire = std::move(fire);
    queue.addTimer(entry_);
}

RepeatingTimer::~RepeatingTimer()
{
    cancel();
}

void RepeatingTimer::cancel()
{
    entry_->cancelled = true;
}

} // namespace Kit

/*
 * Runs jobs through runners posted to the pool: adding a job starts a runner while fewer than the
 * maximum exist, and each runner empties the shared deque. The mutex is not held while a job runs.
 */
#include "JobQueue.h"

namespace Kit {

JobQueue::JobQueue(std::shared_ptr<TaskPool> pool, int maximumRunning)
    : pool_(std::move(pool))
    , maximumRunning_(maximumRunning < 1 ? 1 : maximumRunning)
{
}

JobQueue::~JobQueue()
{
    wait();
}

void JobQueue::add(std::function<void()> job)
{
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
        if (running_ < maximumRunning_) {
            ++running_;
            start = true;
        }
    }
    if (start) {
        pool_->post([this] { drain(); });
    }
}

void JobQueue::wait()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return running_ == 0; });
}

// Each runner takes jobs until none waits; a job's failure is its own.
void JobQueue::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                // The empty check and this decrement share one lock, so a job added afterwards
                // sees the lower count and starts a runner.
                --running_;
                idle_.notify_all();
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    }
}

} // namespace Kit

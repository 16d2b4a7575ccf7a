// Jobs run on a task pool a few at a time, in the order they were added. Adding never waits, so a
// producer (a transfer, a paged listing) goes on while the jobs catch up.
#pragma once

#include "TaskPool.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Kit {

class JobQueue {
public:
    JobQueue(std::shared_ptr<TaskPool> pool, int maximumRunning);
    // Waits for the jobs added so far.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void add(std::function<void()> job);
    void wait();

private:
    void drain();

    const std::shared_ptr<TaskPool> pool_;
    const int maximumRunning_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> waiting_;
    int running_ = 0;
};

} // namespace Kit

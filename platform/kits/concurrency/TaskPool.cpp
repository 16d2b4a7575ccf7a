/*
 * Runs posted jobs on worker threads that share one State, guarded by its mutex. post queues a job
 * and may start a worker; work takes jobs from the front until the destructor sets stopping and
 * the queue is empty. A worker counts as idle from its creation until it takes a job, and waitIdle
 * relies on that count. An inline pool has no workers and runs the job inside post.
 */
#include "TaskPool.h"

namespace Kit {

namespace {
constexpr std::size_t maximumWorkers = 256;
}

TaskPool::TaskPool(std::size_t workers)
{
    std::lock_guard lock(state_->mutex);
    for (std::size_t i = 0; i < workers; ++i) {
        addWorkerLocked();
    }
}

TaskPool::TaskPool(InlineTag)
    : inline_(true)
{
}

std::shared_ptr<TaskPool> TaskPool::makeInline()
{
    return std::shared_ptr<TaskPool>(new TaskPool(InlineTag {}));
}

const std::shared_ptr<TaskPool>& TaskPool::shared()
{
    // Never destroyed: a task still blocked at exit must not hold up the process.
    static const auto* pool = new std::shared_ptr<TaskPool>(std::make_shared<TaskPool>());
    return *pool;
}

TaskPool::~TaskPool()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        workers.swap(state_->workers);
    }
    state_->wake.notify_all();
    for (auto& worker : workers) {
        // The last owner let go of the pool inside a task: a thread cannot join itself, and its
        // own hold on State lets it run on.
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }
}

void TaskPool::post(std::function<void()> job)
{
    if (inline_) {
        job();
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
        // A woken worker stays idle until it takes its job, so the two counts are compared: with
        // one idle and two jobs queued, a worker is added.
        if (state_->idle < state_->jobs.size() && state_->workers.size() < maximumWorkers) {
            addWorkerLocked();
        }
    }
    state_->wake.notify_one();
}

bool TaskPool::waitIdle(std::chrono::steady_clock::duration limit)
{
    if (inline_) {
        return true;
    }
    std::unique_lock lock(state_->mutex);
    return state_->idled.wait_for(lock, limit, [&] { return state_->jobs.empty() && state_->idle == state_->workers.size(); });
}

void TaskPool::addWorkerLocked()
{
    ++state_->idle;
    state_->workers.emplace_back([state = state_] { work(state); });
}

void TaskPool::work(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        if (state->jobs.empty()) {
            return;
        }
        --state->idle;
        auto job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        job();
        // Frees what the job captured while the lock is released. That may be the last hold on the
        // pool, whose destructor takes this mutex.
        job = nullptr;
        lock.lock();
        ++state->idle;
        if (state->jobs.empty() && state->idle == state->workers.size()) {
            state->idled.notify_all();
        }
    }
}

} // namespace Kit

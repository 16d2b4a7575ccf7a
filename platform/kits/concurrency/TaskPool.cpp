#include "TaskPool.h"

namespace Kit {

namespace {
constexpr std::size_t maximumWorkers = 256;
}

TaskPool::TaskPool(std::size_t workers)
{
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < workers; ++i) {
        addWorkerLocked();
    }
}

TaskPool::TaskPool(InlineTag) : inline_(true) {}

std::shared_ptr<TaskPool> TaskPool::makeInline()
{
    return std::shared_ptr<TaskPool>(new TaskPool(InlineTag{}));
}

const std::shared_ptr<TaskPool>& TaskPool::shared()
{
    // Never destroyed: a task still blocked at exit must not hold up the process.
    static const auto* pool = new std::shared_ptr<TaskPool>(std::make_shared<TaskPool>());
    return *pool;
}

TaskPool::~TaskPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

void TaskPool::post(std::function<void()> job)
{
    if (inline_) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ < jobs_.size() && workers_.size() < maximumWorkers) {
            addWorkerLocked();
        }
    }
    wake_.notify_one();
}

void TaskPool::addWorkerLocked()
{
    ++idle_;
    workers_.emplace_back([this] { work(); });
}

void TaskPool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        --idle_;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
        ++idle_;
    }
}

}  // namespace Kit

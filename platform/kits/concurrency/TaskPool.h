// A small pool of worker threads for tasks; in inline mode a task runs at once on the spawning thread.
#pragma once

#include "Task.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace Kit {

class TaskPool {
public:
    // Tasks may block (waits, fetches), so the pool adds a worker whenever none is idle.
    explicit TaskPool(std::size_t workers = 4);
    static std::shared_ptr<TaskPool> makeInline();
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    static const std::shared_ptr<TaskPool>& shared();

    bool isInline() const { return inline_; }
    void post(std::function<void()> job);
    // Waits until no task is queued or running, for at most `limit`; true when the pool went idle. An app
    // calls it before it exits, so that no task still runs while the process tears its libraries down.
    bool waitIdle(std::chrono::steady_clock::duration limit);

    template <class F>
    auto spawn(F&& body) -> Task<std::invoke_result_t<F>>
    {
        using Result = std::invoke_result_t<F>;
        auto work = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(body));
        Task<Result> task(work->get_future().share());
        post([work] { (*work)(); });
        return task;
    }

private:
    struct InlineTag { };
    // Shared with the workers, so the last owner of the pool may let go of it inside a task.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idled;
        std::deque<std::function<void()>> jobs;
        std::vector<std::thread> workers;
        std::size_t idle = 0;
        bool stopping = false;
    };

    explicit TaskPool(InlineTag);
    void addWorkerLocked();
    static void work(const std::shared_ptr<State>& state);

    const bool inline_ = false;
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Kit

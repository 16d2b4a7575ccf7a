// A task's result that can be awaited: the value, or the error the task threw.
#pragma once

#include <chrono>
#include <future>

namespace Kit {

template <class T>
class Task {
public:
    Task() = default;
    explicit Task(std::shared_future<T> future)
        : future_(std::move(future))
    {
    }

    // Waits for the task and gives its value, or throws its error.
    decltype(auto) get() const { return future_.get(); }
    void wait() const { future_.wait(); }
    bool waitFor(std::chrono::milliseconds timeout) const
    {
        return future_.wait_for(timeout) == std::future_status::ready;
    }
    bool isReady() const { return waitFor(std::chrono::milliseconds(0)); }
    bool isValid() const { return future_.valid(); }

private:
    std::shared_future<T> future_;
};

} // namespace Kit

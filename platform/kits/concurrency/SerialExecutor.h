// An actor's executor: the calls given to it run one at a time, each to its end, on the caller's thread.
#pragma once

#include <mutex>
#include <utility>

namespace Kit {

class SerialExecutor {
public:
    template <class F>
    decltype(auto) run(F&& call)
    {
        std::lock_guard turn(turn_);
        return std::forward<F>(call)();
    }

private:
    std::mutex turn_;
};

} // namespace Kit

// An actor's executor: the calls given to it run one at a time on the caller's thread, each to its
// end or to an await (suspend), where other calls may run.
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

    // Called inside run: an await. The executor takes other calls while `wait` runs, and the caller
    // has its turn again before this returns.
    template <class F>
    decltype(auto) suspend(F&& wait)
    {
        turn_.unlock();
        struct Resume {
            std::mutex& turn;
            ~Resume() { turn.lock(); }
        } resume { turn_ };
        return std::forward<F>(wait)();
    }

private:
    std::mutex turn_;
};

} // namespace Kit

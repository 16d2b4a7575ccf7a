// A published value: setting it tells its observers on the main queue, once per batch of changes.
#pragma once

#include "MainQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Kit {

// Keeps a value behind a mutex and passes changes to observers through a job on the main queue.
// While that job is pending, the dirty flag stops further posts, so setting 1, 2 and 3 before a
// drain brings one call with 3. The posted job and the observations hold the shared state weakly
// and do nothing once the published value is gone. The queue is held by reference and must outlive
// every call that sets the value.
template <class T>
class Published {
public:
    using Observer = std::function<void(const T&)>;

    // Ends an observation when it goes away.
    class Observation {
    public:
        Observation() = default;
        Observation(std::function<void()> end)
            : end_(std::move(end))
        {
        }
        // A moved-from std::function is left in an unspecified state, so the source is emptied
        // explicitly; otherwise both objects might end the observation.
        Observation(Observation&& other) noexcept
            : end_(std::exchange(other.end_, {}))
        {
        }
        Observation& operator=(Observation&& other) noexcept
        {
            reset();
            end_ = std::exchange(other.end_, {});
            return *this;
        }
        ~Observation() { reset(); }
        void reset()
        {
            if (end_) {
                std::exchange(end_, {})();
            }
        }

    private:
        std::function<void()> end_;
    };

    explicit Published(MainQueue& queue, T initial = T {})
        : queue_(queue)
        , state_(std::make_shared<State>())
    {
        state_->value = std::move(initial);
    }

    T get() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

    void set(T value)
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->value = std::move(value);
            if (state_->dirty) {
                return;
            }
            state_->dirty = true;
        }
        queue_.post([weak = std::weak_ptr<State>(state_)] {
            if (const auto state = weak.lock()) {
                state->notify();
            }
        });
    }

    // The observer is not called with the current value here; its first call comes with the next
    // notification, which may stem from an earlier set.
    [[nodiscard]] Observation observe(Observer observer)
    {
        std::lock_guard lock(state_->mutex);
        const int key = state_->nextKey++;
        state_->observers.emplace(key, std::move(observer));
        return Observation([weak = std::weak_ptr<State>(state_), key] {
            if (const auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->observers.erase(key);
            }
        });
    }

private:
    struct State {
        std::mutex mutex;
        T value {};
        bool dirty = false;
        int nextKey = 0;
        std::map<int, Observer> observers;

        void notify()
        {
            T value;
            std::map<int, Observer> observers;
            {
                std::lock_guard lock(mutex);
                dirty = false;
                // Nobody listens: the value needs no copy.
                if (this->observers.empty()) {
                    return;
                }
                value = this->value;
                // Copied so that observers run without the lock and can get, set or observe in
                // turn.
                observers = this->observers;
            }
            for (auto& [key, observer] : observers) {
                observer(value);
            }
        }
    };

    MainQueue& queue_;
    std::shared_ptr<State> state_;
};

} // namespace Kit

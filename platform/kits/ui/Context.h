// What a view struct's body sees while it builds: its state, its models, the environment and the host's queue.
#pragma once

#include "Published.h"
#include "State.h"
#include "StateStore.h"

#include <memory>

namespace Kit {
class MainQueue;
}

namespace UI {

class Context {
public:
    Context(Slot& slot, const Environment& environment, std::weak_ptr<DirtySignal> signal, Kit::MainQueue& queue)
        : slot_(slot)
        , environment_(environment)
        , signal_(std::move(signal))
        , queue_(queue)
    {
    }

    // View-local state, kept by the view's identity; the initial value counts only the first time.
    template <class T>
    State<T> state(T initial)
    {
        auto& value = next(&TypeTag<T>::tag, [&] { return std::make_shared<T>(std::move(initial)); });
        return State<T>(std::static_pointer_cast<T>(value), signal_);
    }

    // A model made once per identity by `make` and kept until the view goes away.
    template <class T, class Make>
    std::shared_ptr<T> stateObject(Make make)
    {
        auto& value = next(&TypeTag<std::shared_ptr<T>>::tag, [&] { return std::shared_ptr<void>(make()); });
        return std::static_pointer_cast<T>(value);
    }

    // Rebuilds the host whenever the published value changes, for as long as this view is shown.
    template <class T>
    void observe(Kit::Published<T>& published)
    {
        for (const auto& [key, observation] : slot_.observations) {
            if (key == &published) {
                return;
            }
        }
        auto observation = std::make_shared<typename Kit::Published<T>::Observation>(published.observe([signal = signal_](const T&) {
            if (const auto s = signal.lock()) {
                s->mark();
            }
        }));
        slot_.observations.emplace_back(&published, std::move(observation));
    }

    const Environment& environment() const { return environment_; }
    void dismiss() const { environment_.presentationMode.dismiss(); }
    Kit::MainQueue& mainQueue() const { return queue_; }

private:
    template <class Make>
    std::shared_ptr<void>& next(const void* type, Make make)
    {
        const std::size_t index = used_++;
        if (index < slot_.values.size() && slot_.values[index].type == type) {
            return slot_.values[index].value;
        }
        if (index >= slot_.values.size()) {
            slot_.values.resize(index + 1);
        }
        slot_.values[index] = { type, make() };
        return slot_.values[index].value;
    }

    Slot& slot_;
    const Environment& environment_;
    std::weak_ptr<DirtySignal> signal_;
    Kit::MainQueue& queue_;
    std::size_t used_ = 0;
};

} // namespace UI

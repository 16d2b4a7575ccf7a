// View-local state: a value kept in the host's store under the view's identity, so it survives rebuilds.
#pragma once

#include "Binding.h"

#include <concepts>
#include <memory>
#include <utility>

namespace UI {

// Shared by a host and the state it hands out: a write marks the host dirty while the host lives.
struct DirtySignal {
    bool dirty = true;
    void mark() { dirty = true; }
};

template <class T>
class State {
public:
    State() = default;
    State(std::shared_ptr<T> box, std::weak_ptr<DirtySignal> signal)
        : box_(std::move(box))
        , signal_(std::move(signal))
    {
    }

    const T& get() const { return *box_; }
    const T& operator*() const { return *box_; }
    const T* operator->() const { return box_.get(); }

    void set(T value) const
    {
        if constexpr (std::equality_comparable<T>) {
            if (*box_ == value) {
                return;
            }
        }
        *box_ = std::move(value);
        if (const auto signal = signal_.lock()) {
            signal->mark();
        }
    }

    Binding<T> binding() const
    {
        return Binding<T>([box = box_] { return *box; }, [copy = *this](T v) { copy.set(std::move(v)); });
    }

private:
    std::shared_ptr<T> box_;
    std::weak_ptr<DirtySignal> signal_;
};

} // namespace UI

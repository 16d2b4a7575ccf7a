// A two-way reference to a value owned elsewhere: read and write through the owner's accessors.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace UI {

template <class T>
class Binding {
public:
    Binding() = default;
    Binding(std::function<T()> get, std::function<void(T)> set)
        : get_(std::move(get))
        , set_(std::move(set))
    {
    }

    // A binding to a value nobody owns: reads give it, writes are kept in the binding's own box.
    static Binding constant(T value)
    {
        auto box = std::make_shared<T>(std::move(value));
        return Binding([box] { return *box; }, [box](T v) { *box = std::move(v); });
    }

    T get() const { return get_ ? get_() : T {}; }
    void set(T value) const
    {
        if (set_) {
            set_(std::move(value));
        }
    }
    bool isBound() const { return static_cast<bool>(get_); }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
};

} // namespace UI

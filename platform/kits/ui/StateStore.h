// The host's store of per-identity data: view state, models, observations, kept change values, tasks and timers.
#pragma once

#include "View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Kit {
class RepeatingTimer;
}

namespace UI {

struct Slot {
    struct Value {
        const void* type = nullptr;
        std::shared_ptr<void> value;
    };
    std::vector<Value> values; // state and state objects, by the order the body asks for them
    std::vector<std::pair<const void*, std::shared_ptr<void>>> observations;
    std::vector<std::shared_ptr<void>> changeValues;
    std::vector<std::shared_ptr<TaskHandle>> tasks;
    std::vector<std::shared_ptr<Kit::RepeatingTimer>> timers;
    std::vector<std::size_t> visitedTabs;
    double scrollOffset = 0;
    // A lazy list's row as last built, for the width it was built at: a row left unbuilt by a later
    // pass keeps that size, so the rows under it stay where the player saw them.
    std::optional<std::pair<double, Size>> builtSize;
    unsigned seen = 0;
    unsigned deferredPass = 0; // the pass that left this view unbuilt, keeping what lies under it
    std::uint64_t parent = 0;
    bool appeared = false;
};

class StateStore {
public:
    Slot& slot(std::uint64_t identity) { return slots_[identity]; }
    Slot* find(std::uint64_t identity)
    {
        const auto it = slots_.find(identity);
        return it == slots_.end() ? nullptr : &it->second;
    }
    void erase(std::uint64_t identity) { slots_.erase(identity); }
    std::size_t size() const { return slots_.size(); }
    template <class F>
    void forEach(F f)
    {
        for (auto& [id, slot] : slots_) {
            f(id, slot);
        }
    }

private:
    std::unordered_map<std::uint64_t, Slot> slots_;
};

} // namespace UI

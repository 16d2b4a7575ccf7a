// The build pass: turns view descriptions into the resolved tree, giving every node its identity and environment.
#pragma once

#include "Context.h"
#include "Views.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kit {
class MainQueue;
}

namespace UI {

struct ActivePresentation {
    Presentation presentation;
    std::uint64_t identity = 0;
    Environment env;
};

// How often each explicit id (by its hash: a clash only changes a repeat's count) came up among one parent's children.
// An open-addressed table in one block: a grid of thousands of ids costs no allocation per id.
class IdCounts {
public:
    void reserve(std::size_t count) { wanted_ = count; }
    int& operator[](std::uint64_t key)
    {
        if (key == 0) {
            return zero_;
        }
        if ((used_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(key ^ (key >> 32)) & mask;; i = (i + 1) & mask) {
            if (slots_[i].first == key) {
                return slots_[i].second;
            }
            if (slots_[i].first == 0) {
                ++used_;
                slots_[i].first = key;
                return slots_[i].second;
            }
        }
    }

private:
    void grow()
    {
        std::size_t size = 16;
        while (size < 2 * std::max(wanted_, used_ + 1)) {
            size *= 2;
        }
        std::vector<std::pair<std::uint64_t, int>> old(size);
        old.swap(slots_);
        const std::size_t mask = size - 1;
        for (const auto& entry : old) {
            if (entry.first == 0) {
                continue;
            }
            std::size_t i = static_cast<std::size_t>(entry.first ^ (entry.first >> 32)) & mask;
            while (slots_[i].first != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = entry;
        }
    }

    std::vector<std::pair<std::uint64_t, int>> slots_;
    std::size_t used_ = 0;
    std::size_t wanted_ = 0;
    int zero_ = 0;
};

class Resolver {
public:
    Resolver(StateStore& store, std::shared_ptr<DirtySignal> signal, Kit::MainQueue& queue);

    // Starts a build pass; presentations found on the way are collected until the next pass.
    void beginPass();
    unsigned pass() const { return pass_; }
    NodePtr resolveRoot(View view, const Environment& env, std::uint64_t identity);
    // Builds a lazy container's child that was left unbuilt.
    void resolveDeferred(Node& parent, std::size_t index);
    // The size a lazy container's row had when last built at this width, and the record of it.
    std::optional<Size> builtSize(std::uint64_t identity, double width);
    void rememberBuiltSize(std::uint64_t identity, double width, Size size);
    // Resolves a child built during layout (a geometry reader's content).
    NodePtr resolveChild(View view, Node& parent, std::size_t index);

    std::vector<ActivePresentation>& presentations() { return presentations_; }
    std::function<void(const std::string&, std::optional<UnitPoint>)> scrollRequest;
    // What a scroll reader's proxy asks of the host: the id under an anchor of the reader's scroll view.
    std::function<std::optional<std::string>(std::uint64_t reader, UnitPoint anchor)> scrollQuery;

    static std::uint64_t combine(std::uint64_t parent, const std::string& part);
    static std::uint64_t typed(std::uint64_t identity, const Node& node);

private:
    NodePtr resolve(NodePtr node, Node* parent, std::uint64_t identity, std::string part);
    void resolveChildren(Node& node, std::vector<NodePtr> children);
    void splice(Node& node, std::vector<NodePtr>& out, std::vector<NodePtr> children, std::uint64_t scope, std::size_t& index, IdCounts& seen);
    void defer(Node& child, Node& parent, std::uint64_t identity, std::string part);
    void resolveTabs(Node& node);
    void resolveNavigation(Node& node);
    void resolveMenu(Node& node);

    StateStore& store_;
    std::shared_ptr<DirtySignal> signal_;
    Kit::MainQueue& queue_;
    unsigned pass_ = 0;
    std::vector<ActivePresentation> presentations_;
};

} // namespace UI

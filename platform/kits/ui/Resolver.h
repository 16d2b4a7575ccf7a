// The build pass: turns view descriptions into the resolved tree, giving every node its identity and environment.
#pragma once

#include "Context.h"
#include "Views.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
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
using IdCounts = std::unordered_map<std::uint64_t, int>;

class Resolver {
public:
    Resolver(StateStore& store, std::shared_ptr<DirtySignal> signal, Kit::MainQueue& queue);

    // Starts a build pass; presentations found on the way are collected until the next pass.
    void beginPass();
    unsigned pass() const { return pass_; }
    NodePtr resolveRoot(View view, const Environment& env, std::uint64_t identity);
    // Builds a lazy container's child that was left unbuilt.
    void resolveDeferred(Node& parent, std::size_t index);
    // Resolves a child built during layout (a geometry reader's content).
    NodePtr resolveChild(View view, Node& parent, std::size_t index);

    std::vector<ActivePresentation>& presentations() { return presentations_; }
    std::function<void(const std::string&, std::optional<UnitPoint>)> scrollRequest;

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

// The build pass. A node's identity hashes its parent's identity with its explicit id, or its kind and position;
// repeated explicit ids among siblings are told apart by their count. Groups splice their children into the parent
// but give them an identity scope of their own, so inserting into a for-each leaves the siblings' identities alone.
#include "Resolver.h"

#include <algorithm>

namespace UI {

// Turns a released view into a resolved tree by mutual recursion. The resolve step gives a node
// its place, environment and stored slot, expands its body, and passes the resulting children to
// splice, which flattens groups and resolves each child in turn, or defers it inside a lazy
// container. A pass has to be begun first, because the pass number marks nodes and slots as
// handled; deferred children and geometry content are built afterwards under that same number.
// Scroll offsets, visited tabs and built sizes live in the store's slots, keyed by identity, so a
// changed identity means losing them.
Resolver::Resolver(StateStore& store, std::shared_ptr<DirtySignal> signal, Kit::MainQueue& queue)
    : store_(store)
    , signal_(std::move(signal))
    , queue_(queue)
{
}

// Without a tag the identity passes through unchanged. The tag's address, not its content, goes
// into the hash, so the result holds only within one run of the process.
std::uint64_t Resolver::typed(std::uint64_t identity, const Node& node)
{
    // A view struct of another type in the same place is another view.
    if (!node.typeTag) {
        return identity;
    }
    std::uint64_t hash = (identity ^ 0x9e3779b97f4a7c15ull) + static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node.typeTag)) * 0xbf58476d1ce4e5b9ull;
    hash = (hash ^ (hash >> 31)) * 0x94d049bb133111ebull;
    return hash ^ (hash >> 29);
}

std::uint64_t Resolver::combine(std::uint64_t parent, const std::string& part)
{
    std::uint64_t hash = parent ^ 0xcbf29ce484222325ull;
    // Bytes are read as unsigned, so text beyond ASCII hashes the same whether or not plain char
    // is signed.
    for (const unsigned char c : part) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return (hash ^ (hash >> 29)) * 0xbf58476d1ce4e5b9ull;
}

void Resolver::beginPass()
{
    // The count starts at 0, so the first pass is 1 and 0 can stand for a node not yet resolved.
    ++pass_;
    presentations_.clear();
}

NodePtr Resolver::resolveRoot(View view, const Environment& env, std::uint64_t identity)
{
    Node root;
    root.env = env;
    NodePtr top = std::move(view).release();
    // Computed ahead of the call: as an argument beside the moved pointer, it could be evaluated
    // after the move and dereference null.
    const std::uint64_t typedIdentity = typed(identity, *top);
    NodePtr node = resolve(std::move(top), &root, typedIdentity, "root");
    node->parent = nullptr;
    return node;
}

// The caller gets exactly one node whatever the view holds: a blank node for an empty group, the
// child itself for one, a vertical stack around several. The children are resolved against the
// parent, not the stack, so their identities don't depend on the wrapper.
NodePtr Resolver::resolveChild(View view, Node& parent, std::size_t index)
{
    std::vector<NodePtr> out;
    IdCounts seen;
    std::vector<NodePtr> children { std::move(view).release() };
    splice(parent, out, std::move(children), parent.identity, index, seen);
    if (out.empty()) {
        return resolve(std::make_shared<Node>(), &parent, parent.identity, "empty");
    }
    if (out.size() == 1) {
        return out.front();
    }
    // The stack doesn't go through resolve, which would resolve the children again, so its place,
    // environment and pass are filled in by hand.
    auto stack = std::make_shared<Node>();
    stack->kind = Kind::vstack;
    stack->parent = &parent;
    stack->identity = combine(parent.identity, "content");
    stack->env = parent.env;
    stack->pass = pass_;
    for (auto& child : out) {
        child->parent = stack.get();
    }
    stack->children = std::move(out);
    return stack;
}

void Resolver::splice(Node& node, std::vector<NodePtr>& out, std::vector<NodePtr> children, std::uint64_t scope, std::size_t& index, IdCounts& seen)
{
    // Null children are skipped without taking a position. With an id "x", a null and a plain
    // child, the parts are "#x" and then the plain child's kind with ":1".
    for (auto& child : children) {
        if (!child) {
            continue;
        }
        std::string part;
        if (child->mods.id) {
            part = "#" + *child->mods.id;
            // The first child with id "a" keeps the part "#a", the second becomes "#a~1" and the
            // third "#a~2". Reordering children that share an id therefore swaps their stored
            // state.
            const int repeats = seen[combine(0, part)]++;
            if (repeats > 0) {
                part += "~" + std::to_string(repeats);
            }
        } else {
            part = std::string(kindName(child->kind)) + ":" + std::to_string(index);
        }
        ++index;
        // Only a group that carries nothing of its own dissolves. One with a top layer, handlers
        // or presentations stays a node, since there would be nowhere else to keep them. A
        // dissolved group has used up one position however many children it has: after a group at
        // 1, the next sibling is at 2.
        if (child->kind == Kind::group && child->mods.top == Layer::none && child->handlers.empty() && child->presentations.empty()) {
            const std::uint64_t groupScope = combine(scope, part);
            std::size_t inner = 0;
            IdCounts innerSeen;
            splice(node, out, std::move(child->children), groupScope, inner, innerSeen);
            continue;
        }
        const std::uint64_t identity = typed(combine(scope, part), *child);
        // The node stays the container while groups are spliced, so rows inside a for-each in a
        // lazy stack are deferred too.
        if (node.kind == Kind::lazyVGrid || node.kind == Kind::lazyVStack) {
            // The same node object may already stand elsewhere in this pass; a copy keeps defer
            // from overwriting that place.
            if (child->pass == pass_) {
                child = std::make_shared<Node>(*child);
            }
            defer(*child, node, identity, std::move(part));
            out.push_back(std::move(child));
            continue;
        }
        out.push_back(resolve(std::move(child), &node, identity, std::move(part)));
    }
}

void Resolver::defer(Node& child, Node& parent, std::uint64_t identity, std::string part)
{
    // Identity and place now, the body when layout finds the child near the screen.
    child.parent = &parent;
    child.identity = identity;
    child.idPart = std::move(part);
    child.deferred = true;
    child.offscreen = true;
    child.cacheCount = 0;
    Slot& slot = store_.slot(identity);
    // Stamped apart from the seen mark that resolve sets, so a slot whose child is present but
    // unbuilt can be told from one built in this pass.
    slot.deferredPass = pass_;
    slot.parent = parent.identity;
}

std::optional<Size> Resolver::builtSize(std::uint64_t identity, double width)
{
    const Slot* slot = store_.find(identity);
    // The width must match exactly: a size recorded at 320 is not returned for 320.5. A slot holds
    // one record, so building at a new width replaces the old one.
    if (!slot || !slot->builtSize || slot->builtSize->first != width) {
        return std::nullopt;
    }
    return slot->builtSize->second;
}

void Resolver::rememberBuiltSize(std::uint64_t identity, double width, Size size)
{
    store_.slot(identity).builtSize = std::make_pair(width, size);
}

void Resolver::resolveDeferred(Node& parent, std::size_t index)
{
    NodePtr& child = parent.children[index];
    if (!child->deferred) {
        return;
    }
    child->deferred = false;
    // Zero differs from the running pass, so resolve works on this node instead of a copy.
    child->pass = 0;
    // Identity and part are taken out first, because the call moves the child pointer away.
    // Reusing the identity leads back to the slot that defer marked.
    const std::uint64_t identity = child->identity;
    std::string part = child->idPart;
    child = resolve(std::move(child), &parent, identity, std::move(part));
}

void Resolver::resolveChildren(Node& node, std::vector<NodePtr> children)
{
    std::vector<NodePtr> out;
    out.reserve(children.size());
    std::size_t index = 0;
    IdCounts seen;
    seen.reserve(children.size());
    splice(node, out, std::move(children), node.identity, index, seen);
    node.children = std::move(out);
}

NodePtr Resolver::resolve(NodePtr node, Node* parent, std::uint64_t identity, std::string part)
{
    // A node used in two places in one pass is copied for the second. The copy shares its child
    // pointers, but each child meets this same test when its turn comes.
    if (node->pass == pass_) {
        node = std::make_shared<Node>(*node);
    }
    node->pass = pass_;
    node->parent = parent;
    node->identity = identity;
    node->idPart = std::move(part);
    node->env = parent->env;
    // Order matters: inherited values first, then the node's own changes, then the tint, which
    // overrides an accent set by those changes. The button rule comes last so that its label picks
    // up the tint.
    for (const auto& change : node->mods.environment) {
        change(node->env);
    }
    if (node->mods.tint) {
        node->env.accentColor = *node->mods.tint;
    }
    // A button in the automatic style draws its label in the accent colour.
    if (node->kind == Kind::button && node->env.buttonStyle == ButtonStyle::automatic && !node->env.foregroundSet) {
        node->env.foreground = node->env.accentColor;
        node->env.foregroundSet = true;
    }
    // Disabling is inherited and can't be undone below: a child that sets disabled to false under
    // a disabled parent stays disabled.
    node->disabled = parent->disabled || node->mods.disabled.value_or(false);
    node->hidden = false;
    node->offscreen = false;
    node->cacheCount = 0;
    node->textLayout.reset();

    node->deferred = false;
    // The reference is used again after the background and overlay are resolved, which request
    // further slots, so the store must keep references valid while it grows.
    Slot& slot = store_.slot(identity);
    slot.seen = pass_;
    slot.parent = parent->identity;
    node->scrollOffset = slot.scrollOffset;
    if (node->mods.background) {
        const std::uint64_t backgroundIdentity = typed(combine(identity, "background"), *node->mods.background);
        node->mods.background = resolve(std::move(node->mods.background), node.get(), backgroundIdentity, "background");
    }
    if (node->mods.overlay) {
        const std::uint64_t overlayIdentity = typed(combine(identity, "overlay"), *node->mods.overlay);
        node->mods.overlay = resolve(std::move(node->mods.overlay), node.get(), overlayIdentity, "overlay");
    }

    switch (node->kind) {
    case Kind::component: {
        Context context(slot, node->env, signal_, queue_);
        View body = node->body(context);
        resolveChildren(*node, { std::move(body).release() });
        break;
    }
    case Kind::scrollReader: {
        // The callbacks are copied into the proxy, so a proxy kept by a handler doesn't reach back
        // into the resolver. If the host set none, requests do nothing and queries return no id.
        const ScrollProxy proxy([request = scrollRequest](const std::string& id, std::optional<UnitPoint> anchor) {
            if (request) {
                request(id, anchor);
            } },
            [query = scrollQuery, reader = node->identity](UnitPoint anchor) -> std::optional<std::string> {
                return query ? query(reader, anchor) : std::nullopt;
            });
        View body = node->scrollBody(proxy);
        resolveChildren(*node, { std::move(body).release() });
        break;
    }
    case Kind::tabView:
        resolveTabs(*node);
        break;
    // Children go first: the search field and bar setting are looked up in the resolved subtree,
    // where component bodies have been expanded.
    case Kind::navigation:
        resolveChildren(*node, std::move(node->children));
        resolveNavigation(*node);
        break;
    case Kind::menu:
        resolveChildren(*node, std::move(node->children));
        resolveMenu(*node);
        break;
    case Kind::geometryReader:
        // The content depends on a size known only in layout, which builds it through
        // resolveChild.
        node->children.clear();
        break;
    default:
        resolveChildren(*node, std::move(node->children));
        break;
    }
    // Runs after the children, so a presentation inside the subtree is listed ahead of this node's
    // own.
    for (std::size_t i = 0; i < node->presentations.size(); ++i) {
        const auto& p = node->presentations[i];
        if (p.isPresented.get()) {
            presentations_.push_back({ p, combine(identity, "presentation:" + std::to_string(i)), node->env });
        }
    }
    return node;
}

// Each tab adds three children in the order icon, content, title, so tab i starts at 3 * i.
// Content is first built when its tab is selected and is kept up from then on, hidden while
// another tab shows.
void Resolver::resolveTabs(Node& node)
{
    Slot& slot = store_.slot(node.identity);
    std::vector<NodePtr> children;
    for (std::size_t i = 0; i < node.tabs.size(); ++i) {
        auto& tab = node.tabs[i];
        const bool selected = tab.isSelected();
        if (selected && std::find(slot.visitedTabs.begin(), slot.visitedTabs.end(), i) == slot.visitedTabs.end()) {
            slot.visitedTabs.push_back(i);
        }
        const bool visited = std::find(slot.visitedTabs.begin(), slot.visitedTabs.end(), i) != slot.visitedTabs.end();
        const std::string index = std::to_string(i);
        if (!tab.icon) {
            tab.icon = std::make_shared<Node>();
        }
        const Color iconColor = selected ? node.env.accentColor : Color::gray();
        // Appended last, so it overrides a foreground set by the icon's own environment changes.
        tab.icon->mods.environment.push_back([iconColor](Environment& env) {
            env.foreground = iconColor;
            env.foregroundSet = true;
        });
        tab.icon = resolve(tab.icon, &node, combine(node.identity, "icon:" + index), "icon:" + index);
        if (visited && tab.content) {
            const std::uint64_t identity = typed(combine(node.identity, "tab:" + index), *tab.content);
            tab.content = resolve(std::move(tab.content), &node, identity, "tab:" + index);
            // Has to follow resolve, which clears the hidden flag.
            tab.content->hidden = !selected;
        } else {
            // The placeholder has an identity of its own, so the real content doesn't inherit its
            // slot on the first visit.
            tab.content = resolve(std::make_shared<Node>(), &node, combine(node.identity, "unvisited:" + index), "unvisited:" + index);
            tab.content->hidden = true;
        }
        View title = Text(tab.title).font(Font::system(10, FontWeight::medium)).foregroundColor(selected ? node.env.accentColor : Color::gray());
        children.push_back(tab.icon);
        children.push_back(tab.content);
        children.push_back(resolve(std::move(title).release(), &node, combine(node.identity, "title:" + index), "title:" + index));
    }
    node.children = std::move(children);
}

namespace {
// Depth first, the first match wins. Hidden children, such as the content of unselected tabs, are
// passed over, and the search doesn't go below a nested navigation, which looks after its own
// subtree.
const Node* findSearchable(const Node& node)
{
    if (node.search && node.kind != Kind::searchField) {
        return &node;
    }
    if (node.kind == Kind::navigation) {
        return nullptr;
    }
    for (const auto& child : node.children) {
        if (!child->hidden) {
            if (const Node* found = findSearchable(*child)) {
                return found;
            }
        }
    }
    return nullptr;
}

std::optional<bool> findBarHidden(const Node& node)
{
    if (node.mods.navigationBarHidden) {
        return node.mods.navigationBarHidden;
    }
    if (node.kind == Kind::navigation) {
        return std::nullopt;
    }
    for (const auto& child : node.children) {
        // Tests whether a value was found, not the value: an explicit false also ends the search.
        if (const auto found = findBarHidden(*child)) {
            return found;
        }
    }
    return std::nullopt;
}
}

void Resolver::resolveNavigation(Node& node)
{
    // children: the root view, then the bar's search field when the root is searchable.
    const Node* searchable = node.children.empty() ? nullptr : findSearchable(*node.children.front());
    // Replaces whatever the navigation node itself carried, so only the root view's subtree
    // decides.
    node.mods.navigationBarHidden = node.children.empty() ? std::nullopt : findBarHidden(*node.children.front());
    if (searchable) {
        View field = SearchField(searchable->search->text, searchable->search->prompt);
        // Sharing the focus binding lets the view's own focus state drive the field in the bar.
        if (searchable->focus.isBound()) {
            field = std::move(field).focused(searchable->focus);
        }
        node.children.push_back(resolve(std::move(field).release(), &node, combine(node.identity, "search"), "search"));
    }
}

void Resolver::resolveMenu(Node& node)
{
    std::vector<NodePtr> items;
    std::size_t index = 0;
    IdCounts seen;
    // Items get a scope of their own, because their positions start at 0 just as those of the
    // label's children do.
    splice(node, items, std::move(node.menuItems), combine(node.identity, "items"), index, seen);
    for (auto& item : items) {
        item->hidden = true;
    }
    node.menuItems = std::move(items);
}

} // namespace UI

// The host's render cycle: rebuild the root and every active presentation, lay them out, then run the life cycle
// (disappearances, the store's clean-up, appearances with their tasks and timers, changed values), repeating
// while handlers dirty the state again. Scroll requests are served after layout without a rebuild.
#include "Host.h"

#include "RepeatingTimer.h"

#include <algorithm>
#include <cairo.h>

namespace UI {

namespace {
// Must be the same in every rebuild, or the root's stored state would not be found again. It is
// not 0, since 0 stands for no focused field, no open menu and no parent slot.
constexpr std::uint64_t rootIdentity = 1;

using ScrollRequests = std::vector<std::pair<std::string, std::optional<UnitPoint>>>;

template <class F>
void visitShown(const Node& node, F&& f)
{
    walkShown(node, [&f](const Node& n) {
        f(n);
        return true;
    });
}

// Tells lifecycle() which nodes to track. Orientation handlers are left out because rotate()
// collects them straight from the tree.
bool hasLifecycle(const Node& node)
{
    const Handlers& h = node.handlers;
    return !h.onAppear.empty() || !h.onDisappear.empty() || !h.tasks.empty() || !h.timers.empty() || !h.onChange.empty();
}

// A posted task keeps its own reference to the handle, so clearing the list would not stop it; the
// flag has to be set first. The slot's state and change values are left alone.
void endSlotWork(Slot& slot)
{
    for (const auto& task : slot.tasks) {
        task->cancelled = true;
    }
    slot.tasks.clear();
    slot.timers.clear();
}
}

// Options left empty get defaults. The queue is held as a plain pointer and has to outlive the
// host. The closing setSize() call marks the state dirty, so the first update() builds the tree.
Host::Host(std::function<View()> root, Environment environment, HostOptions options)
    : rootBody_(std::move(root))
    , environment_(std::move(environment))
    , queue_(options.queue ? options.queue : &Kit::MainQueue::shared())
    , clock_(options.clock ? options.clock : Kit::Clock::system())
    , assets_(options.assets ? options.assets : std::make_shared<AssetCatalog>())
    , text_(options.text ? options.text : std::make_shared<TextSystem>())
    , resolver_(store_, signal_, *queue_)
    , layout_(std::make_unique<Layout>(*text_, *assets_, resolver_))
    , painter_(std::make_unique<Painter>(*text_, *assets_))
{
    // Proxies may outlive the host: they reach it only through the signal's life.
    std::weak_ptr<DirtySignal> signal = signal_;
    auto queue = std::make_shared<ScrollRequests>();
    // The member holds the list without its type and update() casts it back, so both places must
    // use ScrollRequests. The host holds the owning reference; the closure's weak one makes late
    // requests do nothing.
    scrollQueue_ = queue;
    resolver_.scrollRequest = [signal, weakQueue = std::weak_ptr<ScrollRequests>(queue)](const std::string& id, std::optional<UnitPoint> anchor) {
        if (const auto q = weakQueue.lock()) {
            q->emplace_back(id, anchor);
        }
    };
    resolver_.scrollQuery = [self = std::weak_ptr<Host*>(self_)](std::uint64_t reader, UnitPoint anchor) -> std::optional<std::string> {
        const auto host = self.lock();
        return host ? (*host)->idInScrollView(reader, anchor) : std::nullopt;
    };
    setSize(static_cast<int>(size_.width), static_cast<int>(size_.height), 1);
}

// Tasks already posted can outlive the host, so they are cancelled through their slots. The views'
// onDisappear actions are not run here.
Host::~Host()
{
    store_.forEach([](std::uint64_t, Slot& slot) { endSlotWork(slot); });
    if (surface_) {
        cairo_surface_destroy(surface_);
    }
}

// Takes pixels and keeps points: 1170 by 2532 at scale 3 becomes 390 by 844. Sizes below one pixel
// become 1 and a scale of 0 or less becomes 1. Layout follows only at the next update().
void Host::setSize(int pixelWidth, int pixelHeight, double scale)
{
    scale_ = scale > 0 ? scale : 1;
    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    size_ = { pixelWidth / scale_, pixelHeight / scale_ };
    environment_.screenWidth = size_.width;
    environment_.screenHeight = size_.height;
    if (surface_) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
    fullDamage_ = true;
    signal_->mark();
}

// Creates the surface on first use after a size change. The host owns it, and a pointer kept by
// the caller is no longer valid after setSize().
cairo_surface_t* Host::drawingSurface() const
{
    if (!surface_) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    }
    return surface_;
}

void Host::setEnvironment(Environment environment)
{
    environment_ = std::move(environment);
    // The screen size belongs to the host, so whatever the caller's environment says about it is
    // replaced.
    environment_.screenWidth = size_.width;
    environment_.screenHeight = size_.height;
    signal_->mark();
}

// A dismissal asked for before any handler was set is remembered and delivered here, once. The
// flag is cleared before the call so that a handler that comes back here does not fire again.
void Host::setDismissHandler(std::function<void()> dismiss)
{
    dismissRoute_->handler = std::move(dismiss);
    if (dismissRoute_->handler && dismissRoute_->pending) {
        dismissRoute_->pending = false;
        dismissRoute_->handler();
    }
}

void Host::rotate(Orientation orientation)
{
    environment_.orientation = orientation;
    signal_->mark();
    // The actions are copied out first, so one that causes a rebuild cannot disturb the walk. They
    // come from the tree as it was before the turn, and the new layout follows in update().
    std::vector<std::function<void()>> actions;
    for (const Node* layer : layers()) {
        visitShown(*layer, [&](const Node& node) {
            for (const auto& action : node.handlers.onOrientationChange) {
                actions.push_back(action);
            }
        });
    }
    for (const auto& action : actions) {
        action();
    }
    update();
}

// Returns whether anything was rebuilt, scrolled or settled. After 16 rounds it stops even if
// handlers keep changing state; what is left waits for the next call.
bool Host::update()
{
    bool changed = false;
    auto& requests = *std::static_pointer_cast<ScrollRequests>(scrollQueue_);
    for (int round = 0; round < 16; ++round) {
        if (signal_->dirty) {
            // Cleared before the rebuild so that a change made by a body or handler marks it again
            // and gets another round.
            signal_->dirty = false;
            rebuild();
            layoutAll();
            addLatePresentations();
            lifecycle();
            fullDamage_ = true;
            changed = true;
        }
        if (!requests.empty()) {
            runScrollRequests();
            changed = true;
        }
        if (!signal_->dirty && requests.empty()) {
            break;
        }
    }
    // Settling pages runs the life cycle again without a rebuild. This lies outside the loop, so
    // state changed by those handlers is taken up by the next update().
    if (settlePages()) {
        lifecycle();
        fullDamage_ = true;
        changed = true;
    }
    return changed;
}

void Host::rebuild()
{
    resolver_.beginPass();
    Environment env = environment_;
    // The closure holds the route weakly, so a view that keeps its presentation mode after the
    // host is gone can still call dismiss, without effect.
    env.presentationMode = PresentationMode([weakRoute = std::weak_ptr<DismissRoute>(dismissRoute_)] {
        if (const auto route = weakRoute.lock()) {
            if (route->handler) {
                route->handler();
            } else {
                route->pending = true;
            }
        }
    });
    root_ = resolver_.resolveRoot(rootBody_(), env, rootIdentity);
    presentations_.clear();
    overlays_.clear();
    for (std::size_t i = 0; i < resolver_.presentations().size(); ++i) {
        const ActivePresentation p = resolver_.presentations()[i];
        presentations_.push_back(p);
    }
    // Alerts stand over sheets and covers.
    std::stable_partition(presentations_.begin(), presentations_.end(), [](const ActivePresentation& p) { return p.presentation.type != Presentation::Type::alert; });
    // The list grows while it is walked, so the size is read anew each time and presentations
    // nested several levels deep get their overlays too.
    for (std::size_t i = 0; i < presentations_.size(); ++i) {
        const std::size_t before = resolver_.presentations().size();
        overlays_.push_back(buildOverlay(presentations_[i], i));
        // A presentation inside a presented view comes after its presenter.
        for (std::size_t j = before; j < resolver_.presentations().size(); ++j) {
            presentations_.push_back(resolver_.presentations()[j]);
        }
    }
    // Remembers how much of the resolver's list has been handled; addLatePresentations() goes on
    // from here after layout.
    collectedPresentations_ = resolver_.presentations().size();
    menuLayer_.reset();
    // The pointer leads into the tree just replaced. The menu's identity is kept, and layoutAll()
    // uses it to find the button again.
    menuSource_ = nullptr;
    if (focusedField_ && !findNode(focusedField_)) {
        focusedField_ = 0;
    }
    painter_->focusedField = focusedField_;
}

void Host::addLatePresentations()
{
    // Geometry readers and lazy cells build their content while being laid out; what it presents
    // is found only then.
    const Rect all { 0, 0, size_.width, size_.height };
    while (collectedPresentations_ < resolver_.presentations().size()) {
        // Copied, because building the overlay can add to the resolver's list. Placing it may
        // reveal further presentations, which the loop condition picks up.
        const ActivePresentation late = resolver_.presentations()[collectedPresentations_++];
        // One identity gets one overlay, even if layout reports its presentation again.
        const bool known = std::any_of(presentations_.begin(), presentations_.end(), [&](const ActivePresentation& p) { return p.identity == late.identity; });
        if (known) {
            continue;
        }
        presentations_.push_back(late);
        overlays_.push_back(buildOverlay(late, presentations_.size() - 1));
        layout_->place(*overlays_.back(), all);
    }
}

void Host::layoutAll()
{
    const Rect all { 0, 0, size_.width, size_.height };
    layout_->place(*root_, all);
    for (const auto& overlay : overlays_) {
        layout_->place(*overlay, all);
    }
    // An open menu is built once its button has its place, so that it opens at the button.
    menuLayer_.reset();
    menuSource_ = nullptr;
    if (menuIdentity_) {
        if (const Node* menu = findNode(menuIdentity_)) {
            menuSource_ = menu;
            menuLayer_ = buildMenu();
            layout_->place(*menuLayer_, all);
        } else {
            // The button is no longer in the tree, so the menu closes and its path is forgotten.
            menuIdentity_ = 0;
            menuPath_.clear();
        }
    }
}

// Ordered from back to front: root, presentations, menu. statusBarHidden() relies on this order.
// The pointers last only until the layers are next rebuilt.
std::vector<const Node*> Host::layers() const
{
    std::vector<const Node*> result;
    if (root_) {
        result.push_back(root_.get());
    }
    for (const auto& overlay : overlays_) {
        result.push_back(overlay.get());
    }
    if (menuLayer_) {
        result.push_back(menuLayer_.get());
    }
    return result;
}

// Compares the nodes shown now with those of the previous run. The node pointers gathered first
// are still used after the disappear actions have run, so the tree must stay in place until the
// end.
void Host::lifecycle()
{
    std::unordered_map<std::uint64_t, const Node*> now;
    std::vector<std::uint64_t> order;
    for (const Node* layer : layers()) {
        visitShown(*layer, [&](const Node& node) {
            // If an identity occurs twice, only its first node counts, so its handlers are not run
            // twice.
            if (hasLifecycle(node) && now.emplace(node.identity, &node).second) {
                order.push_back(node.identity);
            }
        });
    }
    // Disappearances, innermost first.
    for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it) {
        if (now.count(*it)) {
            continue;
        }
        const auto gone = shown_.find(*it);
        if (gone == shown_.end()) {
            continue;
        }
        if (Slot* slot = store_.find(*it)) {
            endSlotWork(*slot);
            // Lets onAppear run again if the view comes back while its slot is still stored.
            slot->appeared = false;
        }
        // Copied because erasing the entry destroys the original list before the actions run.
        const auto actions = gone->second.onDisappear;
        shown_.erase(gone);
        for (const auto& action : actions) {
            action();
        }
    }
    // State of identities the last build no longer made goes, and with it the models it kept.
    std::vector<std::uint64_t> stale;
    // A lazy cell left unbuilt this pass keeps its own state without a second look-up.
    store_.forEach([&](std::uint64_t id, Slot& slot) {
        if (slot.seen != resolver_.pass() && slot.deferredPass != resolver_.pass()) {
            stale.push_back(id);
        }
    });
    // What lies under a lazy cell left unbuilt this pass stays for when the cell is built again.
    const auto underUnbuilt = [&](const Slot& slot) {
        std::uint64_t p = slot.parent;
        for (int depth = 0; p && depth < 4096; ++depth) {
            const Slot* above = store_.find(p);
            if (!above) {
                return false;
            }
            if (above->deferredPass == resolver_.pass() && above->seen != resolver_.pass()) {
                return true;
            }
            if (above->seen == resolver_.pass()) {
                return false;
            }
            p = above->parent;
        }
        return false;
    };
    // All slots are judged before any is erased, because the climb needs the ancestors still in
    // the store.
    std::erase_if(stale, [&](std::uint64_t id) {
        const Slot* slot = store_.find(id);
        return slot && underUnbuilt(*slot);
    });
    for (const auto id : stale) {
        if (Slot* slot = store_.find(id)) {
            endSlotWork(*slot);
        }
        store_.erase(id);
    }
    std::vector<std::function<void()>> appear;
    for (const auto id : order) {
        const Node& node = *now[id];
        Shown& entry = shown_[id];
        // Refreshed on every run, so a view that goes away runs the action from its latest build.
        entry.onDisappear = node.handlers.onDisappear;
        Slot& slot = store_.slot(id);
        if (!slot.appeared) {
            slot.appeared = true;
            for (const auto& action : node.handlers.onAppear) {
                appear.push_back(action);
            }
            for (const auto& body : node.handlers.tasks) {
                auto handle = std::make_shared<TaskHandle>();
                slot.tasks.push_back(handle);
                // Tasks start later from the queue, so the handle is checked then: a view gone in
                // the meantime never starts its task.
                queue_->post([body, handle] {
                    if (!handle->isCancelled()) {
                        body(handle);
                    }
                });
            }
            for (const auto& timer : node.handlers.timers) {
                slot.timers.push_back(std::make_shared<Kit::RepeatingTimer>(*queue_, clock_, std::chrono::duration_cast<Kit::Duration>(std::chrono::duration<double>(timer.interval)), timer.action));
            }
        }
        if (!node.handlers.onChange.empty()) {
            // Old values are matched to handlers by position. The list only grows, so earlier
            // values keep their places.
            slot.changeValues.resize(std::max(slot.changeValues.size(), node.handlers.onChange.size()));
            for (std::size_t i = 0; i < node.handlers.onChange.size(); ++i) {
                node.handlers.onChange[i].check(slot.changeValues[i]);
            }
        }
    }
    // Stored before the appear actions run, so the record of what is shown is already complete
    // when they change state.
    shownOrder_ = std::move(order);
    for (const auto& action : appear) {
        action();
    }
}

// Searches every layer depth first, hidden nodes included, and gives null if there is no match.
// The result is valid only until the tree is rebuilt.
Node* Host::findNode(std::uint64_t identity)
{
    Node* found = nullptr;
    const std::function<void(Node&)> visit = [&](Node& node) {
        if (found) {
            return;
        }
        if (node.identity == identity) {
            found = &node;
            return;
        }
        if (node.mods.background) {
            visit(*node.mods.background);
        }
        for (const auto& child : node.children) {
            visit(*child);
        }
        if (node.mods.overlay) {
            visit(*node.mods.overlay);
        }
    };
    for (const Node* layer : layers()) {
        visit(const_cast<Node&>(*layer));
    }
    return found;
}

// Finds the row lying at `anchor` in the first visible scroll view under the reader. Backgrounds
// and overlays are not searched, and the frames are those of the last layout.
std::optional<std::string> Host::idInScrollView(std::uint64_t reader, UnitPoint anchor)
{
    const Node* scroll = nullptr;
    const std::function<void(const Node&)> visit = [&](const Node& node) {
        if (scroll || node.hidden) {
            return;
        }
        if (node.kind == Kind::scrollView) {
            scroll = &node;
            return;
        }
        for (const auto& child : node.children) {
            visit(*child);
        }
    };
    if (const Node* node = findNode(reader)) {
        visit(*node);
    }
    if (!scroll || scroll->children.empty()) {
        return std::nullopt;
    }
    // The content's children (a for-each's rows) are where scroll targets live.
    const Rect& viewport = scroll->frame;
    // For a viewport at (0, 100) sized 390 by 600, the centre anchor gives the point (195, 400).
    const Point point { viewport.x + anchor.x * viewport.width, viewport.y + anchor.y * viewport.height };
    for (const auto& child : scroll->children.front()->children) {
        // Rows without an id cannot be named, and deferred ones are passed over.
        if (child->mods.id && !child->deferred && child->frame.contains(point)) {
            return child->mods.id;
        }
    }
    return std::nullopt;
}

bool Host::statusBarHidden() const
{
    bool hidden = false;
    for (const Node* layer : layers()) {
        visitShown(*layer, [&](const Node& node) {
            if (node.mods.statusBarHidden) {
                // The last setting visited wins, so a sheet's choice overrides the root's. Without
                // any setting the bar is shown.
                hidden = *node.mods.statusBarHidden;
            }
        });
    }
    return hidden;
}

} // namespace UI

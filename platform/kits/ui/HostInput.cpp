// Input: a press that moves less than the slop is a tap on the target under it; more is a drag that scrolls the
// innermost scroll view under the press that runs the drag's way. A pager let go turns to a page, and pagers slide
// to their selected page. Hit tests honour offsets, scaling and clipping, and only the topmost layer takes input,
// so an alert or sheet is modal.
#include "Host.h"
#include "Views.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace UI {

namespace {
// Measured in points, since presses pass through toPoints: at scale 2 the pointer has to travel
// more than 20 bitmap pixels to start a drag.
constexpr double slop = 10;
constexpr double wheelStep = 40;

// Disabled controls count as targets too, so a disabled button still takes the hit instead of
// letting it fall to what lies beneath; activate then refuses it.
bool isTarget(const Node& node)
{
    return node.kind == Kind::button || node.kind == Kind::menu || node.kind == Kind::searchField || node.handlers.onTap;
}

bool clips(const Node& node)
{
    return node.kind == Kind::scrollView || node.mods.clipped || node.mods.cornerRadius;
}

// Takes a point from the space around the node into the node's own, undoing the offset first and
// then the scaling about the frame's centre. With a frame centred at x 100 and a scale of 0.5, a
// point at 110 becomes 100 + 10 / 0.5 = 120. A scale of zero or less is passed over, which keeps
// the division sound.
Point local(const Node& node, Point p)
{
    if (node.mods.offset) {
        p = { p.x - node.mods.offset->x, p.y - node.mods.offset->y };
    }
    if (node.mods.scale && *node.mods.scale > 0) {
        const double s = *node.mods.scale;
        p = { node.frame.midX() + (p.x - node.frame.midX()) / s, node.frame.midY() + (p.y - node.frame.midY()) / s };
    }
    return p;
}

// Searches front to back: overlay, tab bar, children from the last drawn to the first, the node
// itself, then its background. Each level passes on the point already mapped by local. Scroll
// offsets need no step of their own here, because setScrollOffset places the content again and the
// frames already hold the moved positions.
const Node* hitTest(const Node& node, Point p)
{
    if (node.hidden || node.offscreen || node.mods.opacity.value_or(1) <= 0) {
        return nullptr;
    }
    const Point q = local(node, p);
    // Only clipping nodes reject outside points early; others go on, since a child may reach
    // beyond its parent's frame and still be hit.
    if (clips(node) && !node.frame.contains(q)) {
        return nullptr;
    }
    if (node.mods.overlay) {
        if (const Node* hit = hitTest(*node.mods.overlay, q)) {
            return hit;
        }
    }
    // The bar strip answers for itself and never falls through to the page under it. With three
    // tabs over 300 points, x 250 gives 250 / 100 = tab 2, whose entry is child 6, as each tab
    // owns three children in a row. The min keeps rounding at the right edge from naming a tab
    // past the last.
    if (node.kind == Kind::tabView && !node.tabs.empty()) {
        const Rect bar { node.frame.x, node.frame.maxY() - Layout::tabBarHeight, node.frame.width, Layout::tabBarHeight };
        if (bar.contains(q)) {
            const auto i = std::min(node.tabs.size() - 1, static_cast<std::size_t>((q.x - bar.x) / (bar.width / static_cast<double>(node.tabs.size()))));
            return node.children.size() > 3 * i ? node.children[3 * i].get() : nullptr;
        }
    }
    const auto order = drawingOrder(node);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (const Node* hit = hitTest(**it, q)) {
            return hit;
        }
    }
    if (isTarget(node) && node.frame.contains(q)) {
        return &node;
    }
    if (node.mods.background) {
        return hitTest(*node.mods.background, q);
    }
    return nullptr;
}

Node* scrollAt(Node& node, Point p)
{
    if (node.hidden || node.offscreen) {
        return nullptr;
    }
    const Point q = local(node, p);
    if (clips(node) && !node.frame.contains(q)) {
        return nullptr;
    }
    // Children come before the node itself, so the innermost scroll view wins; scrollAlong later
    // climbs from it to an outer one when the axis does not suit.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        if (Node* hit = scrollAt(**it, q)) {
            return hit;
        }
    }
    return node.kind == Kind::scrollView && node.frame.contains(q) ? &node : nullptr;
}

// Whether `node` is `outer` or lies inside it.
bool within(const Node& node, const Node& outer)
{
    for (const Node* n = &node; n; n = n->parent) {
        if (n == &outer) {
            return true;
        }
    }
    return false;
}

// Removes the last UTF-8 character.
void dropLast(std::string& text)
{
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xc0) != 0x80) {
            return;
        }
    }
}
}

void Host::setPressed(std::uint64_t identity)
{
    // Leaving early when nothing changes matters because a change damages the whole surface.
    if (identity == pressed_) {
        return;
    }
    pressed_ = identity;
    painter_->pressedTarget = identity;
    fullDamage_ = true;
}

const Node* Host::targetAt(Point point) const
{
    const auto all = layers();
    return all.empty() ? nullptr : hitTest(*all.back(), point);
}

Node* Host::scrollViewAt(Point point)
{
    const auto all = layers();
    return all.empty() ? nullptr : scrollAt(const_cast<Node&>(*all.back()), point);
}

// Runs a target's action and then update(), which may rebuild the tree, so callers must not use
// the target after this returns. A disabled target returns false before focus or menu state is
// touched.
bool Host::activate(const Node& target)
{
    if (target.disabled) {
        return false;
    }
    const std::uint64_t previousField = focusedField_;
    // Tapping anything but a search field takes the focus away; the search field branch below sets
    // it again.
    if (target.kind != Kind::searchField) {
        focusedField_ = 0;
    }
    // Holds a copy of the chosen function, so the call does not depend on the node staying alive
    // while it runs.
    std::function<void()> action;
    if (target.parent && target.parent->kind == Kind::tabView) {
        const auto& siblings = target.parent->children;
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == &target) {
                // Three children per tab: children 3, 4 and 5 all divide down to tab 1.
                action = target.parent->tabs[i / 3].select;
            }
        }
    } else if (target.kind == Kind::button) {
        action = target.action;
    } else if (target.kind == Kind::menu) {
        menuIdentity_ = target.identity;
        menuPath_.clear();
        signal_->mark();
    } else if (target.kind == Kind::searchField) {
        focusedField_ = target.identity;
        if (target.focus.isBound()) {
            action = [focus = target.focus] { focus.set(true); };
        }
    } else if (target.handlers.onTap) {
        action = target.handlers.onTap;
    }
    // Compared only after all branches, so tapping the field that already has focus costs no full
    // repaint.
    if (previousField != focusedField_) {
        painter_->focusedField = focusedField_;
        fullDamage_ = true;
        signal_->mark();
    }
    if (action) {
        action();
    }
    update();
    return true;
}

void Host::pointerDown(double x, double y)
{
    const Point p = toPoints(x, y);
    pointerStart_ = p;
    dragging_ = false;
    Node* scroll = scrollViewAt(p);
    const Node* target = targetAt(p);
    // A control laid over a scroll view (not inside it) takes the press: a drag from it moves what
    // holds the control, never the view under it.
    if (target && scroll && !within(*target, *scroll) && !within(*scroll, *target)) {
        scroll = nullptr;
        for (const Node* n = target->parent; n && !scroll; n = n->parent) {
            if (n->kind == Kind::scrollView) {
                scroll = findNode(n->identity);
            }
        }
    }
    // The press is kept as identities rather than node pointers, since an update between pointer
    // events can replace the nodes; findNode looks them up again each time.
    pointerScroll_ = scroll ? scroll->identity : 0;
    dragIdentity_ = 0;
    setPressed(target && !target->disabled ? target->identity : 0);
    dragStartOffset_ = 0;
}

void Host::pointerMove(double x, double y)
{
    if (!pointerStart_) {
        return;
    }
    const Point p = toPoints(x, y);
    const double dx = p.x - pointerStart_->x, dy = p.y - pointerStart_->y;
    // Once past the slop the press stays a drag, even if the pointer comes back to its start. A
    // move of (6, 8) is exactly 10 and still a tap; (7, 8) is about 10.6 and a drag.
    if (!dragging_ && std::hypot(dx, dy) > slop) {
        dragging_ = true;
        setPressed(0);
        // The drag moves the innermost scroll view that runs its way: a page scrolled up and down
        // by a stroke that starts on a row of pages.
        Node* scroll = scrollAlong(pointerScroll_ ? findNode(pointerScroll_) : nullptr, std::abs(dx) > std::abs(dy) ? Axis::horizontal : Axis::vertical);
        dragIdentity_ = scroll ? scroll->identity : 0;
        dragStartOffset_ = scroll ? scroll->scrollOffset : 0;
        if (scroll) {
            // Ends a running slide so that the drag takes over from the offset the pager has
            // reached.
            slides_.erase(scroll->identity);
        }
    }
    if (!dragging_ || !dragIdentity_) {
        return;
    }
    if (Node* scroll = findNode(dragIdentity_)) {
        const double delta = scroll->axis == Axis::vertical ? dy : dx;
        // Counted from the offset at the start of the drag, not from the last move, so clamping at
        // an end builds up no error. From offset 100, a pointer 30 points above its start gives
        // 100 + 30 = 130.
        setScrollOffset(*scroll, dragStartOffset_ - delta);
        lifecycle();
        update();
    }
}

void Host::pointerUp(double x, double y)
{
    if (!pointerStart_) {
        return;
    }
    // Feeds in the release position first, so a release far from the press counts as a drag even
    // if no move came between.
    pointerMove(x, y);
    const Point start = *pointerStart_;
    const bool tap = !dragging_;
    const std::uint64_t dragged = dragIdentity_;
    // Cleared before any page turn or tap: settlePages skips the pager that dragging_ and
    // dragIdentity_ name, so a pager let go could not settle while they were still set.
    // dragStartOffset_ is left alone because the page turn below reads it.
    pointerStart_.reset();
    dragging_ = false;
    dragIdentity_ = 0;
    pointerScroll_ = 0;
    setPressed(0);
    if (!tap) {
        // A pager let go turns to the next page once it was pulled a quarter of the way.
        if (Node* pager = dragged ? findNode(dragged) : nullptr; pager && pager->paging && pager->frame.width > 0) {
            // With pages 400 wide and a drag from offset 400 to 520, moved is 0.3 and from is 1,
            // so page 2 is chosen. Stopping at 490 gives 0.225, which keeps page 1.
            const double moved = (pager->scrollOffset - dragStartOffset_) / pager->frame.width;
            const int from = static_cast<int>(std::lround(dragStartOffset_ / pager->frame.width));
            turnPage(*pager, from, moved > 0.25 ? 1 : moved < -0.25 ? -1
                                                                    : 0);
        }
        return;
    }
    // Tests the point where the press began, so a small drift within the slop cannot move the tap
    // onto a neighbour.
    if (const Node* target = targetAt(start)) {
        activate(*target);
    } else if (focusedField_) {
        focusedField_ = 0;
        painter_->focusedField = 0;
        fullDamage_ = true;
    }
}

void Host::wheel(double dx, double dy, double x, double y)
{
    const Axis axis = std::abs(dx) > std::abs(dy) ? Axis::horizontal : Axis::vertical;
    if (Node* scroll = scrollAlong(scrollViewAt(toPoints(x, y)), axis)) {
        const double amount = axis == Axis::vertical ? dy : dx;
        if (scroll->paging) {
            // From the page asked for, so that quick notches turn one page each while the pages still slide.
            turnPage(*scroll, scroll->paging->selection.get(), amount > 0 ? -1 : 1);
            return;
        }
        // One notch is 40 points; a positive amount lowers the offset, so a notch of 1 at offset
        // 100 leads to 60.
        setScrollOffset(*scroll, scroll->scrollOffset - amount * wheelStep);
        lifecycle();
        update();
    }
}

Node* Host::scrollAlong(Node* inner, Axis axis)
{
    // A scroll view with scrolling disabled is passed over, not treated as a stop, so one further
    // out on the same axis can still move.
    for (Node* node = inner; node; node = node->parent) {
        if (node->kind == Kind::scrollView && node->axis == axis && !node->mods.scrollDisabled) {
            return node;
        }
    }
    return nullptr;
}

void Host::turnPage(Node& pager, int from, int by)
{
    const int count = static_cast<int>(pager.children.size());
    if (count == 0 || !pager.paging) {
        return;
    }
    // The start page is clamped before the step is added, so a selection out of range steps from
    // the nearest real page: from 7 of 3 pages, a step of -1 gives 2 - 1 = 1.
    const int page = std::clamp(std::clamp(from, 0, count - 1) + by, 0, count - 1);
    const auto selection = pager.paging->selection;
    if (selection.get() != page) {
        selection.set(page);
    }
    update();
}

// Pagers are gathered first and moved afterwards, so placing content does not disturb the walk.
// Those in hidden or offscreen subtrees are not gathered, and so lose their slide at the end.
bool Host::settlePages()
{
    constexpr double slideSeconds = 0.35;
    std::vector<Node*> pagers;
    const std::function<void(Node&)> visit = [&](Node& node) {
        if (node.hidden || node.offscreen) {
            return;
        }
        if (node.kind == Kind::scrollView && node.paging) {
            pagers.push_back(&node);
        }
        for (const auto& child : node.children) {
            visit(*child);
        }
    };
    for (const Node* layer : layers()) {
        visit(const_cast<Node&>(*layer));
    }
    bool moved = false;
    const auto now = clock_->now();
    for (Node* pager : pagers) {
        const int count = static_cast<int>(pager->children.size());
        if (count == 0 || pager->frame.width <= 0 || (dragging_ && pager->identity == dragIdentity_)) {
            continue;
        }
        const double target = std::clamp(pager->paging->selection.get(), 0, count - 1) * pager->frame.width;
        // Within half a point the slide is over, and the offset is set exactly so that no fraction
        // remains.
        if (std::abs(pager->scrollOffset - target) < 0.5) {
            slides_.erase(pager->identity);
            if (pager->scrollOffset != target) {
                setScrollOffset(*pager, target);
            }
            continue;
        }
        double offset = target;
        if (animationsEnabled() && pager->paging->slides) {
            // try_emplace keeps a slide already under way. If the selected page has changed
            // meanwhile, the slide starts again from the present offset, which avoids a jump.
            auto [slide, fresh] = slides_.try_emplace(pager->identity, PageSlide { pager->scrollOffset, target, now });
            if (!fresh && slide->second.to != target) {
                slide->second = { pager->scrollOffset, target, now };
            }
            const double t = std::chrono::duration<double>(now - slide->second.start).count() / slideSeconds;
            if (t < 1) {
                // Eases in and out: at t 0.25 it gives 0.0625 * 2.5, about 0.156, so a slide from
                // 0 to 400 stands near 62; at t 0.5 it is exactly halfway.
                const double eased = t * t * (3 - 2 * t);
                offset = slide->second.from + (slide->second.to - slide->second.from) * eased;
            } else {
                slides_.erase(slide);
            }
        }
        const double before = pager->scrollOffset;
        setScrollOffset(*pager, offset);
        moved = moved || pager->scrollOffset != before;
    }
    // A pager gone from the screen ends its slide.
    std::erase_if(slides_, [&pagers](const auto& slide) { return std::none_of(pagers.begin(), pagers.end(), [&slide](const Node* pager) { return pager->identity == slide.first; }); });
    return moved;
}

void Host::textInput(const std::string& text)
{
    Node* field = focusedField_ ? findNode(focusedField_) : nullptr;
    if (!field || !field->search || field->disabled) {
        return;
    }
    // Text always goes at the end of the bound string; there is no insertion point.
    const auto binding = field->search->text;
    binding.set(binding.get() + text);
    update();
}

void Host::keyPress(Key key)
{
    // An open menu takes escape first, so the search field keeps its focus until a second press.
    if (key == Key::escape && menuIdentity_) {
        closeMenu();
        update();
        return;
    }
    Node* field = focusedField_ ? findNode(focusedField_) : nullptr;
    if (!field || !field->search) {
        return;
    }
    if (key == Key::backspace) {
        std::string text = field->search->text.get();
        dropLast(text);
        field->search->text.set(text);
    } else {
        // Enter and escape both end here: the bound focus is told before the host forgets the
        // field.
        if (field->focus.isBound()) {
            field->focus.set(false);
        }
        focusedField_ = 0;
        painter_->focusedField = 0;
        fullDamage_ = true;
    }
    update();
}

// The way offsets are changed in this code, keeping the node, the stored state, the placed frames
// and the damage in step. Content 1000 high in a 600 high view limits the offset to 400; content
// shorter than the view limits it to 0.
void Host::setScrollOffset(Node& scroll, double offset)
{
    const double before = scroll.scrollOffset;
    const bool vertical = scroll.axis == Axis::vertical;
    const double limit = std::max(0.0, vertical ? scroll.contentSize.height - scroll.frame.height : scroll.contentSize.width - scroll.frame.width);
    const double clamped = std::clamp(offset, 0.0, limit);
    if (clamped == before) {
        return;
    }
    scroll.scrollOffset = clamped;
    // Stored under the identity as well, since the node itself may be replaced by a rebuild.
    store_.slot(scroll.identity).scrollOffset = clamped;
    layout_->place(scroll, scroll.frame);
    rememberScrollDamage(scroll, before);
}

void Host::runScrollRequests()
{
    // The queue is held as a void pointer and this cast is unchecked, so whatever fills it must
    // use exactly this vector type.
    auto& requests = *std::static_pointer_cast<std::vector<std::pair<std::string, std::optional<UnitPoint>>>>(scrollQueue_);
    // Taken out before the work starts, so a request added meanwhile waits for the next run and
    // does not disturb the loop.
    const auto taken = std::move(requests);
    requests.clear();
    for (const auto& request : taken) {
        const std::string& id = request.first;
        const std::optional<UnitPoint>& anchor = request.second;
        Node* target = nullptr;
        const std::function<void(Node&)> visit = [&](Node& node) {
            // Stops at the first match, so with duplicate ids the one met first wins, going from
            // the bottom layer up and parents before children. Offscreen nodes are searched too,
            // since they are what a scroll request often aims for.
            if (target || node.hidden) {
                return;
            }
            if (node.mods.id && *node.mods.id == id) {
                target = &node;
                return;
            }
            for (const auto& child : node.children) {
                visit(*child);
            }
        };
        const auto findTarget = [&] {
            target = nullptr;
            for (const Node* layer : layers()) {
                visit(const_cast<Node&>(*layer));
            }
        };
        findTarget();
        Node* scroll = target ? target->parent : nullptr;
        while (scroll && scroll->kind != Kind::scrollView) {
            scroll = scroll->parent;
        }
        // An id that is not found, or has no scroll view around it, is still logged, with found
        // false and offset 0.
        ScrollLogEntry entry { id, anchor, scroll != nullptr, scroll ? scroll->scrollOffset : 0 };
        // A lazy list sizes the rows it has not built by a guess; once the move builds the rows near
        // the target, the target stands elsewhere, so the move is made again until it stays put.
        for (int attempt = 0; scroll && !scroll->children.empty() && attempt < 16; ++attempt) {
            const bool vertical = scroll->axis == Axis::vertical;
            const Rect& content = scroll->children.front()->frame;
            // Measured from the content's own frame, which moves along with the target, so the
            // distance does not depend on the present offset.
            const double start = vertical ? target->frame.y - content.y : target->frame.x - content.x;
            const double length = vertical ? target->frame.height : target->frame.width;
            const double viewport = vertical ? scroll->frame.height : scroll->frame.width;
            double offset = scroll->scrollOffset;
            // An anchor lines up the same fraction of target and viewport: start 1000, length 100,
            // viewport 600 and 0.5 give 1000 + 50 - 300 = 750. Without one, the move is the
            // smallest that shows the target: from offset 0 it is 1000 + 100 - 600 = 500, and none
            // if it is already in view.
            if (anchor) {
                const double a = vertical ? anchor->y : anchor->x;
                offset = start + a * length - a * viewport;
            } else if (start < offset) {
                offset = start;
            } else if (start + length > offset + viewport) {
                offset = start + length - viewport;
            }
            const double before = scroll->scrollOffset;
            setScrollOffset(*scroll, offset);
            entry.offset = scroll->scrollOffset;
            // Looked up again because placing the content may have changed the rows, and the
            // earlier pointer must not be relied on.
            findTarget();
            if (!target || std::abs(scroll->scrollOffset - before) < 0.5) {
                break;
            }
        }
        scrollLog_.push_back(entry);
    }
    // Runs once after all the requests, so positions passed through on the way do not trigger it.
    lifecycle();
}

} // namespace UI

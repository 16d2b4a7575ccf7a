/*
 * Runs a Host without a window and acts on it through its pointer and text input, so a test goes
 * through the same hit-testing as a user. Lookups walk the host's current layers; an action turns
 * the node found into a point, checks that the host would deliver a press there to the expected
 * target, sends it and then drains. Draining after each action lets the next lookup see the
 * settled tree. Failures go through one throwing helper that appends the whole tree to the
 * message.
 */
#include "Testing.h"

#include "MenuEntries.h"

#include <cairo.h>

#include <cmath>
#include <sstream>

namespace UI::Testing {

namespace {
void walk(const Node& node, const std::function<bool(const Node&)>& visit)
{
    walkShown(node, visit);
}

std::string format(double v)
{
    std::ostringstream out;
    // Rounds to hundredths, and the stream drops trailing zeros: 12.3456 prints as 12.35 and 10 as
    // 10.
    out << std::round(v * 100) / 100;
    return out.str();
}
}

std::string describe(const Node& node)
{
    std::ostringstream out;
    out << kindName(node.kind) << " " << node.path() << " [" << format(node.frame.x) << ", " << format(node.frame.y) << ", " << format(node.frame.width) << " x " << format(node.frame.height) << "]";
    if (node.kind == Kind::text) {
        out << " \"" << node.text << "\"";
    }
    if (node.kind == Kind::image) {
        out << " image " << (node.image.type == ImageSource::Type::bitmap ? "(bitmap)" : node.image.name);
    }
    if (node.mods.id) {
        out << " id=" << *node.mods.id;
    }
    if (node.disabled) {
        out << " disabled";
    }
    if (node.mods.offset) {
        out << " offset=(" << format(node.mods.offset->x) << ", " << format(node.mods.offset->y) << ")";
    }
    return out.str();
}

TestHost::TestHost(std::function<View()> root, Size size, double scale, Environment environment, HostOptions options)
    : host_(std::move(root), std::move(environment), std::move(options))
{
    // The host takes whole pixels: 390 x 844 points at scale 2 become 780 x 1688.
    host_.setSize(static_cast<int>(std::lround(size.width * scale)), static_cast<int>(std::lround(size.height * scale)), scale);
    drain();
}

void TestHost::drain()
{
    // Queued work can change state and an update can queue more work, so only a round in which
    // both were idle ends the loop. The cap of 100 rounds keeps a tree that never settles from
    // hanging the test; it then returns without an error.
    for (int round = 0; round < 100; ++round) {
        const std::size_t ran = host_.queue().drain();
        const bool changed = host_.update();
        if (ran == 0 && !changed) {
            return;
        }
    }
}

const Node* TestHost::first(const std::function<bool(const Node&)>& match) const
{
    const auto layers = host_.layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const Node* found = nullptr;
        walk(**it, [&](const Node& node) {
            // Keeps the first match in tree order should the walk still visit other nodes after a
            // false.
            if (found) {
                return false;
            }
            if (match(node)) {
                found = &node;
                return false;
            }
            return true;
        });
        if (found) {
            return found;
        }
    }
    return nullptr;
}

std::vector<const Node*> TestHost::all(const std::function<bool(const Node&)>& match) const
{
    std::vector<const Node*> result;
    for (const Node* layer : host_.layers()) {
        walk(*layer, [&](const Node& node) {
            if (match(node)) {
                result.push_back(&node);
            }
            return true;
        });
    }
    return result;
}

void TestHost::fail(const std::string& message) const
{
    throw TestError(message + "\n" + dump());
}

const Node& TestHost::find(Kind kind) const
{
    if (const Node* node = first([kind](const Node& n) { return n.kind == kind; })) {
        return *node;
    }
    fail(std::string("no ") + kindName(kind) + " is shown");
}

const Node& TestHost::findText(const std::string& text) const
{
    if (const Node* node = first([&](const Node& n) { return n.kind == Kind::text && n.text == text; })) {
        return *node;
    }
    fail("no text \"" + text + "\" is shown");
}

const Node& TestHost::findImage(const std::string& name) const
{
    // A bitmap is skipped whatever its name field holds, just as its description prints no name.
    if (const Node* node = first([&](const Node& n) { return n.kind == Kind::image && n.image.type != ImageSource::Type::bitmap && n.image.name == name; })) {
        return *node;
    }
    fail("no image \"" + name + "\" is shown");
}

const Node& TestHost::findId(const std::string& id) const
{
    if (const Node* node = first([&](const Node& n) { return n.mods.id && *n.mods.id == id; })) {
        return *node;
    }
    fail("no view with id \"" + id + "\" is shown");
}

// Looks downwards first, then upwards from the node itself; null means that nothing here would
// take a tap.
const Node* TestHost::owningTarget(const Node& node) const
{
    const auto isTarget = [](const Node& n) { return n.kind == Kind::button || n.kind == Kind::menu || n.kind == Kind::searchField || n.handlers.onTap; };
    // A view that only wraps a control (a view struct around a button) taps the control.
    const Node* inner = &node;
    // Only a lone child is followed, since with several there is no telling which one the wrapper
    // stands for.
    while (!isTarget(*inner) && inner->children.size() == 1 && (inner->kind == Kind::component || inner->kind == Kind::wrapper || inner->kind == Kind::scrollReader)) {
        inner = inner->children.front().get();
    }
    if (isTarget(*inner)) {
        return inner;
    }
    for (const Node* n = &node; n; n = n->parent) {
        if (isTarget(*n)) {
            return n;
        }
        // The climb stops at the tab view, so a tap on plain tab content is not credited to a
        // target that encloses the whole tab view.
        if (n->parent && n->parent->kind == Kind::tabView) {
            // A tab item's icon and title select it; the bar hit-tests to the icon.
            const auto& siblings = n->parent->children;
            // Children come in threes, and the first of each three is the target. Index 5 gives 5
            // - 2 = 3; index 4 is a middle child, matches nothing and ends in null.
            for (std::size_t i = 0; i < siblings.size(); ++i) {
                if (siblings[i].get() == n && i % 3 != 1) {
                    return siblings[i - i % 3].get();
                }
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Frames leave out offsets, so those of the node and its ancestors are added. A frame centred at
// (50, 20) with its own offset (0, 10) and a parent's (5, 0) is drawn around (55, 30).
Point TestHost::drawnCentre(const Node& node) const
{
    Point p { node.frame.midX(), node.frame.midY() };
    for (const Node* n = &node; n; n = n->parent) {
        if (n->mods.offset) {
            p.x += n->mods.offset->x;
            p.y += n->mods.offset->y;
        }
    }
    return p;
}

void TestHost::tap(const Node& node)
{
    const Node* target = owningTarget(node);
    if (!target) {
        fail("nothing to tap at " + describe(node));
    }
    if (target->disabled) {
        fail("tap refused: " + describe(*target) + " is disabled");
    }
    // The point comes from the node passed in, not from its target, so tapping a label presses the
    // button where the label is drawn.
    const Point p = drawnCentre(node);
    const Node* hit = host_.targetAt(p);
    // Asking the host first turns a covered or misplaced target into a failure that names what
    // lies there, instead of a press on the wrong view.
    if (hit != target) {
        fail("a tap at (" + format(p.x) + ", " + format(p.y) + ") meant for " + describe(*target) + " reaches " + (hit ? describe(*hit) : std::string("nothing")));
    }
    // Layout is in points and pointer input in pixels: (100, 50) at scale 2 is sent as (200, 100).
    const double s = host_.scale();
    host_.pointerDown(p.x * s, p.y * s);
    host_.pointerUp(p.x * s, p.y * s);
    drain();
}

std::vector<AlertInfo> TestHost::alerts() const
{
    std::vector<AlertInfo> result;
    for (const auto& active : host_.presentations()) {
        const Presentation& p = active.presentation;
        if (p.type != Presentation::Type::alert) {
            continue;
        }
        AlertInfo info { p.title, p.message, {} };
        for (const auto& button : p.buttons) {
            info.buttons.push_back(button.title);
        }
        // An alert declared without buttons is reported with a single "OK".
        if (info.buttons.empty()) {
            info.buttons.push_back("OK");
        }
        result.push_back(std::move(info));
    }
    return result;
}

void TestHost::dismissAlert(const std::string& button)
{
    if (alerts().empty()) {
        fail("no alert is shown");
    }
    // Only the last layer, the topmost, is searched, so a button with the same title further down
    // cannot be pressed by mistake.
    const auto layers = host_.layers();
    const Node* found = nullptr;
    walk(*layers.back(), [&](const Node& node) {
        if (!found && node.kind == Kind::button) {
            const std::string title = menuTitle(node);
            if (title == button) {
                found = &node;
            }
        }
        return !found;
    });
    if (!found) {
        fail("the alert has no button \"" + button + "\"");
    }
    tap(*found);
}

std::vector<std::string> TestHost::menuItems(const Node& menu, const std::vector<std::string>& path)
{
    if (menu.kind != Kind::menu) {
        fail(describe(menu) + " is no menu");
    }
    // Reads the entries from the menu node itself, so nothing is tapped and the menu need not be
    // open.
    const auto entries = menuEntriesAt(menu, path);
    if (!entries) {
        fail("the menu has no submenu along the path given");
    }
    std::vector<std::string> titles;
    for (const Node* entry : *entries) {
        titles.push_back(menuTitle(*entry));
    }
    return titles;
}

void TestHost::chooseMenuItem(const Node& menu, const std::vector<std::string>& path)
{
    if (path.empty()) {
        fail("no menu item named");
    }
    // Copied before the tap, because the tap drains the host and the node should not be read after
    // that.
    const std::uint64_t identity = menu.identity;
    tap(menu);
    if (!host_.openMenu() || host_.openMenu()->identity != identity) {
        fail("the menu did not open");
    }
    for (const auto& title : path) {
        // Rows are found by id, which has to equal the title. Each tap drains before the next
        // lookup, so a submenu's rows can appear before they are sought.
        const Node& row = findId(title);
        if (row.kind == Kind::button && row.disabled) {
            fail("tap refused: the menu item \"" + title + "\" is disabled");
        }
        tap(row);
    }
}

void TestHost::selectTab(const std::string& title)
{
    // The text must be a direct child of the tab view; the same words inside a tab's content do
    // not count.
    const Node* item = first([&](const Node& n) { return n.kind == Kind::text && n.text == title && n.parent && n.parent->kind == Kind::tabView; });
    if (!item) {
        fail("no tab \"" + title + "\"");
    }
    tap(*item);
}

void TestHost::type(const Node& field, const std::string& text)
{
    if (field.kind != Kind::searchField) {
        fail(describe(field) + " is no search field");
    }
    const std::uint64_t identity = field.identity;
    tap(field);
    // Text input goes to the host and not to a given field, so the focus is checked before any
    // text is sent.
    if (host_.focusedField() != identity) {
        fail("the search field did not take the focus");
    }
    host_.textInput(text);
    drain();
}

void TestHost::drag(Point from, double dx, double dy)
{
    const double s = host_.scale();
    host_.pointerDown(from.x * s, from.y * s);
    // Four equal moves, so a dx of 40 passes 10, 20, 30 and 40, and the release lands where the
    // last move ended. Nothing is drained until the pointer is up.
    for (int step = 1; step <= 4; ++step) {
        host_.pointerMove((from.x + dx * step / 4) * s, (from.y + dy * step / 4) * s);
    }
    host_.pointerUp((from.x + dx) * s, (from.y + dy) * s);
    drain();
}

std::string TestHost::dump() const
{
    std::ostringstream out;
    for (const Node* layer : host_.layers()) {
        walk(*layer, [&](const Node& node) {
            int depth = 0;
            for (const Node* p = node.parent; p; p = p->parent) {
                ++depth;
            }
            out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << describe(node) << "\n";
            return true;
        });
    }
    return out.str();
}

std::array<int, 4> TestHost::pixel(Point point)
{
    host_.paint();
    // Truncates to the pixel that holds the point: 10.3 at scale 2 is 20.6, which gives column 20.
    const int x = static_cast<int>(point.x * host_.scale()), y = static_cast<int>(point.y * host_.scale());
    const auto rgba = host_.copyRGBA({ x, y, 1, 1 });
    if (rgba.size() < 4) {
        fail("no pixel at (" + format(point.x) + ", " + format(point.y) + ")");
    }
    const int a = rgba[3];
    // Divides the alpha back out, rounding to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128. Zero alpha gives 0 instead of a division by zero.
    const auto straight = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
    return { straight(rgba[0]), straight(rgba[1]), straight(rgba[2]), a };
}

} // namespace UI::Testing

// One node of the retained view tree: what the view is, its modifiers and handlers, and its laid-out place.
#pragma once

#include "Binding.h"
#include "Color.h"
#include "Environment.h"
#include "Font.h"
#include "Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace UI {

class Context;
class View;
struct Node;
using NodePtr = std::shared_ptr<Node>;
struct Bitmap;

enum class Kind {
    empty,
    group, // splices its children into its parent (a for-each)
    wrapper, // carries the modifiers that a node had already taken in an earlier order
    component,
    vstack,
    hstack,
    zstack,
    spacer,
    geometryReader,
    lazyVGrid,
    lazyVStack,
    scrollView,
    scrollReader,
    text,
    image,
    shape,
    gradient,
    material,
    progress,
    button,
    searchField,
    tabView,
    navigation,
    menu,
};

const char* kindName(Kind kind);

enum class Axis { vertical,
    horizontal };
enum class ContentMode { none,
    fit,
    fill };
enum class ShapeKind { rectangle,
    circle,
    roundedRectangle,
    capsule };
enum class ButtonRole { none,
    cancel,
    destructive };

struct FrameSpec {
    std::optional<double> width, height; // fixed
    std::optional<double> minWidth, maxWidth, minHeight, maxHeight; // flexible
    Alignment alignment;
    bool isFixed() const { return !minWidth && !maxWidth && !minHeight && !maxHeight; }
};

struct Shadow {
    Color color = Color::black().opacity(0.33);
    double radius = 0;
    double x = 0;
    double y = 0;
};

struct Animation {
    enum class Curve { linear,
        easeIn,
        easeOut,
        easeInOut,
        spring } curve
        = Curve::easeInOut;
    double duration = 0.35;
    static Animation easeInOut(double duration) { return { Curve::easeInOut, duration }; }
    static Animation standard() { return {}; }
};

// A column of a lazy grid: fixed, or flexible between a minimum and a maximum width.
struct GridItem {
    enum class Type { fixed,
        flexible } type
        = Type::flexible;
    double minimum = 10;
    double maximum = infinity;
    std::optional<double> spacing;
    static GridItem flexible(double minimum = 10, double maximum = infinity) { return { Type::flexible, minimum, maximum, {} }; }
    static GridItem fixed(double width) { return { Type::fixed, width, width, {} }; }
};

struct GradientStop {
    Color color;
    double location = 0;
};

// Where an image's pixels come from: an asset by name, a system symbol, or a bitmap in memory.
struct ImageSource {
    enum class Type { asset,
        symbol,
        bitmap } type
        = Type::asset;
    std::string name;
    std::shared_ptr<const Bitmap> bitmap;
};

struct AlertButton {
    std::string title;
    ButtonRole role = ButtonRole::none;
    std::function<void()> action;
};

struct Presentation {
    enum class Type { sheet,
        fullScreenCover,
        alert } type
        = Type::sheet;
    Binding<bool> isPresented;
    std::function<View()> content; // sheets and covers
    std::string title; // alerts
    std::string message;
    std::vector<AlertButton> buttons;
};

// The pieces of modifier state that are ordered: a modifier that comes after one of a later rank wraps the node.
enum class Layer { none,
    padding,
    frame,
    background,
    overlay,
    clip,
    shadow,
    opacity,
    scale,
    offset };

struct Modifiers {
    std::optional<EdgeInsets> padding;
    std::optional<FrameSpec> frame;
    NodePtr background;
    NodePtr overlay;
    Alignment overlayAlignment;
    std::optional<double> cornerRadius; // clips to a rounded rectangle
    bool clipped = false;
    std::optional<Shadow> shadow;
    std::optional<double> opacity;
    std::optional<double> scale;
    std::optional<Point> offset;
    Layer top = Layer::none;

    std::optional<std::string> id;
    std::optional<double> zIndex; // drawing order among siblings; higher is drawn later and hit first
    std::optional<Animation> animation;
    std::optional<bool> statusBarHidden;
    std::optional<bool> disabled;
    std::optional<bool> navigationBarHidden;
    std::optional<Color> tint;
    std::vector<std::function<void(Environment&)>> environment;
    bool ignoresSafeArea = false;
    bool scrollDisabled = false; // the player cannot scroll it; scrolls asked for by the views still move it
};

struct ChangeHandler {
    // Compares the new value with the one kept from the last render; runs the action when it differs.
    std::function<bool(std::shared_ptr<void>& kept)> check;
};

struct TimerHandler {
    double interval = 0;
    std::function<void()> action;
};

struct TaskHandle;

struct Handlers {
    std::vector<std::function<void()>> onAppear;
    std::vector<std::function<void()>> onDisappear;
    std::vector<ChangeHandler> onChange;
    std::vector<std::function<void(const std::shared_ptr<TaskHandle>&)>> tasks;
    std::vector<TimerHandler> timers;
    std::vector<std::function<void()>> onOrientationChange;
    std::function<void()> onTap;
    bool empty() const
    {
        return onAppear.empty() && onDisappear.empty() && onChange.empty() && tasks.empty() && timers.empty() && onOrientationChange.empty();
    }
};

struct TabEntry {
    std::function<bool()> isSelected;
    std::function<void()> select;
    std::string title;
    NodePtr icon;
    NodePtr content;
};

struct SearchSpec {
    Binding<std::string> text;
    std::string prompt;
    bool alwaysVisible = false;
};

// A horizontal scroll view that turns whole pages: each child is one page the width of the view,
// a drag or a sideways wheel notch snaps to a page, and the selection follows both ways.
struct Paging {
    Binding<int> selection;
    bool slides = true; // off: a new selection shows at once
};

struct GeometryProxy {
    Size size;
    Rect frame; // in host coordinates
};

class ScrollProxy;

struct Node {
    Kind kind = Kind::empty;
    std::vector<NodePtr> children;
    Modifiers mods;
    Handlers handlers;
    std::vector<Presentation> presentations;

    // Stacks, grids and frames.
    Alignment alignment;
    std::optional<double> spacing;
    std::optional<double> minLength; // spacers
    Axis axis = Axis::vertical;
    std::vector<GridItem> columns;
    bool showsIndicators = true;
    std::optional<Paging> paging;
    std::optional<Color> pressedHighlight; // a control drawn over this colour while pressed, instead of dimmed

    // Leaves.
    std::string text;
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<int> lineLimit;
    std::optional<double> minimumScale; // text: how far the font may shrink to fit before it is cut
    ImageSource image;
    bool resizable = false;
    bool templateRendering = false;
    ContentMode contentMode = ContentMode::none;
    std::optional<double> blurRadius;
    bool blurOpaque = false;
    bool inverted = false;
    ShapeKind shape = ShapeKind::rectangle;
    double shapeRadius = 0;
    std::vector<GradientStop> stops;
    UnitPoint startPoint = UnitPoint::top();
    UnitPoint endPoint = UnitPoint::bottom();
    double progress = 0;

    // Controls and containers with behaviour.
    std::function<void()> action;
    ButtonRole role = ButtonRole::none;
    std::optional<SearchSpec> search; // a search field's binding, or the searchable modifier on a navigation root
    Binding<bool> focus;
    std::vector<TabEntry> tabs;
    std::vector<NodePtr> menuItems;
    std::function<View(Context&)> body;
    const void* typeTag = nullptr;
    std::function<View(const GeometryProxy&)> geometryBody;
    std::function<View(const ScrollProxy&)> scrollBody;

    // Filled by the resolver: identity, inherited environment, parent.
    Node* parent = nullptr;
    std::uint64_t identity = 0;
    std::string idPart;
    Environment env;
    bool disabled = false;
    unsigned pass = 0;
    bool hidden = false; // resolved but not shown (a tab not selected)
    bool offscreen = false; // culled by a lazy container: not shown, not appeared
    bool deferred = false; // a lazy container's child whose body is built only when it comes near the screen

    // Filled by layout, in host coordinates before offsets and scaling.
    Rect frame;
    Rect content;
    Size contentSize; // scroll views: the size of their content
    struct Measured {
        Proposal proposal;
        Size size;
    };
    std::array<Measured, 4> cache {};
    int cacheCount = 0;
    int cacheNext = 0;
    std::shared_ptr<void> textLayout;
    double scrollOffset = 0;

    std::string path() const;
    bool isDisabled() const { return disabled; }
};

// A node's children in drawing order: by their z index, siblings of one index in their own order.
std::vector<const Node*> drawingOrder(const Node& node);

// Visits the shown nodes in drawing order (background, children, overlay); `visit` returns whether to go
// into the node's subtree.
template <class Visit>
void walkShown(const Node& node, Visit&& visit)
{
    if (node.hidden || node.offscreen || !visit(node)) {
        return;
    }
    if (node.mods.background) {
        walkShown(*node.mods.background, visit);
    }
    for (const auto& child : node.children) {
        walkShown(*child, visit);
    }
    if (node.mods.overlay) {
        walkShown(*node.mods.overlay, visit);
    }
}

} // namespace UI

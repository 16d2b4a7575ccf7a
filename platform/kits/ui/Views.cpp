// The view builders: each makes one node of its kind.
#include "Views.h"

#include <algorithm>
#include <atomic>

namespace UI {

namespace {
// Fields that the calling builder does not set keep Node's defaults.
NodePtr make(Kind kind)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    return node;
}

// Moves the nodes over in order and leaves the views empty, so callers give up their vector with
// std::move.
void adopt(Node& node, std::vector<View> children)
{
    node.children.reserve(children.size());
    for (auto& child : children) {
        node.children.push_back(std::move(child).release());
    }
}
}

// An absent spacing is passed on as absent; the default is not filled in here.
View detail::stack(Kind kind, StackOptions options, std::vector<View> children)
{
    auto node = make(kind);
    node->alignment = options.alignment;
    node->spacing = options.spacing;
    adopt(*node, std::move(children));
    return View(std::move(node));
}

View EmptyView()
{
    return View(make(Kind::empty));
}

View Group(std::vector<View> children)
{
    auto node = make(Kind::group);
    adopt(*node, std::move(children));
    return View(std::move(node));
}

// Only the horizontal half of the alignment is set; the vertical half keeps its default.
View LazyVGrid(std::vector<GridItem> columns, std::vector<View> children, std::optional<double> spacing, HorizontalAlignment alignment)
{
    auto node = make(Kind::lazyVGrid);
    node->columns = std::move(columns);
    node->spacing = spacing;
    node->alignment.horizontal = alignment;
    adopt(*node, std::move(children));
    return View(std::move(node));
}

View Spacer(std::optional<double> minLength)
{
    auto node = make(Kind::spacer);
    node->minLength = minLength;
    return View(std::move(node));
}

// Takes one content view, so several views must first be put in a container.
View ScrollView(Axis axis, View content, bool showsIndicators)
{
    auto node = make(Kind::scrollView);
    node->axis = axis;
    node->showsIndicators = showsIndicators;
    node->children.push_back(std::move(content).release());
    return View(std::move(node));
}

// Builds a horizontal scroll view with paging, then lays the page dots over it in a ZStack. The
// lit dot is worked out from selection.get() while building, so the view must be built again to
// light another one.
View PagedScrollView(Binding<int> selection, std::vector<View> pages, PageIndexDisplay dots, bool slides)
{
    // Taken before pages is moved into the node, after which its size no longer gives the number
    // of pages.
    const std::size_t count = pages.size();
    auto node = make(Kind::scrollView);
    node->axis = Axis::horizontal;
    node->showsIndicators = false;
    // The selection is copied, not moved, because the dots read it again below.
    node->paging = Paging { selection, slides };
    adopt(*node, std::move(pages));
    // The pages keep their place in the tree whether the dots show or not, so they keep their scroll offset.
    std::vector<View> layers;
    layers.push_back(View(std::move(node)).id("pages"));
    // A single page gets no dots. The test also guards the clamp below, whose upper bound would be
    // -1, under its lower bound, if there were no pages.
    if (dots == PageIndexDisplay::automatic && count > 1) {
        // An out-of-range selection lights the nearest dot, without being changed itself: with 3
        // pages, 7 gives 2 and -1 gives 0.
        const int current = std::clamp(selection.get(), 0, static_cast<int>(count) - 1);
        std::vector<View> marks;
        for (std::size_t i = 0; i < count; ++i) {
            marks.push_back(Circle().fill(Color::whiteColor().opacity(static_cast<int>(i) == current ? 1 : 0.45)).frame(7.0, 7.0));
        }
        // The order of the modifiers matters: the insets before the background make room around
        // the dots inside the capsule, and the 12 after it lifts the capsule off the bottom edge.
        // Three dots take 3 * 7 + 2 * 8 = 37 across before the insets.
        layers.push_back(HStack(StackOptions { {}, 8.0 }, std::move(marks))
                             .padding(EdgeInsets { 5, 10, 5, 10 })
                             .background(Capsule().fill(Color::black().opacity(0.25)))
                             .padding(Edge::bottom, 12)
                             .id("page-dots"));
    }
    return ZStack(StackOptions { Alignment::bottom(), {} }, std::move(layers));
}

namespace {
// Atomic, so that setting it on one thread and reading it on another is no data race.
std::atomic<bool> animationsOn { true };
}

void setAnimationsEnabled(bool enabled)
{
    animationsOn = enabled;
}

bool animationsEnabled()
{
    return animationsOn;
}

// Only stores the function: it needs a GeometryProxy, which is not at hand while the tree is being
// described.
View GeometryReader(std::function<View(const GeometryProxy&)> content)
{
    auto node = make(Kind::geometryReader);
    node->geometryBody = std::move(content);
    return View(std::move(node));
}

View ScrollViewReader(std::function<View(const ScrollProxy&)> content)
{
    auto node = make(Kind::scrollReader);
    node->scrollBody = std::move(content);
    return View(std::move(node));
}

View Text(std::string text)
{
    auto node = make(Kind::text);
    node->text = std::move(text);
    return View(std::move(node));
}

View Image(std::string assetName)
{
    auto node = make(Kind::image);
    node->image.type = ImageSource::Type::asset;
    node->image.name = std::move(assetName);
    return View(std::move(node));
}

// The same node kind as Image(), told apart by the source type. Template rendering is on from the
// start, as if renderingTemplate() had been called.
View SystemImage(std::string symbolName)
{
    auto node = make(Kind::image);
    node->image.type = ImageSource::Type::symbol;
    node->image.name = std::move(symbolName);
    node->templateRendering = true;
    return View(std::move(node));
}

// Shares the caller's bitmap through the pointer, so no pixels are copied.
View Image(std::shared_ptr<const Bitmap> bitmap)
{
    auto node = make(Kind::image);
    node->image.type = ImageSource::Type::bitmap;
    node->image.bitmap = std::move(bitmap);
    return View(std::move(node));
}

namespace {
// Base of the shape builders. Only RoundedRectangle() passes a radius; the others leave it at 0
// and differ by kind. The colour is left to fill().
View shape(ShapeKind kind, double radius = 0)
{
    auto node = make(Kind::shape);
    node->shape = kind;
    node->shapeRadius = radius;
    return View(std::move(node));
}
}

View Fill(Color color)
{
    return shape(ShapeKind::rectangle).fill(color);
}
View Rectangle()
{
    return shape(ShapeKind::rectangle);
}
View Circle()
{
    return shape(ShapeKind::circle);
}
View RoundedRectangle(double cornerRadius)
{
    return shape(ShapeKind::roundedRectangle, cornerRadius);
}
View Capsule()
{
    return shape(ShapeKind::capsule);
}

// The stops are stored as given, neither sorted nor checked.
View LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end)
{
    auto node = make(Kind::gradient);
    node->stops = std::move(stops);
    node->startPoint = start;
    node->endPoint = end;
    return View(std::move(node));
}

View ThinMaterial()
{
    return View(make(Kind::material));
}

View ProgressView(double value, double total)
{
    auto node = make(Kind::progress);
    // Stored as a fraction from 0 to 1: 3 of 4 gives 0.75 and 5 of 4 gives 1. A total of zero or
    // less gives 0, which also avoids dividing by zero.
    node->progress = total > 0 ? std::clamp(value / total, 0.0, 1.0) : 0.0;
    return View(std::move(node));
}

View Button(std::function<void()> action, View label, ButtonRole role)
{
    auto node = make(Kind::button);
    node->action = std::move(action);
    node->role = role;
    node->children.push_back(std::move(label).release());
    return View(std::move(node));
}

// Makes the title a Text label, so a titled button has the same node structure as one with a label
// view.
View Button(std::string title, std::function<void()> action, ButtonRole role)
{
    return Button(std::move(action), Text(std::move(title)), role);
}

// Uses the same SearchSpec as searchable(), but on a node of its own and with alwaysVisible fixed
// to true.
View SearchField(Binding<std::string> text, std::string prompt)
{
    auto node = make(Kind::searchField);
    node->search = SearchSpec { std::move(text), std::move(prompt), true };
    return View(std::move(node));
}

View NavigationStack(View root)
{
    auto node = make(Kind::navigation);
    node->children.push_back(std::move(root).release());
    return View(std::move(node));
}

// The label is the only child; the items go to menuItems, so code that walks the children does not
// meet them.
View Menu(View label, std::vector<View> items)
{
    auto node = make(Kind::menu);
    node->children.push_back(std::move(label).release());
    for (auto& item : items) {
        node->menuItems.push_back(std::move(item).release());
    }
    return View(std::move(node));
}

// Each entry already holds its icon and content nodes, released by TabView(), so nothing is added
// to the children.
View detail::tabView(std::vector<TabEntry> entries)
{
    auto node = make(Kind::tabView);
    node->tabs = std::move(entries);
    return View(std::move(node));
}

} // namespace UI

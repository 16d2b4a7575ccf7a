// The views the kit offers: containers, leaves, controls and presentation containers.
#pragma once

#include "View.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace UI {

struct StackOptions {
    Alignment alignment;
    std::optional<double> spacing; // absent: the default spacing
};

namespace detail {
View stack(Kind kind, StackOptions options, std::vector<View> children);
template <class... C>
std::vector<View> collect(C&&... children)
{
    std::vector<View> views;
    views.reserve(sizeof...(C));
    (views.push_back(View(std::forward<C>(children))), ...);
    return views;
}
}

inline constexpr double defaultSpacing = 8;

View EmptyView();
// Children spliced into the enclosing container, as a for-each gives them.
View Group(std::vector<View> children);

template <class... C>
View VStack(StackOptions options, C&&... children)
{
    return detail::stack(Kind::vstack, options, detail::collect(std::forward<C>(children)...));
}
template <class... C>
View VStack(C&&... children)
{
    return detail::stack(Kind::vstack, {}, detail::collect(std::forward<C>(children)...));
}
inline View VStack(StackOptions options, std::vector<View> children)
{
    return detail::stack(Kind::vstack, options, std::move(children));
}

template <class... C>
View HStack(StackOptions options, C&&... children)
{
    return detail::stack(Kind::hstack, options, detail::collect(std::forward<C>(children)...));
}
template <class... C>
View HStack(C&&... children)
{
    return detail::stack(Kind::hstack, {}, detail::collect(std::forward<C>(children)...));
}
inline View HStack(StackOptions options, std::vector<View> children)
{
    return detail::stack(Kind::hstack, options, std::move(children));
}

template <class... C>
View ZStack(StackOptions options, C&&... children)
{
    return detail::stack(Kind::zstack, options, detail::collect(std::forward<C>(children)...));
}
template <class... C>
View ZStack(C&&... children)
{
    return detail::stack(Kind::zstack, {}, detail::collect(std::forward<C>(children)...));
}
inline View ZStack(StackOptions options, std::vector<View> children)
{
    return detail::stack(Kind::zstack, options, std::move(children));
}

inline View LazyVStack(StackOptions options, std::vector<View> children)
{
    return detail::stack(Kind::lazyVStack, options, std::move(children));
}
// A grid that fills rows of `columns`; `spacing` is the gap between rows.
View LazyVGrid(std::vector<GridItem> columns, std::vector<View> children, std::optional<double> spacing = {}, HorizontalAlignment alignment = HorizontalAlignment::center);

View Spacer(std::optional<double> minLength = {});
View ScrollView(Axis axis, View content, bool showsIndicators = true);
inline View ScrollView(View content)
{
    return ScrollView(Axis::vertical, std::move(content));
}
View GeometryReader(std::function<View(const GeometryProxy&)> content);

enum class PageIndexDisplay { automatic, // dots under the pages when there is more than one
    never };
// Pages side by side, one in view; swiping or a sideways wheel notch turns to the next or previous
// page, and `selection` is the page in view both ways. The dots always stand on their backdrop.
// Without `slides`, a page selected in code or let go shows at once.
View PagedScrollView(Binding<int> selection, std::vector<View> pages, PageIndexDisplay dots = PageIndexDisplay::automatic, bool slides = true);

// The app-wide switch of view animations (on at start): off, pages turn at once instead of sliding.
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

// The scroll reader's controller: scrolls the enclosing scroll views to the view with an id.
class ScrollProxy {
public:
    using Request = std::function<void(const std::string& id, std::optional<UnitPoint> anchor)>;
    using Query = std::function<std::optional<std::string>(UnitPoint anchor)>;
    ScrollProxy() = default;
    explicit ScrollProxy(Request request, Query query = {})
        : request_(std::move(request))
        , query_(std::move(query))
    {
    }
    void scrollTo(const std::string& id, std::optional<UnitPoint> anchor = {}) const
    {
        if (request_) {
            request_(id, anchor);
        }
    }
    // The id of the content's child under a point of the reader's scroll view as last laid out
    // (the top of the viewport for UnitPoint::top()), or none.
    std::optional<std::string> idAt(UnitPoint anchor) const { return query_ ? query_(anchor) : std::nullopt; }
    bool isValid() const { return static_cast<bool>(request_); }

private:
    Request request_;
    Query query_;
};
View ScrollViewReader(std::function<View(const ScrollProxy&)> content);

template <class Items, class Key, class Build>
View ForEach(const Items& items, Key key, Build build)
{
    std::vector<View> views;
    for (const auto& item : items) {
        views.push_back(View(build(item)).id(key(item)));
    }
    return Group(std::move(views));
}

View Text(std::string text);
View Image(std::string assetName);
View SystemImage(std::string symbolName);
View Image(std::shared_ptr<const Bitmap> bitmap);
View Fill(Color color);
View Rectangle();
View Circle();
View RoundedRectangle(double cornerRadius);
View Capsule();
View LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end);
// The thin material: a translucent blur of what lies behind.
View ThinMaterial();
View ProgressView(double value, double total = 1);

View Button(std::function<void()> action, View label, ButtonRole role = ButtonRole::none);
View Button(std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none);
View SearchField(Binding<std::string> text, std::string prompt = {});
View NavigationStack(View root);
// A pull-down menu: its items are buttons (menu items) and menus (submenus), titled by their first text.
View Menu(View label, std::vector<View> items);

template <class T>
struct TabItem {
    T tag;
    std::string title;
    View icon;
    View content;
};

namespace detail {
View tabView(std::vector<TabEntry> entries);
}

template <class T>
View TabView(Binding<T> selection, std::vector<TabItem<T>> items)
{
    std::vector<TabEntry> entries;
    for (auto& item : items) {
        entries.push_back({ [selection, tag = item.tag] { return selection.get() == tag; },
            [selection, tag = item.tag] { selection.set(tag); },
            item.title, std::move(item.icon).release(), std::move(item.content).release() });
    }
    return detail::tabView(std::move(entries));
}

} // namespace UI

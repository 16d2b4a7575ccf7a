// Points, sizes, rectangles, insets, alignments and size proposals of the view layout, in points.
#pragma once

#include <algorithm>
#include <limits>
#include <optional>

namespace UI {

// As a proposed length this asks a child for its largest size. Arithmetic needs care, since
// infinity minus infinity is not a number.
inline constexpr double infinity = std::numeric_limits<double>::infinity();

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// An origin with a size, y growing downwards. Nothing keeps the size positive; isEmpty() treats
// zero and negative lengths alike.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Size size() const { return { width, height }; }
    // The right and bottom edges are excluded, so of two rectangles meeting at x = 10 only the
    // second contains a point there.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    bool intersects(const Rect& o) const { return x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY(); }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    Rect offsetBy(double dx, double dy) const { return { x + dx, y + dy, width, height }; }
    // Takes the inset off both sides, and negative values grow the rectangle. Too large an inset
    // gives a negative size: width 10 inset by 6 becomes -2, which isEmpty() reports.
    Rect insetBy(double dx, double dy) const { return { x + dx, y + dy, width - 2 * dx, height - 2 * dy }; }
    Rect united(const Rect& o) const
    {
        // An empty rectangle adds nothing, not even its position, so a union can be gathered
        // starting from a default Rect without pulling in the origin.
        if (isEmpty()) {
            return o;
        }
        if (o.isEmpty()) {
            return *this;
        }
        const double left = std::min(x, o.x), top = std::min(y, o.y);
        return { left, top, std::max(maxX(), o.maxX()) - left, std::max(maxY(), o.maxY()) - top };
    }
    Rect intersection(const Rect& o) const
    {
        const double left = std::max(x, o.x), top = std::max(y, o.y);
        const double right = std::min(maxX(), o.maxX()), bottom = std::min(maxY(), o.maxY());
        // No overlap gives the zero rectangle at the origin, so its position means nothing.
        // Otherwise {0, 0, 10, 10} and {5, 5, 10, 10} give {5, 5, 5, 5}.
        if (right <= left || bottom <= top) {
            return {};
        }
        return { left, top, right - left, bottom - top };
    }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Each side is one bit and the combined values are sums: horizontal is 2 + 8, vertical 1 + 4. As a
// scoped enum it needs a cast before bits can be tested.
enum class Edge { top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    horizontal = 10,
    vertical = 5,
    all = 15 };

enum class HorizontalAlignment { leading,
    center,
    trailing };
enum class VerticalAlignment { top,
    center,
    bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment top() { return { HorizontalAlignment::center, VerticalAlignment::top }; }
    static constexpr Alignment bottom() { return { HorizontalAlignment::center, VerticalAlignment::bottom }; }
    static constexpr Alignment leading() { return { HorizontalAlignment::leading, VerticalAlignment::center }; }
    static constexpr Alignment trailing() { return { HorizontalAlignment::trailing, VerticalAlignment::center }; }
    static constexpr Alignment topLeading() { return { HorizontalAlignment::leading, VerticalAlignment::top }; }
    static constexpr Alignment topTrailing() { return { HorizontalAlignment::trailing, VerticalAlignment::top }; }
    static constexpr Alignment bottomLeading() { return { HorizontalAlignment::leading, VerticalAlignment::bottom }; }
    static constexpr Alignment bottomTrailing() { return { HorizontalAlignment::trailing, VerticalAlignment::bottom }; }

    // Where a box of `inner` size sits inside `outer`.
    Point place(Size inner, const Rect& outer) const
    {
        // Starts at the leading top corner, so those two cases need no branch. A box larger than
        // `outer` is not clamped: centring width 120 in 100 shifts x by -10, spilling equally on
        // both sides.
        double x = outer.x, y = outer.y;
        if (horizontal == HorizontalAlignment::center) {
            x += (outer.width - inner.width) / 2;
        } else if (horizontal == HorizontalAlignment::trailing) {
            x += outer.width - inner.width;
        }
        if (vertical == VerticalAlignment::center) {
            y += (outer.height - inner.height) / 2;
        } else if (vertical == VerticalAlignment::bottom) {
            y += outer.height - inner.height;
        }
        return { x, y };
    }
    bool operator==(const Alignment&) const = default;
};

// A unit point inside a box: (0, 0) is the top-leading corner, (1, 1) the bottom-trailing one.
struct UnitPoint {
    // The default is the centre. Values outside 0 to 1 are not rejected and name points beyond the
    // box.
    double x = 0.5;
    double y = 0.5;
    static constexpr UnitPoint center() { return { 0.5, 0.5 }; }
    static constexpr UnitPoint top() { return { 0.5, 0 }; }
    static constexpr UnitPoint bottom() { return { 0.5, 1 }; }
    static constexpr UnitPoint leading() { return { 0, 0.5 }; }
    static constexpr UnitPoint trailing() { return { 1, 0.5 }; }
    bool operator==(const UnitPoint&) const = default;
};

// What a parent offers a child: a length per axis, or none (the child's ideal length); infinity asks for the largest.
struct Proposal {
    // No value and 0 are different offers: none leaves the length to the child, while 0 offers no
    // room.
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const Proposal&) const = default;
};

} // namespace UI

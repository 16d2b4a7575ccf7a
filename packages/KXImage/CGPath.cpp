/*
 * Records a path as a list of elements, each a kind with the points it needs, in the order of the
 * calls. Rectangles and ellipses are broken down into the same elements, so whoever walks the list
 * meets no further kinds. Coordinates are stored as given, and the bounding box is worked out anew
 * on each call.
 */
#include "CGPath.h"

#include <algorithm>
#include <limits>

void CGPath::move(CGPoint to)
{
    elements_.push_back({ Element::moveTo, { to } });
}

void CGPath::addLine(CGPoint to)
{
    elements_.push_back({ Element::lineTo, { to } });
}

// Control points are stored before the end point, so the last point is where the segment ends.
void CGPath::addQuadCurve(CGPoint control, CGPoint to)
{
    elements_.push_back({ Element::quadCurveTo, { control, to } });
}

void CGPath::addCurve(CGPoint control1, CGPoint control2, CGPoint to)
{
    elements_.push_back({ Element::curveTo, { control1, control2, to } });
}

void CGPath::closeSubpath()
{
    elements_.push_back({ Element::closeSubpath, {} });
}

void CGPath::addRect(CGRect rect)
{
    move({ rect.x, rect.y });
    addLine({ rect.x + rect.width, rect.y });
    addLine({ rect.x + rect.width, rect.y + rect.height });
    addLine({ rect.x, rect.y + rect.height });
    closeSubpath();
}

void CGPath::addEllipse(CGRect rect)
{
    // Four cubic arcs; the control distance 0.5523 makes each a close quarter circle.
    constexpr double k = 0.5522847498;
    const double rx = rect.width / 2, ry = rect.height / 2;
    const double cx = rect.x + rx, cy = rect.y + ry;
    // Starts at the largest x and runs towards larger y first.
    move({ cx + rx, cy });
    addCurve({ cx + rx, cy + k * ry }, { cx + k * rx, cy + ry }, { cx, cy + ry });
    addCurve({ cx - k * rx, cy + ry }, { cx - rx, cy + k * ry }, { cx - rx, cy });
    addCurve({ cx - rx, cy - k * ry }, { cx - k * rx, cy - ry }, { cx, cy - ry });
    addCurve({ cx + k * rx, cy - ry }, { cx + rx, cy - k * ry }, { cx + rx, cy });
    closeSubpath();
}

CGRect CGPath::boundingBox() const
{
    // The limits start reversed, so the first point replaces all four. For a quadratic curve from
    // (0, 0) by (5, 10) to (10, 0) the box is 10 high, though the curve itself only reaches 5.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Element& element : elements_) {
        for (const CGPoint& point : element.points) {
            minX = std::min(minX, point.x), maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y), maxY = std::max(maxY, point.y);
        }
    }
    // Still reversed means that no point was seen.
    if (minX > maxX)
        return {};
    return { minX, minY, maxX - minX, maxY - minY };
}

// Each symbol is built in a unit square and scaled to the box, keeping its aspect.
#include "Symbols.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <map>

namespace UI {

namespace {
// Lays the two diagonals and sets the pen but leaves the stroke to the caller, so the same mark
// can be inked alone or cut out of a badge.
void cross(cairo_t* cr, double inset, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, inset, inset);
    cairo_line_to(cr, 1 - inset, 1 - inset);
    cairo_move_to(cr, 1 - inset, inset);
    cairo_line_to(cr, inset, 1 - inset);
}

void check(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 0.28, 0.52);
    cairo_line_to(cr, 0.44, 0.68);
    cairo_line_to(cr, 0.72, 0.34);
}

void star(cairo_t* cr)
{
    // Ten points 36 degrees apart alternate between radius 0.5 and 0.2, starting at -90 degrees,
    // which is straight up because cairo's y runs downwards. With the centre at y 0.53 the star
    // spans about 0.03 to 0.93.
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? 0.5 : 0.2;
        const double x = 0.5 + radius * std::cos(angle), y = 0.53 + radius * std::sin(angle);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A filled circle with a mark knocked out of it.
void badge(cairo_t* cr, const std::function<void()>& mark)
{
    // The group gives the clear operator a surface of its own; drawn straight to the target, the
    // mark would also wipe what was painted there before. Popping the group brings back the
    // operator and pen from before it.
    cairo_push_group(cr);
    cairo_arc(cr, 0.5, 0.5, 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    mark();
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

const std::map<std::string, std::function<void(cairo_t*)>>& symbols()
{
    static const std::map<std::string, std::function<void(cairo_t*)>> table {
        { "xmark", [](cairo_t* cr) { cross(cr, 0.12, 0.12); cairo_stroke(cr); } },
        { "xmark.circle.fill", [](cairo_t* cr) { badge(cr, [cr] { cross(cr, 0.32, 0.09); }); } },
        { "checkmark", [](cairo_t* cr) { check(cr, 0.12); cairo_stroke(cr); } },
        { "checkmark.circle.fill", [](cairo_t* cr) { badge(cr, [cr] { check(cr, 0.09); }); } },
        { "star.fill", [](cairo_t* cr) { star(cr); } },
        { "chevron.right", [](cairo_t* cr) {
             cairo_set_line_width(cr, 0.12);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
             cairo_move_to(cr, 0.35, 0.15);
             cairo_line_to(cr, 0.68, 0.5);
             cairo_line_to(cr, 0.35, 0.85);
             cairo_stroke(cr);
         } },
        { "magnifyingglass", [](cairo_t* cr) {
             cairo_set_line_width(cr, 0.11);
             cairo_arc(cr, 0.42, 0.42, 0.3, 0, 2 * M_PI);
             cairo_stroke(cr);
             // The handle starts on the ring, whose rim at 45 degrees lies at 0.42 + 0.3 x 0.707,
             // about 0.63.
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, 0.64, 0.64);
             cairo_line_to(cr, 0.9, 0.9);
             cairo_stroke(cr);
         } },
    };
    return table;
}
}

bool isSymbol(const std::string& name)
{
    return symbols().count(name) > 0;
}

bool drawSymbol(cairo_t* cr, const std::string& name, const Rect& box)
{
    const auto it = symbols().find(name);
    // An empty box gives false even for a known name; scaling by a zero side would put the cairo
    // context into an error state.
    if (it == symbols().end() || box.isEmpty()) {
        return false;
    }
    // A 40 by 20 box gives a side of 20 and a shift of 10 to the right, which centres the symbol.
    // Line widths scale too: 0.12 becomes 2.4.
    const double side = std::min(box.width, box.height);
    cairo_save(cr);
    cairo_translate(cr, box.x + (box.width - side) / 2, box.y + (box.height - side) / 2);
    cairo_scale(cr, side, side);
    it->second(cr);
    cairo_restore(cr);
    return true;
}

} // namespace UI

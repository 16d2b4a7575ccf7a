// The host's bitmap. A rebuild repaints everything; a scroll alone moves the pixels already painted inside the
// scroll view and paints only the strip that came into view, unless something drawn later covers the view.
#include "Host.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace UI {

namespace {
// Adds the offsets of the node and of its ancestors to the laid-out frame. Layout leaves
// mods.offset out of Node::frame, so comparing two raw frames would miss a shift. A frame at x 20
// with an offset of 10 on the node and 5 on its parent is drawn at x 35.
Rect drawnFrame(const Node& node)
{
    Rect r = node.frame;
    for (const Node* n = &node; n; n = n->parent) {
        if (n->mods.offset) {
            r = r.offsetBy(n->mods.offset->x, n->mods.offset->y);
        }
    }
    return r;
}

// Tells whether painting this subtree may touch the area. Backgrounds and overlays are asked
// first, then only leaves are tested by their frame: a container's own frame proves nothing, since
// it can span room its children leave blank.
bool drawsInto(const Node& node, const Rect& area)
{
    if (node.hidden || node.offscreen) {
        return false;
    }
    if (node.mods.background && drawsInto(*node.mods.background, area)) {
        return true;
    }
    if (node.mods.overlay && drawsInto(*node.mods.overlay, area)) {
        return true;
    }
    if (node.children.empty()) {
        return node.kind != Kind::empty && node.kind != Kind::spacer && drawnFrame(node).intersects(area);
    }
    for (const auto& child : node.children) {
        if (drawsInto(*child, area)) {
            return true;
        }
    }
    return false;
}
}

// Leaves paint() a viewport and a distance in points. A finite distance means the old pixels may
// be moved; NaN asks for the whole viewport to be painted again.
void Host::rememberScrollDamage(const Node& scroll, double before)
{
    bool movable = scroll.axis == Axis::vertical && !coveredAfter(scroll);
    for (const Node* n = &scroll; n && movable; n = n->parent) {
        // Moved pixels are only right when nothing between the view and the bitmap changes them.
        movable = !n->mods.opacity && !n->mods.scale && !n->mods.shadow && !n->mods.cornerRadius;
    }
    const Rect viewport = drawnFrame(scroll);
    const double moved = scroll.scrollOffset - before;
    if (!scrollDamage_.empty()) {
        auto& last = scrollDamage_.back();
        // Several moves of one view between paints add up; moves of several views are painted whole.
        if (last.first == viewport) {
            // Moves of 10 and then -4 add up to 6. NaN plus a number stays NaN, so a view once
            // marked for repainting stays marked until the next paint.
            last.second = movable ? last.second + moved : std::nan("");
            return;
        }
        for (auto& damage : scrollDamage_) {
            damage.second = std::nan("");
        }
        movable = false;
    }
    scrollDamage_.emplace_back(viewport, movable ? moved : std::nan(""));
}

// Climbs from the scroll view to the root. At each level only the siblings drawn after the branch
// just left can cover the view, as well as the parent's overlay, which is asked separately.
bool Host::coveredAfter(const Node& scroll) const
{
    if (!overlays_.empty() || menuLayer_) {
        return true;
    }
    const Rect area = drawnFrame(scroll);
    for (const Node *child = &scroll, *parent = scroll.parent; parent; child = parent, parent = parent->parent) {
        bool after = false;
        for (const Node* sibling : drawingOrder(*parent)) {
            if (after && drawsInto(*sibling, area)) {
                return true;
            }
            // Set after the test above, so the branch that holds the scroll view is not taken for
            // something covering it.
            after = after || sibling == child;
        }
        if (parent->mods.overlay && drawsInto(*parent->mods.overlay, area)) {
            return true;
        }
        if (parent->kind == Kind::tabView || parent->kind == Kind::navigation) {
            // Their bars are drawn after the content but beside it.
            continue;
        }
    }
    return false;
}

// Takes points, which the scale turns into bitmap pixels. The clip confines both the clearing and
// the layers, so the layers can be painted whole and still change only this rectangle.
void Host::paintRect(const Rect& rect)
{
    cairo_t* cr = cairo_create(drawingSurface());
    cairo_scale(cr, scale_, scale_);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Node* layer : layers()) {
        painter_->paint(cr, *layer);
    }
    cairo_destroy(cr);
}

PixelRect Host::paint()
{
    // Has to come first: the damage read below must include what the update itself adds.
    update();
    cairo_surface_t* const surface = drawingSurface();
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (fullDamage_) {
        fullDamage_ = false;
        scrollDamage_.clear();
        paintRect({ 0, 0, size_.width, size_.height });
        cairo_surface_flush(surface_);
        return { 0, 0, width, height };
    }
    PixelRect damage;
    // Grows the damage to the bounding box of both rectangles. The first one replaces the empty
    // box, which would otherwise pull the result towards the origin.
    const auto unite = [&damage](PixelRect r) {
        if (damage.isEmpty()) {
            damage = r;
            return;
        }
        const int x = std::min(damage.x, r.x), y = std::min(damage.y, r.y);
        damage = { x, y, std::max(damage.x + damage.width, r.x + r.width) - x, std::max(damage.y + damage.height, r.y + r.height) - y };
    };
    const auto damages = std::move(scrollDamage_);
    scrollDamage_.clear();
    for (const auto& [viewport, moved] : damages) {
        // Edges round outwards, so a pixel the viewport covers in part is included, and are then
        // held inside the bitmap.
        const int left = std::max(0, static_cast<int>(std::floor(viewport.x * scale_)));
        const int top = std::max(0, static_cast<int>(std::floor(viewport.y * scale_)));
        const int right = std::min(width, static_cast<int>(std::ceil(viewport.maxX() * scale_)));
        const int bottom = std::min(height, static_cast<int>(std::ceil(viewport.maxY() * scale_)));
        if (right <= left || bottom <= top) {
            continue;
        }
        const PixelRect area { left, top, right - left, bottom - top };
        const double shift = moved * scale_;
        // Pixels can move only by whole rows, and only if some old rows stay in view. At a scale
        // of 2, a move of 7.5 points is 15 rows and passes; 7.25 points is 14.5 rows and is
        // repainted, as is NaN.
        const bool movable = std::isfinite(shift) && std::abs(shift - std::round(shift)) < 1e-6 && std::abs(shift) < area.height;
        if (!movable) {
            paintRect({ area.x / scale_, area.y / scale_, area.width / scale_, area.height / scale_ });
            unite(area);
            continue;
        }
        const int rows = static_cast<int>(std::lround(shift));
        // Cairo needs the flush before its pixels are touched directly and the mark_dirty after,
        // or it may work from stale contents.
        cairo_surface_flush(surface_);
        unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const std::size_t bytes = static_cast<std::size_t>(area.width) * 4;
        if (rows > 0) {
            // Content moves up, so rows are copied from the top down: each source row lies below
            // its target and is read before it is overwritten.
            for (int y = area.y; y < area.y + area.height - rows; ++y) {
                std::memmove(data + y * stride + area.x * 4, data + (y + rows) * stride + area.x * 4, bytes);
            }
        } else {
            // Content moves down, so the copy runs from the bottom up for the same reason.
            for (int y = area.y + area.height - 1; y >= area.y - rows; --y) {
                std::memmove(data + y * stride + area.x * 4, data + (y + rows) * stride + area.x * 4, bytes);
            }
        }
        cairo_surface_mark_dirty(surface_);
        // With an area from row 100 to 500, a move of 30 leaves rows 470 to 499 to paint, and a
        // move of -30 leaves rows 100 to 129.
        const int stripTop = rows > 0 ? area.y + area.height - rows : area.y;
        const int stripHeight = std::abs(rows);
        paintRect({ area.x / scale_, stripTop / scale_, area.width / scale_, stripHeight / scale_ });
        // The whole area is reported, not just the strip, because the moved rows changed too.
        unite(area);
    }
    cairo_surface_flush(surface_);
    return damage;
}

std::vector<std::uint8_t> Host::copyRGBA(PixelRect rect) const
{
    cairo_surface_t* const surface = drawingSurface();
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // Cuts the rectangle at the right and bottom edges: 20 pixels from x 90 of a 100 pixel bitmap
    // become 10. A negative origin is not cut but gives an empty result.
    rect.width = std::min(rect.width, width - rect.x);
    rect.height = std::min(rect.height, height - rect.y);
    std::vector<std::uint8_t> out;
    if (rect.isEmpty() || rect.x < 0 || rect.y < 0) {
        return out;
    }
    out.resize(static_cast<std::size_t>(rect.width) * rect.height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < rect.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + (rect.y + y) * stride) + rect.x;
        for (int x = 0; x < rect.width; ++x) {
            // Read as one 32-bit value, so the shifts hold on either byte order. Colours are
            // copied as stored, without dividing by alpha.
            const std::uint32_t p = row[x];
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * rect.width + x) * 4];
            o[0] = (p >> 16) & 0xff;
            o[1] = (p >> 8) & 0xff;
            o[2] = p & 0xff;
            o[3] = p >> 24;
        }
    }
    return out;
}

bool Host::writePNG(const std::string& path)
{
    // Brings the bitmap up to date before it is written. This uses up the pending damage, so the
    // next paint() does not report it again.
    paint();
    return cairo_surface_write_to_png(drawingSurface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace UI

// Painting. Per node, outside in: offset, scale about the centre, opacity (a group), shadow (the node drawn into a
// pixel-aligned surface whose blurred alpha is laid down first), the clip, then background, content and overlay.
// Leaves and the cells of lazy containers that miss the clip are skipped, so a repaint of a strip costs little.
#include "Painter.h"

#include "Effects.h"
#include "Symbols.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace UI {

void setSource(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Appends a closed outline to the current path and leaves filling or clipping to the caller. The
// radius is held to half the shorter side, so 30 on a 100 by 40 rectangle becomes 20 and the arcs
// never overlap. At zero it is a plain rectangle, which also covers a progress bar of no width.
void roundedRectangle(cairo_t* cr, const Rect& r, double radius)
{
    radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        return;
    }
    // Without a new sub-path, cairo would join the current point to the start of the first arc
    // with a stray line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {
// Glyphs filled as outlines where the text system placed them: the image surface rounds shown glyphs
// to whole pixels, which at small sizes opens uneven gaps inside words.
void fillGlyphs(cairo_t* cr, const std::vector<cairo_glyph_t>& glyphs)
{
    // Unhinted, or the outlines too would be snapped to the pixel grid.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // The glyph outlines are appended to the current path, so anything left in it would be filled
    // too. The caller must already have set the font face, the size and the source.
    cairo_new_path(cr);
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_fill(cr);
}

bool isLeaf(const Node& node)
{
    return node.children.empty() && !node.mods.background && !node.mods.overlay;
}

// Accepts null, because the root has no parent and paint passes node.parent unchecked.
bool isLazy(const Node* node)
{
    return node && (node->kind == Kind::lazyVGrid || node->kind == Kind::lazyVStack);
}

// Whether the node's drawing may reach into the clip: its frame, moved by its offset, grown by its shadow
// and, for a lazy cell whose parts may stick out, by half its size.
bool reachesClip(cairo_t* cr, const Node& node)
{
    // The clip extents come back in the user space of the parent, as paint asks before it applies
    // the node's own offset and scale. That is why both are accounted for by hand here.
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    Rect r = node.frame;
    if (node.mods.offset) {
        r = r.offsetBy(node.mods.offset->x, node.mods.offset->y);
    }
    // Errs on the large side, since a node wrongly kept costs only time while one wrongly skipped
    // leaves a hole. A shadow of radius 8 moved down by 4 gives 1 + 16 + 4 = 21 on every side.
    double grow = 1;
    if (node.mods.shadow) {
        grow += 2 * node.mods.shadow->radius + std::max(std::abs(node.mods.shadow->x), std::abs(node.mods.shadow->y));
    }
    if (isLazy(node.parent)) {
        grow += std::max(r.width, r.height) / 2;
    }
    // Only enlargement matters: a scale of 1.5 on a node 100 wide and 40 high adds 50, and one
    // below 1 adds nothing.
    if (node.mods.scale) {
        grow += std::max(r.width, r.height) * std::max(0.0, *node.mods.scale - 1);
    }
    r = r.insetBy(-grow, -grow);
    return r.intersects({ x1, y1, x2 - x1, y2 - y1 });
}

// What a node's drawing covers: its frame and what its descendants draw outside it, moved by their
// offsets and grown by their shadows, short of what a clipping node cuts away.
Rect drawnBounds(const Node& node)
{
    // The node's own offset and shadow are left out; the recursion adds those of each part. A
    // child as wide as its 100 point parent and offset 30 to the right makes the result 130 wide.
    Rect r = node.frame;
    const auto& m = node.mods;
    // The same condition as the clip in paintBody. The two must stay in step, or the shadow layer
    // is sized for drawing that is cut away or misses drawing that is not.
    if (m.cornerRadius || m.clipped || node.kind == Kind::scrollView) {
        return r;
    }
    const auto add = [&r](const Node& part) {
        if (part.hidden || part.offscreen) {
            return;
        }
        Rect drawn = drawnBounds(part);
        if (part.mods.offset) {
            drawn = drawn.offsetBy(part.mods.offset->x, part.mods.offset->y);
        }
        if (part.mods.shadow) {
            const double grow = 2 * part.mods.shadow->radius + std::max(std::abs(part.mods.shadow->x), std::abs(part.mods.shadow->y));
            drawn = drawn.insetBy(-grow, -grow);
        }
        r = r.united(drawn);
    };
    if (m.background) {
        add(*m.background);
    }
    for (const auto& child : node.children) {
        add(*child);
    }
    if (m.overlay) {
        add(*m.overlay);
    }
    return r;
}

void shapePath(cairo_t* cr, const Node& node, const Rect& r)
{
    switch (node.shape) {
    case ShapeKind::rectangle:
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        break;
    case ShapeKind::circle:
        cairo_arc(cr, r.midX(), r.midY(), std::min(r.width, r.height) / 2, 0, 2 * M_PI);
        break;
    case ShapeKind::roundedRectangle:
        roundedRectangle(cr, r, node.shapeRadius);
        break;
    case ShapeKind::capsule:
        roundedRectangle(cr, r, std::min(r.width, r.height) / 2);
        break;
    }
}
}

// The cache owns one reference to each surface, and processedImage hands them out without adding
// one, so they are released here.
Painter::~Painter()
{
    for (auto& [key, surface] : processed_) {
        cairo_surface_destroy(surface);
    }
}

// Draws one node and, through paintBody and paintContent, its subtree. Every return after the save
// must restore first, or the offset and scale would leak into the siblings painted next.
void Painter::paint(cairo_t* cr, const Node& node)
{
    if (node.hidden || node.offscreen) {
        return;
    }
    // Other nodes with children, a background or an overlay are not tested, as their parts may
    // draw well outside the node's frame. Their leaves are tested when the recursion gets to them.
    if ((isLeaf(node) || isLazy(node.parent)) && !reachesClip(cr, node)) {
        return;
    }
    const auto& m = node.mods;
    cairo_save(cr);
    if (m.offset) {
        cairo_translate(cr, m.offset->x, m.offset->y);
    }
    // Moves the frame's centre to the origin, scales, and moves it back, so the centre stays put:
    // a frame from 50 to 150 scaled by 1.2 runs from 40 to 160. The floor of 1e-6 keeps the matrix
    // invertible, as a zero scale would put the cairo context into an error state.
    if (m.scale && *m.scale != 1) {
        cairo_translate(cr, node.frame.midX(), node.frame.midY());
        cairo_scale(cr, std::max(*m.scale, 1e-6), std::max(*m.scale, 1e-6));
        cairo_translate(cr, -node.frame.midX(), -node.frame.midY());
    }
    // A pressedTarget of zero means nothing is pressed; the first test keeps it from matching
    // nodes whose identity is still 0.
    const bool pressed = pressedTarget && node.identity == pressedTarget;
    const bool highlighted = pressed && node.pressedHighlight;
    // The factors multiply: a disabled button with an opacity of 0.5 is drawn at 0.5 * 0.4 = 0.2.
    // A node with a pressed highlight is not dimmed, since the colour laid under it shows the
    // press.
    const double opacity = m.opacity.value_or(1) * (node.disabled && node.kind == Kind::button ? 0.4 : 1) * (pressed && !highlighted ? 0.45 : 1);
    if (opacity <= 0) {
        cairo_restore(cr);
        return;
    }
    // The subtree is drawn at full strength into a group and faded once as a whole. Fading each
    // part by itself would let overlapping parts show through one another.
    const bool group = opacity < 1;
    if (group) {
        cairo_push_group(cr);
    }
    if (highlighted) {
        setSource(cr, *node.pressedHighlight);
        cairo_rectangle(cr, node.frame.x, node.frame.y, node.frame.width, node.frame.height);
        cairo_fill(cr);
    }
    // A radius of 0 still takes this path and gives a hard-edged shadow. A fully transparent
    // colour skips the two extra surfaces.
    if (m.shadow && m.shadow->radius >= 0 && m.shadow->color.alpha > 0) {
        paintShadowed(cr, node);
    } else {
        paintBody(cr, node);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

void Painter::paintShadowed(cairo_t* cr, const Node& node)
{
    const Shadow& s = *node.mods.shadow;
    // Room for the blur to fade out, in points: a radius of 8 leaves 18 on each side.
    const double grow = 2 * s.radius + 2;
    // The layer holds all the node draws, so a child moved outside its frame keeps its part.
    const Rect r = drawnBounds(node).insetBy(-grow, -grow);
    double x1 = r.x, y1 = r.y, x2 = r.maxX(), y2 = r.maxY();
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    // Rounding outwards to whole device pixels lets the layer be laid back one pixel to one,
    // without resampling that would soften the text.
    const int left = static_cast<int>(std::floor(std::min(x1, x2))), top = static_cast<int>(std::floor(std::min(y1, y2)));
    const int width = static_cast<int>(std::ceil(std::max(x1, x2))) - left, height = static_cast<int>(std::ceil(std::max(y1, y2))) - top;
    // An empty or huge area is drawn without its shadow; the node itself still appears.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        paintBody(cr, node);
        return;
    }
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* lc = cairo_create(layer);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // The layer keeps the scale of the target and only shifts its origin, so device pixel (left,
    // top) becomes pixel (0, 0) of the layer.
    matrix.x0 -= left;
    matrix.y0 -= top;
    cairo_set_matrix(lc, &matrix);
    paintBody(lc, node);
    cairo_destroy(lc);

    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* sc = cairo_create(shadow);
    setSource(sc, s.color);
    // The mask takes only the layer's alpha, so the shadow has the outline of what was drawn but
    // the shadow's colour, weakened where the drawing is translucent.
    cairo_mask_surface(sc, layer, 0, 0);
    cairo_destroy(sc);
    double sx = s.x, sy = s.y;
    // Offset and radius are converted as distances, which ignores the translation. At two pixels
    // to the point, a radius of 8 blurs by 16 pixels.
    cairo_user_to_device_distance(cr, &sx, &sy);
    double radius = s.radius;
    double unused = 0;
    cairo_user_to_device_distance(cr, &radius, &unused);
    blurSurface(shadow, std::abs(radius), false);

    cairo_save(cr);
    // The surfaces are already in device pixels, so the matrix is reset for laying them down; the
    // clip stays in force. The shadow goes first to end up behind the node.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, shadow, left + sx, top + sy);
    cairo_paint(cr);
    cairo_set_source_surface(cr, layer, left, top);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(shadow);
    cairo_surface_destroy(layer);
}

// Runs inside the shadow layer when there is a shadow, so the clip here shapes the shadow but does
// not cut it off. Background and overlay go through paint, and so get their own offset, opacity
// and shadow.
void Painter::paintBody(cairo_t* cr, const Node& node)
{
    const auto& m = node.mods;
    const bool clips = m.cornerRadius || m.clipped || node.kind == Kind::scrollView;
    if (clips) {
        cairo_save(cr);
        roundedRectangle(cr, node.frame, m.cornerRadius.value_or(0));
        cairo_clip(cr);
    }
    if (m.background) {
        paint(cr, *m.background);
    }
    paintContent(cr, node);
    if (m.overlay) {
        paint(cr, *m.overlay);
    }
    if (clips) {
        cairo_restore(cr);
    }
}

void Painter::paintContent(cairo_t* cr, const Node& node)
{
    const Rect& r = node.content;
    switch (node.kind) {
    case Kind::text:
        paintText(cr, node);
        return;
    case Kind::image:
        paintImage(cr, node);
        return;
    case Kind::shape:
        setSource(cr, node.color.value_or(node.env.primary()));
        shapePath(cr, node, r);
        cairo_fill(cr);
        return;
    case Kind::gradient: {
        // Start and end points are fractions of the content rectangle: an x of 0.5 on a width of
        // 200 lies 100 from the left edge.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(r.x + node.startPoint.x * r.width, r.y + node.startPoint.y * r.height, r.x + node.endPoint.x * r.width, r.y + node.endPoint.y * r.height);
        for (const auto& stop : node.stops) {
            cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue, stop.color.alpha);
        }
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
        return;
    }
    case Kind::material:
        paintMaterial(cr, node);
        return;
    case Kind::progress: {
        setSource(cr, Color::white(0.5, 0.3));
        roundedRectangle(cr, r, r.height / 2);
        cairo_fill(cr);
        setSource(cr, node.env.accentColor);
        // The filled part is rounded by its own size: at 1% of a bar 200 wide and 4 high it is 2
        // wide, and roundedRectangle lowers the radius from 2 to 1.
        roundedRectangle(cr, { r.x, r.y, r.width * node.progress, r.height }, r.height / 2);
        cairo_fill(cr);
        return;
    }
    case Kind::searchField:
        paintSearchField(cr, node);
        return;
    case Kind::tabView: {
        const Rect bar { node.frame.x, node.frame.maxY() - 49, node.frame.width, 49 };
        // The children come in threes, and the second of each three is painted before the bar so
        // that the translucent bar lies over it. The loop below paints the other two on top.
        // Changing how many children a tab has means changing both loops.
        for (std::size_t i = 1; i < node.children.size(); i += 3) {
            paint(cr, *node.children[i]);
        }
        setSource(cr, node.env.isDark() ? Color::white(0.08, 0.94) : Color::white(0.97, 0.94));
        cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
        cairo_fill(cr);
        setSource(cr, Color::white(0.5, 0.3));
        cairo_rectangle(cr, bar.x, bar.y, bar.width, 0.5);
        cairo_fill(cr);
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i % 3 != 1) {
                paint(cr, *node.children[i]);
            }
        }
        return;
    }
    case Kind::navigation: {
        if (!node.mods.navigationBarHidden.value_or(false)) {
            // Must agree with the heights in Layout: 44 for the bar alone, and 44 + 52 = 96 when a
            // second child stands for the search drawer.
            const double height = node.children.size() > 1 ? 96 : 44;
            setSource(cr, node.env.isDark() ? Color::white(0.08, 0.94) : Color::white(0.97, 0.94));
            cairo_rectangle(cr, node.frame.x, node.frame.y, node.frame.width, height);
            cairo_fill(cr);
        }
        for (const auto& child : node.children) {
            paint(cr, *child);
        }
        return;
    }
    default:
        // Only here does the z index decide the order; tab views and navigation paint their
        // children in stored order because the bar has a fixed place among them.
        for (const Node* child : drawingOrder(node)) {
            paint(cr, *child);
        }
        return;
    }
}

void Painter::paintText(cairo_t* cr, const Node& node)
{
    // The layout is kept as a void pointer and the cast is unchecked, so a text node's textLayout
    // must hold nothing but a TextBlock.
    const auto block = std::static_pointer_cast<const TextBlock>(node.textLayout);
    if (!block || !block->face || block->lines.empty()) {
        return;
    }
    const Rect& r = node.content;
    setSource(cr, node.color.value_or(node.env.primary()));
    cairo_set_font_face(cr, block->face->cairoFace);
    cairo_set_font_size(cr, block->fontSize);
    // Centres a block shorter than its rectangle: 40 in 60 starts 10 down. A taller block starts
    // at the top edge, so its first line is not pushed above it.
    const double top = r.y + std::max(0.0, (r.height - block->size.height) / 2);
    std::vector<cairo_glyph_t> glyphs;
    for (std::size_t i = 0; i < block->lines.size(); ++i) {
        const auto& line = block->lines[i];
        double x = r.x;
        if (node.env.textAlignment == TextAlignment::center) {
            x += (r.width - line.width) / 2;
        } else if (node.env.textAlignment == TextAlignment::trailing) {
            x += r.width - line.width;
        }
        // With a top of 10, an ascent of 12 and a line height of 20, the baselines fall at 22, 42
        // and 62.
        const double baseline = top + block->ascent + block->lineHeight * static_cast<double>(i);
        glyphs.clear();
        for (const auto& g : line.run.glyphs) {
            glyphs.push_back({ g.index, x + g.x, baseline + g.y });
        }
        fillGlyphs(cr, glyphs);
    }
}

// Returns a surface that the cache owns: the caller must not destroy it, nor keep it past the next
// call, which may empty the cache. The key has to name everything that changes the pixels, as a
// hit returns before the node is looked at.
cairo_surface_t* Painter::processedImage(const Node& node, const Bitmap& bitmap, int width, int height, const std::string& key)
{
    if (const auto it = processed_.find(key); it != processed_.end()) {
        return it->second;
    }
    // The whole cache is dropped at once, and before the new surface is made, so the one returned
    // is never among those destroyed.
    if (processed_.size() > 256) {
        for (auto& [k, surface] : processed_) {
            cairo_surface_destroy(surface);
        }
        processed_.clear();
    }
    // A blur that is not opaque spreads past the picture's edges and needs a margin: a radius of 5
    // adds 10 pixels on each side. An opaque one keeps the picture's size.
    const int pad = node.blurRadius && !node.blurOpaque ? static_cast<int>(std::ceil(*node.blurRadius * 2)) : 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 2 * pad, height + 2 * pad);
    cairo_t* c = cairo_create(surface);
    cairo_translate(c, pad, pad);
    cairo_scale(c, static_cast<double>(width) / bitmap.pixelWidth(), static_cast<double>(height) / bitmap.pixelHeight());
    cairo_set_source_surface(c, bitmap.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
    cairo_paint(c);
    cairo_destroy(c);
    if (node.inverted) {
        invertSurface(surface);
    }
    if (node.blurRadius) {
        blurSurface(surface, *node.blurRadius, node.blurOpaque);
    }
    processed_.emplace(key, surface);
    return surface;
}

void Painter::paintImage(cairo_t* cr, const Node& node)
{
    Rect dest = node.content;
    const Color tint = node.color.value_or(node.env.primary());
    // Symbols are drawn as shapes in the tint and never reach the bitmap path, so inverting one
    // means inverting the tint; its alpha is kept.
    if (node.image.type == ImageSource::Type::symbol) {
        if (node.inverted) {
            setSource(cr, { 1 - tint.red, 1 - tint.green, 1 - tint.blue, tint.alpha });
        } else {
            setSource(cr, tint);
        }
        drawSymbol(cr, node.image.name, dest);
        return;
    }
    std::shared_ptr<const Bitmap> bitmap = node.image.type == ImageSource::Type::bitmap ? node.image.bitmap : assets_.image(node.image.name);
    if (!bitmap || dest.isEmpty()) {
        return;
    }
    // A picture that is not resizable keeps its natural size in points, centred in the content
    // rectangle, and may stick out of it.
    if (!node.resizable) {
        const Size natural { bitmap->width(), bitmap->height() };
        const Point at = Alignment::center().place(natural, dest);
        dest = { at.x, at.y, natural.width, natural.height };
    }
    cairo_save(cr);
    if (node.blurRadius || node.inverted) {
        // Effects are worked at the drawn pixel size and kept for the next paint.
        double w = dest.width, h = dest.height;
        cairo_user_to_device_distance(cr, &w, &h);
        // At least one pixel each way, as the sizes are divided by below.
        const int pw = std::max(1, static_cast<int>(std::lround(std::abs(w)))), ph = std::max(1, static_cast<int>(std::lround(std::abs(h))));
        // Holds the bitmap's address, the pixel size, the blur at the drawn scale and the two
        // flags. The tint is absent because it is applied after the lookup, so one surface serves
        // every colour.
        const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(bitmap.get())) + ":" + std::to_string(pw) + "x" + std::to_string(ph) + ":" + std::to_string(node.blurRadius.value_or(0) * (std::abs(w) / std::max(dest.width, 1e-9))) + (node.blurOpaque ? "o" : "t") + (node.inverted ? "i" : "");
        cairo_surface_t* surface = processedImage(node, *bitmap, pw, ph, key);
        // Recovers the margin that processedImage added: a surface 170 wide for a picture of 150
        // has 10 on each side. Drawing at -pad then puts the picture itself on dest and lets the
        // blur spill around it.
        const int pad = (cairo_image_surface_get_width(surface) - pw) / 2;
        cairo_translate(cr, dest.x, dest.y);
        cairo_scale(cr, dest.width / pw, dest.height / ph);
        // A template uses only the picture's alpha as a mask for the tint; its own colours are
        // dropped.
        if (node.templateRendering) {
            setSource(cr, tint);
            cairo_mask_surface(cr, surface, -pad, -pad);
        } else {
            cairo_set_source_surface(cr, surface, -pad, -pad);
            cairo_paint(cr);
        }
    } else {
        cairo_translate(cr, dest.x, dest.y);
        cairo_scale(cr, dest.width / bitmap->pixelWidth(), dest.height / bitmap->pixelHeight());
        if (node.templateRendering) {
            setSource(cr, tint);
            cairo_pattern_t* mask = cairo_pattern_create_for_surface(bitmap->surface);
            cairo_pattern_set_filter(mask, CAIRO_FILTER_GOOD);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
        } else {
            cairo_set_source_surface(cr, bitmap->surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        }
    }
    cairo_restore(cr);
}

void Painter::paintMaterial(cairo_t* cr, const Node& node)
{
    const Rect& r = node.content;
    // Inside an opacity group this is the group's surface, so the material sees only what has been
    // painted into that group so far.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        // What lies behind, blurred: copied out, blurred and laid back inside the material's shape.
        double x1 = r.x, y1 = r.y, x2 = r.maxX(), y2 = r.maxY();
        cairo_user_to_device(cr, &x1, &y1);
        cairo_user_to_device(cr, &x2, &y2);
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        // Adding the device offset turns device coordinates into pixel indices of the target. The
        // range is cut to the surface, and a material wholly outside it copies nothing.
        const int left = std::max(0, static_cast<int>(std::floor(x1 + ox))), top = std::max(0, static_cast<int>(std::floor(y1 + oy)));
        const int right = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(x2 + ox)));
        const int bottom = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(y2 + oy)));
        if (right > left && bottom > top) {
            cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
            cairo_t* c = cairo_create(copy);
            cairo_set_source_surface(c, target, -left, -top);
            cairo_paint(c);
            cairo_destroy(c);
            blurSurface(copy, 12, true);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, left - ox, top - oy, right - left, bottom - top);
            cairo_clip(cr);
            cairo_set_source_surface(cr, copy, left - ox, top - oy);
            // Replaces the sharp pixels instead of blending over them. The clip above is needed
            // with this operator: without it the paint would also clear what lies outside the
            // copy.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(copy);
        }
    }
    // The veil goes over the blurred copy, and is all that is drawn when the target is not an
    // image surface.
    setSource(cr, node.env.isDark() ? Color::white(0.1, 0.6) : Color::white(0.98, 0.6));
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
}

void Painter::paintSearchField(cairo_t* cr, const Node& node)
{
    const Rect& r = node.content;
    setSource(cr, Color::white(0.46, 0.12));
    roundedRectangle(cr, r, 10);
    cairo_fill(cr);
    setSource(cr, Color::gray());
    drawSymbol(cr, "magnifyingglass", { r.x + 8, r.midY() - 8, 16, 16 });
    const std::string value = node.search ? node.search->text.get() : std::string {};
    const bool empty = value.empty();
    const Font font = Font::system(17);
    // A prompt too long for the field ends in an ellipsis; typed text scrolls under the clip instead.
    const std::optional<double> promptWidth = empty ? std::optional<double>(std::max(1.0, r.width - 40)) : std::nullopt;
    const auto block = text_.layout(empty ? (node.search ? node.search->prompt : std::string {}) : value, font, promptWidth, 1);
    double caretX = r.x + 32;
    if (block->face && !block->lines.empty()) {
        cairo_save(cr);
        // Starts 2 before the text so that a glyph leaning left is not shaved, and ends 8 short of
        // the right edge.
        cairo_rectangle(cr, r.x + 30, r.y, std::max(0.0, r.width - 38), r.height);
        cairo_clip(cr);
        setSource(cr, empty ? Color::gray() : node.env.primary());
        cairo_set_font_face(cr, block->face->cairoFace);
        cairo_set_font_size(cr, font.size);
        std::vector<cairo_glyph_t> glyphs;
        const double baseline = r.midY() - block->lineHeight / 2 + block->ascent;
        for (const auto& g : block->lines.front().run.glyphs) {
            glyphs.push_back({ g.index, r.x + 32 + g.x, baseline + g.y });
        }
        fillGlyphs(cr, glyphs);
        cairo_restore(cr);
        // In an empty field the caret stands at the start of the prompt, not after it.
        if (!empty) {
            caretX += block->lines.front().width;
        }
    }
    // Drawn after the restore, so the text's clip does not apply to the caret. In a field 36 high
    // it is 20 tall.
    if (focusedField == node.identity) {
        setSource(cr, node.env.accentColor);
        cairo_rectangle(cr, caretX, r.y + 8, 2, r.height - 16);
        cairo_fill(cr);
    }
}

} // namespace UI

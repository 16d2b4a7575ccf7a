// Layout. A node's size is its frame over its padding over its content, each step adjusting the proposal on the
// way in and the size on the way out. Stacks share their length among children from the least flexible to the
// most, the flexibility being the difference between a child's size for a zero and an infinite proposal.
#include "Layout.h"

#include "Resolver.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {
// An absent value stays absent, so a limit does not turn "no proposal" into a number. The upper
// limit is applied last and wins if the two contradict each other.
std::optional<double> clampOptional(std::optional<double> v, std::optional<double> lo, std::optional<double> hi)
{
    if (!v) {
        return v;
    }
    double x = *v;
    if (lo && x < *lo) {
        x = *lo;
    }
    if (hi && x > *hi) {
        x = *hi;
    }
    return x;
}

// Picks the length a frame reports along one axis. With a minimum, the frame may shrink below its
// child down to the proposal: child 200, proposal 100, minimum 50 gives 100. With a maximum, it
// grows to the proposal: child 80, proposal 300, infinite maximum gives 300, which is how a view
// fills its row. Without a proposal the child's length is only held within the limits.
double frameLength(std::optional<double> fixed, std::optional<double> lo, std::optional<double> hi, std::optional<double> proposal, double child)
{
    if (fixed) {
        return *fixed;
    }
    double r = child;
    if (lo) {
        r = std::max(*lo, proposal ? std::min(r, *proposal) : r);
    }
    if (hi) {
        r = std::min(*hi, proposal ? std::max(r, *proposal) : r);
    }
    return r;
}

// What the child is offered through the frame: a fixed length replaces the proposal, otherwise the
// proposal is held within the limits.
Proposal frameProposal(const FrameSpec& f, Proposal p)
{
    return { f.width ? f.width : clampOptional(p.width, f.minWidth, f.maxWidth), f.height ? f.height : clampOptional(p.height, f.minHeight, f.maxHeight) };
}

// An absent proposal stays absent and an infinite one stays infinite; a finite one stops at zero
// when the padding is larger than the room.
std::optional<double> shrink(std::optional<double> v, double by)
{
    if (!v) {
        return v;
    }
    return std::max(0.0, *v - by);
}

// A leaf that takes what it is offered, or a small default when offered nothing.
Size flexibleLeaf(Proposal p, double ideal = 10)
{
    return { p.width.value_or(ideal), p.height.value_or(ideal) };
}

// Decides which axis counts as the length for measureStack and for spacers, so a new vertical
// stack kind has to be added here.
bool isVertical(Kind kind)
{
    return kind == Kind::vstack || kind == Kind::lazyVStack;
}

Proposal sizeProposal(const Rect& r)
{
    return { r.width, r.height };
}

// False for an absent proposal and for an infinite one, the two cases in which there is no actual
// length to share out.
bool finite(std::optional<double> v)
{
    return v && std::isfinite(*v);
}
}

// Remembers the last few results by proposal, since stacks ask a child several times and placing
// asks again. An entry is matched by proposal alone: a node whose content changes keeps its old
// size until its cache is emptied.
Size Layout::measure(Node& node, Proposal p)
{
    for (int i = 0; i < node.cacheCount; ++i) {
        if (node.cache[i].proposal == p) {
            return node.cache[i].size;
        }
    }
    const Size size = measureFramed(node, p);
    node.cache[node.cacheNext] = { p, size };
    // The slots are used as a ring, so once they are full the oldest entry gives way. Until then
    // the filled slots are the first cacheCount ones, which the lookup relies on.
    node.cacheNext = (node.cacheNext + 1) % static_cast<int>(node.cache.size());
    node.cacheCount = std::min(node.cacheCount + 1, static_cast<int>(node.cache.size()));
    return size;
}

Size Layout::measureFramed(Node& node, Proposal p)
{
    if (!node.mods.frame) {
        return measurePadded(node, p);
    }
    const FrameSpec& f = *node.mods.frame;
    // The child may come out larger or smaller than the frame. Only the frame's length is
    // reported; place() later aligns the child in it.
    const Size child = measurePadded(node, frameProposal(f, p));
    return { frameLength(f.width, f.minWidth, f.maxWidth, p.width, child.width), frameLength(f.height, f.minHeight, f.maxHeight, p.height, child.height) };
}

Size Layout::measurePadded(Node& node, Proposal p)
{
    if (!node.mods.padding) {
        return measureContent(node, p);
    }
    const EdgeInsets& e = *node.mods.padding;
    const double h = e.leading + e.trailing, v = e.top + e.bottom;
    // Offered 100 with 16 on both sides, the content is offered 68; if it takes 50, the node
    // reports 82.
    const Size content = measureContent(node, { shrink(p.width, h), shrink(p.height, v) });
    // Negative padding claims less than the content draws.
    return { std::max(0.0, content.width + h), std::max(0.0, content.height + v) };
}

Size Layout::measureContent(Node& node, Proposal p)
{
    switch (node.kind) {
    case Kind::empty:
    case Kind::group:
        return {};
    case Kind::wrapper:
    case Kind::component:
    case Kind::scrollReader:
    case Kind::button:
    case Kind::menu:
        // Only the first child counts for these kinds, and placeContent() places only that one. An
        // empty node takes no room.
        return node.children.empty() ? Size {} : measure(*node.children.front(), p);
    case Kind::vstack:
    case Kind::hstack:
    case Kind::lazyVStack:
        return measureStack(node, p, nullptr);
    case Kind::zstack: {
        Size size;
        // Every child gets the full proposal, and width and height are taken separately, so the
        // widest and the tallest child may be different ones.
        for (const auto& child : node.children) {
            const Size s = measure(*child, p);
            size.width = std::max(size.width, s.width);
            size.height = std::max(size.height, s.height);
        }
        return size;
    }
    case Kind::spacer: {
        const double least = node.minLength.value_or(0);
        // The direct parent sets the direction: a spacer stretches along its stack and adds
        // nothing across it. Under any other parent, a wrapper included, it stretches both ways.
        const Kind parent = node.parent ? node.parent->kind : Kind::empty;
        if (parent == Kind::hstack) {
            return { std::max(least, p.width.value_or(least)), 0 };
        }
        if (isVertical(parent)) {
            // Unoffered it shrinks to its minimum, and for an infinite proposal it is infinite, so
            // the share-out in measureStack() serves it after the rigid children.
            return { 0, std::max(least, p.height.value_or(least)) };
        }
        return { std::max(least, p.width.value_or(least)), std::max(least, p.height.value_or(least)) };
    }
    case Kind::geometryReader:
    case Kind::shape:
    case Kind::gradient:
    case Kind::material:
        return flexibleLeaf(p);
    case Kind::lazyVGrid:
        return measureGrid(node, p, nullptr, nullptr);
    case Kind::scrollView: {
        if (node.children.empty() || node.paging) {
            return flexibleLeaf(p);
        }
        const bool vertical = node.axis == Axis::vertical;
        // The content is measured without a limit along the scroll axis, but the view itself takes
        // what it is offered. The content's length is used only where nothing is offered.
        const Size content = measure(*node.children.front(), vertical ? Proposal { p.width, std::nullopt } : Proposal { std::nullopt, p.height });
        return { p.width.value_or(content.width), p.height.value_or(content.height) };
    }
    case Kind::text:
        return measureText(node, p);
    case Kind::image:
        return measureImage(node, p);
    case Kind::progress:
        return { p.width.value_or(100), 4 };
    case Kind::searchField:
        // An infinite proposal falls back to the default width, so the field reports a finite size
        // when a stack tests its flexibility.
        return { finite(p.width) ? *p.width : 200, searchFieldHeight };
    case Kind::tabView:
    case Kind::navigation:
        return flexibleLeaf(p, 0);
    }
    return {};
}

// Finds one size to stand for the children not yet built. A built child serves as the sample; if
// there is none, the first child is built for it, so measuring can change the container's
// children.
Size Layout::estimate(Node& container, Proposal p)
{
    for (std::size_t i = 0; i < container.children.size(); ++i) {
        if (!container.children[i]->deferred) {
            return measure(*container.children[i], p);
        }
    }
    if (container.children.empty()) {
        return {};
    }
    resolver_.resolveDeferred(container, 0);
    return measure(*container.children.front(), p);
}

// Measures the children and, when asked through out, hands back their sizes in child order, so
// that placing uses the very share-out the total was computed from.
Size Layout::measureStack(Node& node, Proposal p, std::vector<Size>* out)
{
    const bool vertical = isVertical(node.kind);
    const auto along = [vertical](Size s) { return vertical ? s.height : s.width; };
    const auto across = [vertical](Size s) { return vertical ? s.width : s.height; };
    const auto make = [vertical](std::optional<double> a, std::optional<double> c) { return vertical ? Proposal { c, a } : Proposal { a, c }; };
    const std::size_t count = node.children.size();
    std::vector<Size> sizes(count);
    if (count == 0) {
        if (out) {
            *out = sizes;
        }
        return {};
    }
    // The gaps are taken off before anything is shared: four children with a spacing of 8 use up
    // 24.
    const double spacing = node.spacing.value_or(defaultSpacing) * static_cast<double>(count - 1);
    const std::optional<double> pa = vertical ? p.height : p.width;
    const std::optional<double> pc = vertical ? p.width : p.height;
    // A lazy stack does no sharing: its children are measured at their own height. One not yet
    // built takes the size remembered for its identity at this width, or else the common estimate,
    // which is computed at most once per pass.
    if (node.kind == Kind::lazyVStack) {
        std::optional<Size> guess;
        for (std::size_t i = 0; i < count; ++i) {
            if (node.children[i]->deferred) {
                if (const auto built = finite(pc) ? resolver_.builtSize(node.children[i]->identity, *pc) : std::nullopt) {
                    sizes[i] = *built;
                    continue;
                }
                if (!guess) {
                    guess = estimate(node, make(std::nullopt, pc));
                }
                sizes[i] = *guess;
            } else {
                sizes[i] = measure(*node.children[i], make(std::nullopt, pc));
            }
        }
    } else if (!finite(pa)) {
        for (std::size_t i = 0; i < count; ++i) {
            sizes[i] = measure(*node.children[i], make(pa, pc));
        }
    } else {
        std::vector<std::pair<double, std::size_t>> order;
        order.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Flexibility is measured, not declared: the length for an infinite proposal less the
            // length for zero. A fixed frame gives 0 and a spacer gives infinity.
            const double least = along(measure(*node.children[i], make(0.0, pc)));
            const double most = along(measure(*node.children[i], make(infinity, pc)));
            order.emplace_back(most - least, i);
        }
        // Stable, so equally flexible children are served in their order in the stack.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        double remaining = *pa - spacing;
        std::size_t left = count;
        for (const auto& [flexibility, i] : order) {
            // Each child is offered an equal part of what is left, and what it does not take goes
            // to the later ones. In 300 points without spacing, a rigid child of 80 is offered 150
            // and takes 80, then a spacer is offered 220. When rigid children have used more than
            // there was, the rest are offered 0.
            const double share = std::max(0.0, remaining / static_cast<double>(left));
            sizes[i] = measure(*node.children[i], make(share, pc));
            remaining -= along(sizes[i]);
            --left;
        }
    }
    // The sum of what the children really took, which can be more than the proposal; the stack
    // then reports the larger length.
    double length = spacing, thickness = 0;
    for (const auto& s : sizes) {
        length += along(s);
        thickness = std::max(thickness, across(s));
    }
    // A lazy stack spans the width it is offered.
    if (node.kind == Kind::lazyVStack && finite(pc)) {
        thickness = std::max(thickness, *pc);
    }
    if (out) {
        *out = std::move(sizes);
    }
    return vertical ? Size { thickness, length } : Size { length, thickness };
}

// Works out column widths and row heights, and hands them back when asked so that placing uses the
// same ones. Without columns the grid has a single flexible one, so n is at least 1 and the
// divisions by it hold.
Size Layout::measureGrid(Node& node, Proposal p, std::vector<double>* columnWidths, std::vector<double>* rowHeights)
{
    std::vector<GridItem> columns = node.columns;
    if (columns.empty()) {
        columns.push_back(GridItem::flexible());
    }
    const std::size_t n = columns.size();
    double gaps = 0, fixedSum = 0;
    std::size_t flexibleCount = 0;
    for (std::size_t c = 0; c < n; ++c) {
        // Spacing belongs to the gap after a column, so the last column's spacing is not counted.
        if (c + 1 < n) {
            gaps += columns[c].spacing.value_or(defaultSpacing);
        }
        if (columns[c].type == GridItem::Type::fixed) {
            fixedSum += columns[c].minimum;
        } else {
            ++flexibleCount;
        }
    }
    std::vector<double> widths(n);
    double width = gaps;
    for (std::size_t c = 0; c < n; ++c) {
        const GridItem& item = columns[c];
        if (item.type == GridItem::Type::fixed) {
            widths[c] = item.minimum;
        } else if (p.width) {
            // Flexible columns share what fixed columns and gaps leave: 320 wide with two columns
            // and a gap of 10 gives 155 each. Room that a column's maximum refuses is not passed
            // on to the others. The inner max keeps the upper bound from falling below the lower
            // one, which std::clamp requires.
            widths[c] = std::clamp((*p.width - fixedSum - gaps) / static_cast<double>(flexibleCount), item.minimum, std::max(item.minimum, item.maximum));
        } else {
            widths[c] = item.minimum;
        }
        width += widths[c];
    }
    const double rowSpacing = node.spacing.value_or(defaultSpacing);
    const std::size_t count = node.children.size();
    // Rounds up, so a last row that is only partly filled counts: 7 children in 3 columns make 3
    // rows.
    const std::size_t rows = (count + n - 1) / n;
    std::vector<double> heights(rows, 0);
    std::optional<double> guess;
    for (std::size_t i = 0; i < count; ++i) {
        double h = 0;
        if (node.children[i]->deferred) {
            if (!guess) {
                guess = estimate(node, { widths[i % n], std::nullopt }).height;
            }
            h = *guess;
        }
        // Asked again rather than as an else, because estimate() may just have built this very
        // child; its real height then replaces the guess.
        if (!node.children[i]->deferred) {
            h = measure(*node.children[i], { widths[i % n], std::nullopt }).height;
        }
        // A row is as high as its highest cell.
        heights[i / n] = std::max(heights[i / n], h);
    }
    double height = rows > 0 ? rowSpacing * static_cast<double>(rows - 1) : 0;
    for (const double h : heights) {
        height += h;
    }
    if (columnWidths) {
        *columnWidths = widths;
    }
    if (rowHeights) {
        *rowHeights = std::move(heights);
    }
    return { width, height };
}

// The natural size of the picture, or none when its bitmap cannot be had. A symbol has no size of
// its own and is a square of the environment's font size.
std::optional<Size> Layout::imageSize(const Node& node)
{
    switch (node.image.type) {
    case ImageSource::Type::asset:
        if (const auto bitmap = assets_.image(node.image.name)) {
            return Size { bitmap->width(), bitmap->height() };
        }
        return std::nullopt;
    case ImageSource::Type::symbol: {
        const double size = node.env.font.size;
        return Size { size, size };
    }
    case ImageSource::Type::bitmap:
        if (node.image.bitmap) {
            return Size { node.image.bitmap->width(), node.image.bitmap->height() };
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Size Layout::measureImage(Node& node, Proposal p)
{
    const auto source = imageSize(node);
    // An image that is not resizable keeps its natural size whatever it is offered, and takes no
    // room when it has no source.
    if (!node.resizable) {
        return source.value_or(Size {});
    }
    // Without a usable ratio or a content mode, each axis simply follows its proposal, so the
    // picture may be distorted. This also keeps the divisions below away from zero.
    if (!source || source->width <= 0 || source->height <= 0 || node.contentMode == ContentMode::none) {
        return { p.width.value_or(source ? source->width : 0), p.height.value_or(source ? source->height : 0) };
    }
    const double sw = finite(p.width) ? *p.width / source->width : 0;
    const double sh = finite(p.height) ? *p.height / source->height : 0;
    double scale = 1;
    if (finite(p.width) && finite(p.height)) {
        // A 400 by 200 picture offered 100 by 100 has ratios 0.25 and 0.5: fit takes the smaller
        // and gives 100 by 50, fill takes the larger and gives 200 by 100.
        scale = node.contentMode == ContentMode::fit ? std::min(sw, sh) : std::max(sw, sh);
    } else if (finite(p.width)) {
        scale = sw;
    } else if (finite(p.height)) {
        scale = sh;
    } else if (p.width || p.height) {
        // Nothing finite but at least one infinite proposal: the image would grow without end, and
        // saying so lets a stack see it as flexible. With no proposal at all the scale stays 1.
        return { infinity, infinity };
    }
    return { source->width * scale, source->height * scale };
}

// Lays out the text for a width, shrinking the font when a minimum scale is set and the text
// overflows. Both measuring and placing go through here, so they apply the same shrinking.
std::shared_ptr<const TextBlock> Layout::textBlock(const Node& node, std::optional<double> width)
{
    Font font = node.font.value_or(node.env.font);
    auto block = text_.layout(node.text, font, width, node.lineLimit);
    if (!node.minimumScale || !block->overflows) {
        return block;
    }
    // Shrinks in steps of a twentieth down to the floor; what still overflows there is cut.
    const double size = font.size;
    // Each factor applies to the original size, not to the last one tried. The small tolerance
    // keeps rounding in the repeated subtraction from skipping a step that lands on the floor.
    for (double factor = 0.95; factor >= *node.minimumScale - 1e-9 && block->overflows; factor -= 0.05) {
        font.size = size * factor;
        block = text_.layout(node.text, font, width, node.lineLimit);
    }
    // Tries the floor itself when it falls between two steps: with a minimum of 0.72 the loop ends
    // at 0.75, and this last attempt uses 0.72.
    if (block->overflows && font.size > size * *node.minimumScale) {
        font.size = size * *node.minimumScale;
        block = text_.layout(node.text, font, width, node.lineLimit);
    }
    return block;
}

Size Layout::measureText(Node& node, Proposal p)
{
    const auto block = textBlock(node, p.width);
    Size size = block->size;
    // Text that cannot be made to fit still claims no more than the width it was offered.
    if (finite(p.width)) {
        size.width = std::min(size.width, *p.width);
    }
    return size;
}

// Fixes the node's final rectangle and works inwards in the order used for measuring: frame,
// padding, content. The result stays in node.frame and node.content. Offsets are not applied here;
// whoever needs the drawn position has to add them.
void Layout::place(Node& node, Rect rect)
{
    node.frame = rect;
    Rect inner = rect;
    if (node.mods.frame) {
        const FrameSpec& f = *node.mods.frame;
        // The child is measured against the frame's final size, then aligned in it: a child of 100
        // by 20 centred in a frame of 300 by 44 starts at 100, 12.
        const Size child = measurePadded(node, frameProposal(f, sizeProposal(rect)));
        const Point at = f.alignment.place(child, rect);
        inner = { at.x, at.y, child.width, child.height };
    }
    if (node.mods.padding) {
        const EdgeInsets& e = *node.mods.padding;
        inner = { inner.x + e.leading, inner.y + e.top, std::max(0.0, inner.width - e.leading - e.trailing), std::max(0.0, inner.height - e.top - e.bottom) };
    }
    node.content = inner;
    placeContent(node, inner);
    if (node.mods.background) {
        // The background gets the full rectangle, padding included, without being measured, while
        // the overlay below is measured first and then aligned.
        place(*node.mods.background, rect);
    }
    if (node.mods.overlay) {
        const Size s = measure(*node.mods.overlay, sizeProposal(rect));
        const Point at = node.mods.overlayAlignment.place(s, rect);
        place(*node.mods.overlay, { at.x, at.y, s.width, s.height });
    }
}

void Layout::placeContent(Node& node, Rect rect)
{
    switch (node.kind) {
    case Kind::wrapper:
    case Kind::component:
    case Kind::scrollReader:
    case Kind::button:
    case Kind::menu:
        if (!node.children.empty()) {
            Node& child = *node.children.front();
            // Measured again for the final rectangle and centred in it, since the child may settle
            // for less than it is given.
            const Size s = measure(child, sizeProposal(rect));
            const Point at = Alignment::center().place(s, rect);
            place(child, { at.x, at.y, s.width, s.height });
        }
        break;
    case Kind::vstack:
    case Kind::hstack:
    case Kind::lazyVStack: {
        if (node.kind == Kind::lazyVStack) {
            placeLazyStack(node, rect);
            break;
        }
        std::vector<Size> sizes;
        const bool vertical = isVertical(node.kind);
        Proposal proposal = sizeProposal(rect);
        // A row scrolled sideways keeps the widths it was measured with: offered its own total
        // again, the share-out could squeeze one child to let another take more.
        const Node* holder = node.parent;
        // Wrappers between the row and its scroll view are passed over, so the row is recognised
        // behind them too.
        while (holder && holder->kind == Kind::wrapper) {
            holder = holder->parent;
        }
        if (!vertical && holder && holder->kind == Kind::scrollView && holder->axis == Axis::horizontal) {
            proposal.width = std::nullopt;
        }
        const Size total = measureStack(node, proposal, &sizes);
        const double spacing = node.spacing.value_or(defaultSpacing);
        // Children that do not add up to the rectangle's length are centred in it as a block; if
        // they are longer, they stick out equally at both ends.
        double cursor = vertical ? rect.y + (rect.height - total.height) / 2 : rect.x + (rect.width - total.width) / 2;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Size s = sizes[i];
            Rect r;
            if (vertical) {
                // The slot is exactly as high as the child, so only the horizontal alignment has
                // an effect; the row case below mirrors this.
                const Point at = Alignment { node.alignment.horizontal, VerticalAlignment::top }.place(s, { rect.x, cursor, rect.width, s.height });
                r = { at.x, cursor, s.width, s.height };
                cursor += s.height + spacing;
            } else {
                const Point at = Alignment { HorizontalAlignment::leading, node.alignment.vertical }.place(s, { cursor, rect.y, s.width, rect.height });
                r = { cursor, at.y, s.width, s.height };
                cursor += s.width + spacing;
            }
            place(*node.children[i], r);
        }
        break;
    }
    case Kind::zstack:
        for (const auto& child : node.children) {
            const Size s = measure(*child, sizeProposal(rect));
            const Point at = node.alignment.place(s, rect);
            place(*child, { at.x, at.y, s.width, s.height });
        }
        break;
    case Kind::lazyVGrid: {
        std::vector<double> widths, heights;
        // Only the width is offered, the same as when the grid was measured; the row heights may
        // still rest on estimates at this point.
        const Size total = measureGrid(node, { rect.width, std::nullopt }, &widths, &heights);
        const std::size_t n = widths.size();
        const double rowSpacing = node.spacing.value_or(defaultSpacing);
        std::vector<double> xs(n);
        double x = Alignment { node.alignment.horizontal, VerticalAlignment::top }.place(total, rect).x;
        for (std::size_t c = 0; c < n; ++c) {
            xs[c] = x;
            x += widths[c] + (node.columns.size() > c ? node.columns[c].spacing.value_or(defaultSpacing) : defaultSpacing);
        }
        double y = rect.y;
        const std::size_t count = node.children.size();
        for (std::size_t start = 0, row = 0; start < count; start += n, ++row) {
            const std::size_t end = std::min(count, start + n);
            double height = heights[row];
            // Building cells can change the row's height, and y moves on by the real one, so the
            // later rows shift before they are tested and placed.
            if (nearScreen({ rect.x, y, rect.width, height })) {
                // Near the screen: the row's cells are built and the row takes their real height.
                height = 0;
                for (std::size_t i = start; i < end; ++i) {
                    resolver_.resolveDeferred(node, i);
                    height = std::max(height, measure(*node.children[i], { widths[i - start], std::nullopt }).height);
                }
            }
            for (std::size_t i = start; i < end; ++i) {
                Node& child = *node.children[i];
                const Rect slot { xs[i - start], y, widths[i - start], height };
                if (child.deferred) {
                    // A cell not yet built still gets its slot as a frame, which gives it a
                    // position to be found by.
                    child.frame = child.content = slot;
                    continue;
                }
                const Size s = measure(child, { widths[i - start], std::nullopt });
                const Point at = Alignment::center().place(s, slot);
                place(child, { at.x, at.y, s.width, s.height });
            }
            y += height + rowSpacing;
        }
        break;
    }
    case Kind::scrollView: {
        if (node.children.empty()) {
            break;
        }
        if (node.paging) {
            placePages(node, rect);
            break;
        }
        Node& child = *node.children.front();
        const bool vertical = node.axis == Axis::vertical;
        const Size content = measure(child, vertical ? Proposal { rect.width, std::nullopt } : Proposal { std::nullopt, rect.height });
        // Taken before placing builds more cells, so with lazy content this size can contain
        // estimates.
        node.contentSize = content;
        const double limit = std::max(0.0, vertical ? content.height - rect.height : content.width - rect.width);
        // Content that became shorter pulls the offset back: 900 points in a view of 600 allow at
        // most 300, so an offset of 400 becomes 300.
        node.scrollOffset = std::clamp(node.scrollOffset, 0.0, limit);
        // The viewport with one more viewport length on both sides along the scroll axis: from 0
        // to 800 it becomes -800 to 1600.
        const Rect window = vertical ? rect.insetBy(0, -rect.height) : rect.insetBy(-rect.width, 0);
        const auto outer = window_;
        window_ = window;
        if (vertical) {
            place(child, { rect.x + (rect.width - content.width) / 2, rect.y - node.scrollOffset, content.width, content.height });
        } else {
            place(child, { rect.x - node.scrollOffset, rect.y + (rect.height - content.height) / 2, content.width, content.height });
        }
        // Restored so that after a nested scroll view the rest of the outer content is judged by
        // the outer window again.
        window_ = outer;
        // Cells are built a screen ahead, but only those in the viewport are shown and have appeared.
        cullLazyChildren(child, rect);
        break;
    }
    case Kind::geometryReader: {
        // The content depends on the size, so it is built here, during placing, and again only
        // when the size differs. A mere move keeps what was built.
        if (node.children.empty() || node.contentSize != rect.size()) {
            node.children.clear();
            node.contentSize = rect.size();
            node.children.push_back(resolver_.resolveChild(View(node.geometryBody(GeometryProxy { rect.size(), rect })), node, 0));
        }
        Node& child = *node.children.front();
        const Size s = measure(child, sizeProposal(rect));
        // Placed at the top leading corner, not centred as in a wrapper.
        place(child, { rect.x, rect.y, s.width, s.height });
        break;
    }
    case Kind::text:
        // Keeps the block for the final width, which may differ from the width the text was first
        // measured with.
        node.textLayout = std::const_pointer_cast<TextBlock>(textBlock(node, rect.width));
        break;
    case Kind::tabView: {
        const std::size_t n = node.tabs.size();
        const Rect bar { rect.x, rect.maxY() - tabBarHeight, rect.width, tabBarHeight };
        const Rect body { rect.x, rect.y, rect.width, std::max(0.0, rect.height - tabBarHeight) };
        // Children come in threes for each tab: icon, content, title. The second condition stops
        // before a group that is not complete.
        for (std::size_t i = 0; i < n && node.children.size() >= 3 * (i + 1); ++i) {
            const double itemWidth = rect.width / static_cast<double>(n);
            const Rect item { bar.x + itemWidth * static_cast<double>(i), bar.y, itemWidth, bar.height };
            Node& icon = *node.children[3 * i];
            Node& content = *node.children[3 * i + 1];
            Node& title = *node.children[3 * i + 2];
            // The icon is fitted into a box of 28 by 28 that starts 4 below the top of the bar;
            // the title follows at 34, just under that box. With three tabs in 390 points, an item
            // is 130 wide.
            const Size iconSize = measure(icon, { 28.0, 28.0 });
            place(icon, { item.midX() - iconSize.width / 2, item.y + 4 + (28 - iconSize.height) / 2, iconSize.width, iconSize.height });
            const Size titleSize = measure(title, { item.width, std::nullopt });
            place(title, { item.midX() - titleSize.width / 2, item.y + 34, titleSize.width, titleSize.height });
            // Hidden content is not placed, so the work of laying out a tab is spent only when it
            // shows.
            if (!content.hidden) {
                place(content, body);
            }
        }
        break;
    }
    case Kind::navigation: {
        const bool barShown = !node.mods.navigationBarHidden.value_or(false);
        const bool hasSearch = node.children.size() > 1;
        // The search field adds its drawer to the bar's height. With the bar hidden both vanish
        // and the content starts at the top.
        const double barHeight = barShown ? navigationBarHeight + (hasSearch ? searchDrawerHeight : 0) : 0;
        if (hasSearch) {
            Node& field = *node.children[1];
            // Set both ways on every placing, so the field comes back together with the bar.
            field.hidden = !barShown;
            place(field, { rect.x + 16, rect.y + navigationBarHeight + 8, std::max(0.0, rect.width - 32), searchFieldHeight });
        }
        if (!node.children.empty()) {
            place(*node.children.front(), { rect.x, rect.y + barHeight, rect.width, std::max(0.0, rect.height - barHeight) });
        }
        break;
    }
    default:
        break;
    }
}

// Lays the pages side by side, each as large as the view. Three pages 400 wide at an offset of 500
// start at -500, -100 and 300: the first is off screen, the other two show in part. Pages off
// screen are placed as well, only marked.
void Layout::placePages(Node& node, Rect rect)
{
    const double count = static_cast<double>(node.children.size());
    node.contentSize = { rect.width * count, rect.height };
    node.scrollOffset = std::clamp(node.scrollOffset, 0.0, std::max(0.0, rect.width * (count - 1)));
    double x = rect.x - node.scrollOffset;
    for (const auto& page : node.children) {
        place(*page, { x, rect.y, rect.width, rect.height });
        page->offscreen = !page->frame.intersects(rect);
        x += rect.width;
    }
}

// Places the rows from the top and builds those near the screen on the way. A row guessed at 50
// that turns out 80 high pushes the ones after it down by 30, and these are tested at their new
// position.
void Layout::placeLazyStack(Node& node, Rect rect)
{
    std::vector<Size> sizes;
    measureStack(node, sizeProposal(rect), &sizes);
    const double spacing = node.spacing.value_or(defaultSpacing);
    double y = rect.y;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        Size s = sizes[i];
        if (node.children[i]->deferred && nearScreen({ rect.x, y, rect.width, s.height })) {
            resolver_.resolveDeferred(node, i);
            s = measure(*node.children[i], { rect.width, std::nullopt });
        }
        // Looked up only after the building step, which works on the parent and the index, so this
        // is the child as it stands now.
        Node& child = *node.children[i];
        const Point at = Alignment { node.alignment.horizontal, VerticalAlignment::top }.place(s, { rect.x, y, rect.width, s.height });
        if (child.deferred) {
            child.frame = child.content = { at.x, y, s.width, s.height };
        } else {
            // Stored under the same identity and width that measureStack() asks for, so a row left
            // unbuilt later can count with its real height instead of the estimate.
            resolver_.rememberBuiltSize(child.identity, rect.width, s);
            place(child, { at.x, y, s.width, s.height });
        }
        y += s.height + spacing;
    }
}

// Marks the children of lazy containers that lie outside the viewport. The test uses the viewport
// itself, not the larger building window, so a cell built ahead stays marked until it scrolls in.
void Layout::cullLazyChildren(Node& node, const Rect& viewport)
{
    // A nested scroll view has already marked its own content against its own viewport while it
    // was being placed.
    if (node.kind == Kind::scrollView) {
        return;
    }
    const bool lazy = node.kind == Kind::lazyVGrid || node.kind == Kind::lazyVStack;
    for (const auto& child : node.children) {
        if (lazy) {
            child->offscreen = child->deferred || !child->frame.intersects(viewport);
        }
        // Subtrees marked off screen are not searched further, since drawing tests skip them as a
        // whole.
        if (!child->offscreen) {
            cullLazyChildren(*child, viewport);
        }
    }
}

} // namespace UI

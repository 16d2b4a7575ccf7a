// Grid screens of 500 and 5,000 cells (a rounded picture, a gradient and two texts per cell, three columns in a
// scroll view, on a 390 × 844 screen at scale 2). Timed per frame: the kit's rebuild, layout and paint; its
// layout alone per node (for linearity); a one-notch scroll; and the yardstick, the same cells' rectangles, texts
// and pictures painted with Cairo directly. The ratios are printed as counters.
#include "InterleavedBenchmarks.h"

#include "Bitmap.h"
#include "Host.h"
#include "Painter.h"
#include "Views.h"

#include <cairo.h>

#include <chrono>
#include <vector>

namespace {

using namespace UI;
using Clock = std::chrono::steady_clock;

// Each benchmark builds its screen once, already laid out and painted, so the loops time only
// later frames. For the comparison with Cairo, visibleCells walks the laid-out tree and gives
// DirectPainter the numbers and rectangles of the cells in view, so both sides draw the same
// content. The cell's picture, gradient, fonts and texts are written out in GridCell and again in
// DirectPainter; changing one side alone makes the ratios meaningless. Rectangles are in points
// and surfaces in pixels, two to a point.
constexpr double cellSide = 110;
constexpr double textGap = 2;

// The picture is a red and green ramp: pixel 201 is column 1, row 1, and gets red 1 and green 1.
// Both indexes stop at 199, so they fit a byte. Alpha is 255 throughout, so straight and
// premultiplied colour are the same bytes.
std::shared_ptr<AssetCatalog> catalog()
{
    auto assets = std::make_shared<AssetCatalog>();
    std::vector<std::uint8_t> rgba(200 * 200 * 4);
    for (int i = 0; i < 200 * 200; ++i) {
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(i % 200);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(i / 200);
        rgba[i * 4 + 2] = 128;
        rgba[i * 4 + 3] = 255;
    }
    assets->add("thumb", Bitmap::fromRGBA(rgba.data(), 200, 200, 2));
    return assets;
}

// The artist text repeats every 40 cells while the level text differs in each: cell 41 shows
// Artist 1 and Level 41.
struct GridCell {
    int number;
    View body(Context&) const
    {
        return VStack(StackOptions { {}, textGap },
            ZStack(Image("thumb").resizable().scaledToFill().frame(cellSide, cellSide),
                LinearGradient({ { Color::clear(), 0.5 }, { Color::rgb(0.2, 0.3, 0.8), 1 } }, UnitPoint::top(), UnitPoint::bottom()))
                .frame(cellSide, cellSide)
                .cornerRadius(20),
            Text("Artist " + std::to_string(number % 40)).font(Font::system(12)),
            Text("Level " + std::to_string(number)).font(Font::system(14, FontWeight::bold)));
    }
};

View gridScreen(int cells)
{
    std::vector<View> views;
    views.reserve(cells);
    for (int i = 0; i < cells; ++i) {
        // The id is the cell's number in decimal, which visibleCells reads back with std::stoi; an
        // id that is not a number would make it throw.
        views.push_back(View(GridCell { i }).id(std::to_string(i)));
    }
    return ScrollView(LazyVGrid(std::vector<GridItem>(3, GridItem::flexible(100)), std::move(views), 10.0).padding(EdgeInsets { 20, 20, 40, 20 })).id("scroll");
}

struct Screen {
    explicit Screen(int cells)
        : host([cells] { return gridScreen(cells); }, {}, options())
    {
        // 780 × 1688 pixels at scale 2 are the 390 × 844 points that visibleCells tests against.
        // The first update comes before anyone walks the tree with nodes() or visibleCells.
        host.setSize(780, 1688, 2);
        host.update();
        host.paint();
    }
    static HostOptions options()
    {
        HostOptions o;
        o.queue = &queue();
        o.assets = catalog();
        o.text = std::make_shared<TextSystem>();
        return o;
    }
    // Static, so the address put into the options outlives the screens that share it. The
    // catalogue and text system, by contrast, are new for each screen.
    static Kit::MainQueue& queue()
    {
        static Kit::MainQueue q;
        return q;
    }
    std::size_t nodes() const
    {
        std::size_t count = 0;
        // A lambda cannot name itself, so the recursion goes through a std::function captured by
        // reference. The root counts too: a root with two leaves gives 3.
        const std::function<void(const Node&)> visit = [&](const Node& n) {
            ++count;
            for (const auto& c : n.children) {
                visit(*c);
            }
        };
        visit(*host.root());
        return count;
    }
    Host host;
};

// The yardstick: the cells the kit drew, painted straight with Cairo: clip, picture, gradient, two texts.
struct DirectPainter {
    TextSystem text;
    // The shared pointer keeps the picture alive after the temporary catalogue is gone.
    std::shared_ptr<const Bitmap> thumb = catalog()->image("thumb");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    ~DirectPainter() { cairo_surface_destroy(surface); }

    // Centres the text within width, with y as its top: a text 50 wide in 110 starts 30 right of
    // x, on a baseline at y plus the ascent. The layout call is part of the direct time. Only the
    // first laid-out line is drawn, so a text that wrapped would lose the rest.
    void line(cairo_t* cr, const std::string& s, const Font& font, double x, double y, double width)
    {
        const auto block = text.layout(s, font, width, std::nullopt);
        cairo_set_font_face(cr, block->face->cairoFace);
        cairo_set_font_size(cr, font.size);
        std::vector<cairo_glyph_t> glyphs;
        for (const auto& g : block->lines.front().run.glyphs) {
            glyphs.push_back({ g.index, x + (width - block->size.width) / 2 + g.x, y + block->ascent + g.y });
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    }

    void paint(const std::vector<std::pair<int, Rect>>& cells)
    {
        cairo_t* cr = cairo_create(surface);
        // The surface is reused from frame to frame, so it is wiped first; otherwise soft clip
        // edges and texts would build up over the old frame. OVER must be back before the cells
        // are drawn.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, 2, 2);
        for (const auto& [number, r] : cells) {
            // The outer save holds the clip, the inner one the picture's scale of 110 / 200 =
            // 0.55. The inner restore must come before the gradient, whose coordinates are in
            // points, and the outer one before the texts, which lie below the clipped square and
            // would otherwise vanish.
            cairo_save(cr);
            roundedRectangle(cr, { r.x, r.y, cellSide, cellSide }, 20);
            cairo_clip(cr);
            cairo_save(cr);
            cairo_translate(cr, r.x, r.y);
            cairo_scale(cr, cellSide / thumb->pixelWidth(), cellSide / thumb->pixelHeight());
            cairo_set_source_surface(cr, thumb->surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_pattern_t* gradient = cairo_pattern_create_linear(r.x, r.y, r.x, r.y + cellSide);
            cairo_pattern_add_color_stop_rgba(gradient, 0.5, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(gradient, 1, 0.2, 0.3, 0.8, 1);
            cairo_set_source(cr, gradient);
            cairo_paint(cr);
            // The context holds its own reference to the pattern, so this gives up only ours.
            cairo_pattern_destroy(gradient);
            cairo_restore(cr);
            line(cr, "Artist " + std::to_string(number % 40), Font::system(12), r.x, r.y + cellSide + textGap, cellSide);
            // The 14 is the room left for the artist line: in a cell at y 20 the texts start at
            // 132 and 148.
            line(cr, "Level " + std::to_string(number), Font::system(14, FontWeight::bold), r.x, r.y + cellSide + 2 * textGap + 14, cellSide);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
};

// The cells on screen, with their laid-out picture rectangles.
std::vector<std::pair<int, Rect>> visibleCells(const Screen& screen)
{
    std::vector<std::pair<int, Rect>> cells;
    const Rect viewport { 0, 0, 390, 844 };
    const std::function<void(const Node&)> visit = [&](const Node& n) {
        if (n.offscreen) {
            return;
        }
        // A cell partly in view counts. The walk stops at a match, so components inside a cell are
        // not taken for cells.
        if (n.kind == Kind::component && n.mods.id && n.frame.intersects(viewport)) {
            cells.emplace_back(std::stoi(*n.mods.id), n.frame);
            return;
        }
        for (const auto& c : n.children) {
            visit(*c);
        }
    };
    visit(*screen.host.root());
    return cells;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The library's own time covers the kit and the direct paint together, so the counters carry the
// result. With 3 ms of rebuild and layout, 2 ms of kit paint and 2 ms of direct paint, paint_ratio
// is 1 and frame_ratio 2.5.
void FramePaintAgainstDirect(benchmark::State& state)
{
    Screen screen(static_cast<int>(state.range(0)));
    DirectPainter direct;
    // The screen is not scrolled in this benchmark, so one list serves all iterations.
    const auto cells = visibleCells(screen);
    Clock::duration kit {}, kitPaint {}, straight {};
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.host.markDirty();
        screen.host.update();
        const auto built = Clock::now();
        screen.host.paint();
        const auto painted = Clock::now();
        direct.paint(cells);
        const auto end = Clock::now();
        kit += painted - start;
        kitPaint += painted - built;
        straight += end - painted;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cells_drawn"] = static_cast<double>(cells.size());
    state.counters["kit_frame_ms"] = seconds(kit) / n * 1e3;
    state.counters["kit_paint_ms"] = seconds(kitPaint) / n * 1e3;
    state.counters["direct_paint_ms"] = seconds(straight) / n * 1e3;
    state.counters["paint_ratio"] = seconds(kitPaint) / seconds(straight);
    state.counters["frame_ratio"] = seconds(kit) / seconds(straight);
}
BENCHMARK(FramePaintAgainstDirect)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void LayoutPerNode(benchmark::State& state)
{
    Screen screen(static_cast<int>(state.range(0)));
    const double nodes = static_cast<double>(screen.nodes());
    for (auto _ : state) {
        screen.host.markDirty();
        screen.host.update();
    }
    state.counters["nodes"] = nodes;
    // The rate is nodes per second and the inversion makes it seconds per node: 10,000 nodes over
    // 100 iterations in 0.1 s give 1e-7, which the library prints with a suffix as 100n.
    state.counters["ns_per_node"] = benchmark::Counter(nodes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LayoutPerNode)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// One notch of the wheel down and back: the painted pixels move and only the uncovered strip is drawn.
void ScrollAgainstFullPaint(benchmark::State& state)
{
    Screen screen(static_cast<int>(state.range(0)));
    Clock::duration scrolled {}, full {};
    std::size_t damaged = 0;
    for (auto _ : state) {
        // Two scroll frames are set against two full frames, so the ratio compares like with like.
        // The second notch undoes the first, which brings the next iteration back to the same
        // position.
        auto start = Clock::now();
        screen.host.wheel(0, -1, 390, 844);
        const PixelRect d = screen.host.paint();
        screen.host.wheel(0, 1, 390, 844);
        screen.host.paint();
        auto middle = Clock::now();
        screen.host.markDirty();
        screen.host.update();
        screen.host.paint();
        screen.host.markDirty();
        screen.host.update();
        screen.host.paint();
        auto end = Clock::now();
        scrolled += middle - start;
        full += end - middle;
        // Taken from the downward notch alone, and the last iteration's value is the one reported.
        // A full repaint would be 780 × 1688 = 1,316,640 pixels.
        damaged = static_cast<std::size_t>(d.width) * d.height;
    }
    state.counters["scroll_to_full_ratio"] = seconds(scrolled) / seconds(full);
    state.counters["damaged_pixels"] = static_cast<double>(damaged);
}
BENCHMARK(ScrollAgainstFullPaint)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return VyrBench::RunInterleaved(argc, argv);
}

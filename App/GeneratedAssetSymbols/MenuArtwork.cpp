// Draws the menu's catalogue images from the list of names: one PNG at twice the point size per name
// ("<name>@2x.png"). Every family shares one grid and stroke so the set looks of a piece; icons are black shapes
// on transparency, drawn as templates by the screens; backgrounds and badges carry their own colours.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Vyr_Version.h"

namespace {

// Icon shapes below use literal coordinates for a 64-point square centred on 32, so changing this
// size alone would not rescale them.
constexpr double iconSize = 64; // points; drawn at 2×
// Default pen width in points; progress marks switch to 7 and the downloaded badge to 6.5.
constexpr double stroke = 5;

// Owns one surface and its context for the length of a drawing. The surface is declared first
// because members initialise in declaration order and the context is created from it.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(double width, double height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * 2), static_cast<int>(height * 2)))
        , cr(cairo_create(surface))
    {
        // From here on callers work in points: a 64-point icon fills 128 pixels, and the 5-point
        // pen draws 10 pixels wide.
        cairo_scale(cr, 2, 2);
        cairo_set_line_width(cr, stroke);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool write(const std::filesystem::path& path) { return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS; }
};

// A hue from 0 to 1 as RGB.
void hue(cairo_t* cr, double h, double saturation, double value, double alpha = 1)
{
    // i is the sixth of the colour wheel that h falls in and f the position within it. With h 0.5
    // and full saturation and value, i is 3 and f is 0, so p is 0, q is 1 and case 3 gives cyan
    // (0, 1, 1).
    const double i = std::floor(h * 6), f = h * 6 - i;
    const double p = value * (1 - saturation), q = value * (1 - f * saturation), t = value * (1 - (1 - f) * saturation);
    double r = value, g = t, b = p;
    // The remainder wraps h = 1 back to sector 0, which the default case leaves at the initial r,
    // g and b.
    switch (static_cast<int>(i) % 6) {
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    case 5:
        r = value, g = p, b = q;
        break;
    default:
        break;
    }
    cairo_set_source_rgba(cr, r, g, b, alpha);
}

// Adds a closed path without painting it, so the caller chooses fill or stroke. A positive inner
// radius makes a star by doubling the points and pulling in the odd ones: 5 corners with inner 8
// gives 10 points, 36 degrees apart.
void polygon(cairo_t* cr, double cx, double cy, double radius, int corners, double inner = 0)
{
    const int points = inner > 0 ? corners * 2 : corners;
    for (int k = 0; k < points; ++k) {
        // Starting at minus a quarter turn puts the first corner at the top, because y grows
        // downwards.
        const double angle = -M_PI / 2 + k * 2 * M_PI / points;
        const double r = inner > 0 && k % 2 ? inner : radius;
        k == 0 ? cairo_move_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle)) : cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    cairo_close_path(cr);
}

// Only adds the path; the caller paints it. The radius must not exceed half the shorter side, or
// the corner arcs overlap.
void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path, cairo would draw a line from the current point to the first arc,
    // which would join boxes that are collected in one path. The straight sides come from that
    // same joining between the four arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Strokes at once with the caller's colour, width and operator, so an unpainted path left in the
// context would be stroked along with it.
void check(cairo_t* cr, double cx, double cy, double size)
{
    cairo_move_to(cr, cx - size * 0.45, cy);
    cairo_line_to(cr, cx - size * 0.12, cy + size * 0.32);
    cairo_line_to(cr, cx + size * 0.48, cy - size * 0.35);
    cairo_stroke(cr);
}

void arrow(cairo_t* cr, double x, double top, double bottom, bool down)
{
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    // The barbs start 9 points behind the tip. For a down arrow from 12 to 52 the tip is at 52 and
    // the barbs begin at 43; an up arrow has its tip at 12 and barbs at 21.
    const double tip = down ? bottom : top, back = down ? -9 : 9;
    cairo_move_to(cr, x - 8, tip + back);
    cairo_line_to(cr, x, tip);
    cairo_line_to(cr, x + 8, tip + back);
    cairo_stroke(cr);
}

// Paints a white disc, a faint full track and then the blue part for a fraction from 0 to 1; 0
// leaves just the track. The line width stays at 7 afterwards.
void ring(cairo_t* cr, double fraction)
{
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_arc(cr, 32, 32, 30, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_arc(cr, 32, 32, 22, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (fraction > 0) {
        cairo_set_source_rgb(cr, 0.18, 0.55, 0.95);
        // Starts at the top and runs clockwise, so a fraction of 0.25 ends at the right-hand side.
        cairo_arc(cr, 32, 32, 22, -M_PI / 2, -M_PI / 2 + fraction * 2 * M_PI);
        cairo_stroke(cr);
    }
}

void background(cairo_t* cr, int number, bool dark)
{
    // Steps of 0.137 keep neighbouring numbers apart in hue, and the remainder wraps them: 8 gives
    // 1.096, so hue 0.096. The same number always gives the same picture.
    const double h = std::fmod(number * 0.137, 1.0);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 120);
    dark ? cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.06, 0.12) : cairo_pattern_add_color_stop_rgb(sky, 0, 0.85, 0.92, 1.0);
    dark ? cairo_pattern_add_color_stop_rgb(sky, 1, 0.12, 0.12, 0.2) : cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.97, 0.9);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context took its own reference in cairo_set_source, so this releases only the one held
    // here.
    cairo_pattern_destroy(sky);
    // Three ranges of hills, each a sine of its own period, in the region's hue.
    for (int layer = 0; layer < 3; ++layer) {
        // Layers are painted back to front. Light hills darken towards the front (0.75, 0.60,
        // 0.45), while dark ones brighten (0.25, 0.35, 0.45).
        hue(cr, h, 0.45 + 0.15 * layer, dark ? 0.25 + 0.1 * layer : 0.75 - 0.15 * layer);
        // Each nearer layer sits lower and flatter: baselines 60, 78 and 96 with amplitudes 14, 11
        // and 8. The period ranges from 70 to 162 points; number 3 with layer 2 wraps to 70.
        const double base = 60 + layer * 18, amplitude = 14 - layer * 3, period = 70 + 23 * ((number + layer) % 5);
        // The outline starts and ends on the bottom edge, so closing it fills everything below the
        // sine.
        cairo_move_to(cr, 0, 120);
        for (double x = 0; x <= 400; x += 4) {
            cairo_line_to(cr, x, base - amplitude * std::sin((x + number * 37 + layer * 50) / period * 2 * M_PI));
        }
        cairo_line_to(cr, 400, 120);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// Tag icons: one motif per tag, picked by its position, all in a round badge.
void tagIcon(cairo_t* cr, int index)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_arc(cr, 32, 32, 29, 0, 2 * M_PI);
    cairo_stroke(cr);
    // The index splits into a corner count from 3 to 8 and a style for each group of six. Index 8
    // gives 5 corners in style 1, a five-pointed star. That makes thirty different icons; from
    // index 30 the last six repeat.
    const int corners = 3 + index % 6;
    switch (index / 6) {
    case 0:
        polygon(cr, 32, 33, 16, corners);
        cairo_fill(cr);
        break;
    case 1:
        polygon(cr, 32, 33, 17, corners, 8);
        cairo_fill(cr);
        break;
    case 2:
        polygon(cr, 32, 33, 16, corners);
        cairo_stroke(cr);
        break;
    case 3:
        for (int k = 0; k < corners; ++k) {
            const double angle = k * 2 * M_PI / corners;
            cairo_arc(cr, 32 + 10 * std::cos(angle), 32 + 10 * std::sin(angle), 5, 0, 2 * M_PI);
            // Each dot is filled before the next is added, since cairo would otherwise link the
            // arcs with lines and fill the area between them.
            cairo_fill(cr);
        }
        break;
    default:
        for (int k = 0; k < corners; ++k) {
            // Half a turn is enough because each line is a full diameter.
            const double angle = k * M_PI / corners;
            cairo_move_to(cr, 32 - 16 * std::cos(angle), 32 - 16 * std::sin(angle));
            cairo_line_to(cr, 32 + 16 * std::cos(angle), 32 + 16 * std::sin(angle));
        }
        cairo_stroke(cr);
        break;
    }
}

// Chooses a drawing by name prefix and writes it, returning false for an unknown name or a failed
// write. Names with a numeric ending need digits there, because std::stoi throws without them.
// tagIndex matters only for "tag-" names.
bool draw(const std::string& name, int tagIndex, const std::filesystem::path& folder)
{
    const auto path = folder / (name + "@2x.png");
    const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    // Handled before the icon canvas exists because backgrounds are 400 by 120 points. The number
    // follows the last dash, which suits both the plain and the dark form.
    if (starts("aow-background-")) {
        const bool dark = starts("aow-background-dark-");
        Canvas canvas(400, 120);
        background(canvas.cr, std::stoi(name.substr(name.find_last_of('-') + 1)), dark);
        return canvas.write(path);
    }
    Canvas canvas(iconSize, iconSize);
    cairo_t* cr = canvas.cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Must be tested before "progress-", which also matches these names and would hand
    // "continual-" to std::stoi.
    if (starts("progress-continual-")) {
        const double turn = std::stoi(name.substr(19)) / 100.0;
        cairo_set_line_width(cr, 7);
        for (int k = 0; k < 8; ++k) {
            // Opacity climbs from 0.2 to 0.9 clockwise round the eight spokes. The number turns
            // the whole wheel in hundredths: 25 moves the faintest spoke from the right to the
            // bottom.
            cairo_set_source_rgba(cr, 0.18, 0.55, 0.95, 0.2 + 0.1 * k);
            const double angle = (turn + k / 8.0) * 2 * M_PI;
            cairo_move_to(cr, 32 + 12 * std::cos(angle), 32 + 12 * std::sin(angle));
            cairo_line_to(cr, 32 + 24 * std::cos(angle), 32 + 24 * std::sin(angle));
            cairo_stroke(cr);
        }
    } else if (starts("progress-")) {
        ring(cr, std::stoi(name.substr(9)) / 100.0);
    } else if (name == "calendar-check" || name == "calendar-lock" || name == "calendar-star") {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        cairo_arc(cr, 32, 32, 30, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        if (name == "calendar-check") {
            check(cr, 32, 32, 28);
        } else if (name == "calendar-lock") {
            roundedBox(cr, 20, 30, 24, 18, 3);
            cairo_fill(cr);
            // From half a turn to a full turn is the upper half of the circle, which forms the
            // shackle on the top edge of the body.
            cairo_arc(cr, 32, 30, 8, M_PI, 2 * M_PI);
            cairo_stroke(cr);
        } else {
            polygon(cr, 32, 33, 18, 5, 8);
            cairo_fill(cr);
        }
    } else if (starts("filter")) {
        cairo_move_to(cr, 10, 14);
        cairo_line_to(cr, 54, 14);
        cairo_line_to(cr, 37, 34);
        cairo_line_to(cr, 37, 52);
        cairo_line_to(cr, 27, 46);
        cairo_line_to(cr, 27, 34);
        cairo_close_path(cr);
        cairo_stroke(cr);
        if (name == "filter-cancel") {
            cairo_move_to(cr, 44, 42);
            cairo_line_to(cr, 56, 54);
            cairo_move_to(cr, 56, 42);
            cairo_line_to(cr, 44, 54);
            cairo_stroke(cr);
        }
    } else if (starts("sort-")) {
        const bool down = name.size() > 5 && name.compare(name.size() - 5, 5, "-down") == 0;
        const bool up = name.size() > 3 && name.compare(name.size() - 3, 3, "-up") == 0;
        if (up || down) {
            // Bars of one length per family, then the direction.
            const int family = starts("sort-alpha") ? 0 : starts("sort-completed") ? 1
                                                                                   : 2;
            for (int k = 0; k < 3; ++k) {
                // Bars grow for alpha (14, 22, 30), stay at 30 for completed and shrink for the
                // rest (30, 22, 14). They end at x = 40 at most, clear of the arrow at 50.
                const double length = family == 0 ? 14 + 8 * k : family == 1 ? 30
                                                                             : 30 - 8 * k;
                cairo_move_to(cr, 10, 18 + 14 * k);
                cairo_line_to(cr, 10 + length, 18 + 14 * k);
            }
            cairo_stroke(cr);
            arrow(cr, 50, 12, 52, down);
        } else if (name == "sort-favorites") {
            cairo_move_to(cr, 32, 54);
            cairo_curve_to(cr, 2, 32, 14, 4, 32, 20);
            cairo_curve_to(cr, 50, 4, 62, 32, 32, 54);
            cairo_fill(cr);
        } else if (name == "sort-random") {
            roundedBox(cr, 10, 10, 44, 44, 8);
            cairo_stroke(cr);
            for (const auto& [x, y] : std::vector<std::pair<double, double>> { { 22, 22 }, { 32, 32 }, { 42, 42 } }) {
                cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        } else {
            // Any other sort name gets a clock, with the arrow pointing down only for
            // "sort-oldest".
            cairo_arc(cr, 30, 32, 20, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, 30, 20);
            cairo_line_to(cr, 30, 32);
            cairo_line_to(cr, 39, 38);
            cairo_stroke(cr);
            arrow(cr, 56, 14, 50, name == "sort-oldest");
        }
    } else if (starts("tab-")) {
        if (name == "tab-home") {
            cairo_move_to(cr, 8, 32);
            cairo_line_to(cr, 32, 10);
            cairo_line_to(cr, 56, 32);
            cairo_stroke(cr);
            cairo_rectangle(cr, 16, 30, 32, 24);
            cairo_stroke(cr);
        } else if (name == "tab-all-patterns") {
            for (int k = 0; k < 4; ++k) {
                roundedBox(cr, 10 + 24 * (k % 2), 10 + 24 * (k / 2), 20, 20, 4);
            }
            cairo_fill(cr);
        } else if (name == "tab-aow") {
            cairo_arc(cr, 32, 32, 24, 0, 2 * M_PI);
            cairo_move_to(cr, 8, 32);
            cairo_line_to(cr, 56, 32);
            cairo_stroke(cr);
            cairo_save(cr);
            // The squeeze applies while the ellipse is added, so its centre is divided by 0.45 to
            // land on 32. Restoring before the stroke keeps the path but brings back an even pen
            // width.
            cairo_scale(cr, 0.45, 1);
            cairo_arc(cr, 32 / 0.45, 32, 24, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
        } else if (name == "tab-completed-patterns") {
            roundedBox(cr, 10, 10, 44, 44, 8);
            cairo_stroke(cr);
            check(cr, 32, 32, 26);
        } else if (name == "tab-daily-patterns") {
            roundedBox(cr, 10, 14, 44, 40, 6);
            cairo_stroke(cr);
            cairo_rectangle(cr, 10, 14, 44, 10);
            cairo_fill(cr);
            for (int k = 0; k < 6; ++k) {
                cairo_rectangle(cr, 17 + 11 * (k % 3), 30 + 11 * (k / 3), 7, 7);
            }
            cairo_fill(cr);
        } else if (name == "tab-search") {
            cairo_arc(cr, 27, 27, 15, 0, 2 * M_PI);
            cairo_move_to(cr, 38, 38);
            cairo_line_to(cr, 54, 54);
            cairo_stroke(cr);
        } else {
            // Any other tab name gets a disc with eight rays.
            cairo_arc(cr, 32, 32, 11, 0, 2 * M_PI);
            cairo_fill(cr);
            for (int k = 0; k < 8; ++k) {
                const double angle = k * M_PI / 4;
                cairo_move_to(cr, 32 + 18 * std::cos(angle), 32 + 18 * std::sin(angle));
                cairo_line_to(cr, 32 + 26 * std::cos(angle), 32 + 26 * std::sin(angle));
            }
            cairo_stroke(cr);
        }
    } else if (starts("tag-")) {
        tagIcon(cr, tagIndex);
    } else if (starts("thumbnail-")) {
        if (name == "thumbnail-complete") {
            cairo_set_source_rgb(cr, 0.2, 0.7, 0.35);
            cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            check(cr, 32, 32, 28);
        } else if (name == "thumbnail-downloaded") {
            // A dark disc where "download" is a white one, its tray and check cut out rather than painted, so
            // that drawn as a template (in the sort menu) the marks still show through the disc.
            cairo_set_source_rgb(cr, 0.13, 0.36, 0.72);
            cairo_arc(cr, 32, 32, 29, 0, 2 * M_PI);
            cairo_fill(cr);
            // The clear operator erases to transparency under each stroke whatever the source
            // colour, and check draws with it too.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr, 6.5);
            check(cr, 32, 26, 26);
            cairo_move_to(cr, 17, 38);
            cairo_line_to(cr, 17, 46);
            cairo_line_to(cr, 47, 46);
            cairo_line_to(cr, 47, 38);
            cairo_stroke(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        } else {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
            cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
            if (name == "thumbnail-offline") {
                cairo_arc(cr, 32, 32, 16, 0, 2 * M_PI);
                cairo_move_to(cr, 20, 44);
                cairo_line_to(cr, 44, 20);
                cairo_stroke(cr);
            } else {
                arrow(cr, 32, 16, 40, true);
                cairo_move_to(cr, 18, 48);
                cairo_line_to(cr, 46, 48);
                cairo_stroke(cr);
            }
        }
    } else {
        std::fprintf(stderr, "menu-artwork: no drawing for \"%s\"\n", name.c_str());
        return false;
    }
    return canvas.write(path);
}

} // namespace

int main(int argc, char** argv)
{
    static const char kUsage[] = "usage: menu-artwork <names list> <output folder>\n"
                                 "draws the menu's artwork named in the list into the folder\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("menu-artwork %s\n", VYR_VERSION);
        return 0;
    }
    // A leading dash is refused in either position, so a mistyped option is never taken for a list
    // or created as a folder.
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "menu-artwork: %s\n%s",
            argc == 3 || argc == 2 ? "unknown option or missing folder" : "needs a names list and a folder", kUsage);
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "menu-artwork: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path folder(argv[2]);
    std::filesystem::create_directories(folder);
    std::string line;
    int tags = 0, drawn = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A tag's icon depends on its position among the tag lines alone. Inserting or reordering
        // tags changes the icons after that point, while other names, blank lines and # lines have
        // no effect.
        const bool tag = line.rfind("tag-", 0) == 0;
        // The first failure ends the run with status 1; images already written stay in the folder.
        if (!draw(line, tag ? tags : 0, folder)) {
            return 1;
        }
        tags += tag ? 1 : 0;
        ++drawn;
    }
    std::printf("menu-artwork: %d images in %s\n", drawn, folder.c_str());
    return 0;
}

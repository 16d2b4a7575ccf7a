/*
 * Filters cairo image surfaces in place, working directly on their 32-bit pixels. blurSurface
 * turns its radius into a box size and sends each row, then each column, through boxLine, which
 * keeps a running sum so that the cost per pixel does not grow with the radius. One scratch vector
 * is shared by these calls to avoid an allocation per line. Both effects flush the surface before
 * touching its memory and mark it dirty afterwards, as cairo requires.
 */
#include "Effects.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace UI {

namespace {
// One box pass over a line of `count` pixels spaced `step` apart, per channel.
void boxLine(std::uint32_t* line, int count, int step, int radius, bool opaque, std::vector<std::uint32_t>& scratch)
{
    // The line is overwritten as it is averaged, so the sums must read from an untouched copy.
    scratch.resize(count);
    for (int i = 0; i < count; ++i) {
        scratch[i] = line[i * step];
    }
    const auto at = [&](int i) -> std::uint32_t {
        if (i < 0 || i >= count) {
            return opaque ? scratch[std::clamp(i, 0, count - 1)] : 0u;
        }
        return scratch[i];
    };
    const int window = 2 * radius + 1;
    int sum[4] = { 0, 0, 0, 0 };
    for (int i = -radius; i <= radius; ++i) {
        const std::uint32_t p = at(i);
        for (int c = 0; c < 4; ++c) {
            sum[c] += (p >> (8 * c)) & 0xff;
        }
    }
    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            out |= static_cast<std::uint32_t>(sum[c] / window) << (8 * c);
        }
        line[i * step] = out;
        // Slides the window by one pixel: with radius 2, going from pixel 5 to 6 drops pixel 3 and
        // adds pixel 8.
        const std::uint32_t leaving = at(i - radius), entering = at(i + radius + 1);
        for (int c = 0; c < 4; ++c) {
            sum[c] += static_cast<int>((entering >> (8 * c)) & 0xff) - static_cast<int>((leaving >> (8 * c)) & 0xff);
        }
    }
}
}

void blurSurface(cairo_surface_t* surface, double radius, bool opaque)
{
    // A radius of 10 gives a box of 6, a window of 13 pixels; below about 0.85 the box rounds to 0
    // and the surface stays as it is.
    const int box = static_cast<int>(std::lround(radius / 1.7));
    if (box < 1) {
        return;
    }
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    std::vector<std::uint32_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            boxLine(data + y * stride, width, 1, box, opaque, scratch);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(data + x, height, stride, box, opaque, scratch);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void invertSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = data[y * stride + x];
            // Alpha is kept, and no channel may exceed it or the subtraction wraps: alpha 200 with
            // red 50 gives red 150.
            const std::uint32_t a = p >> 24;
            // Premultiplied: the inverse of c is a − c.
            const std::uint32_t r = a - ((p >> 16) & 0xff), g = a - ((p >> 8) & 0xff), b = a - (p & 0xff);
            p = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace UI

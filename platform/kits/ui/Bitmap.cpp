/*
 * Wraps a cairo image surface as a shared picture, made from raw RGBA bytes or a PNG file. Both
 * factories end in ARGB32 pixels and hand their surface to the Bitmap, which releases it when
 * destroyed. Failed input gives a null pointer rather than an empty picture.
 */
#include "Bitmap.h"

#include <cairo.h>

namespace UI {

// Takes over the caller's reference to the surface. A scale of zero or less becomes 1, because
// width() and height() divide by it.
Bitmap::Bitmap(cairo_surface_t* s, double sc)
    : surface(s)
    , scale(sc > 0 ? sc : 1)
{
}

Bitmap::~Bitmap()
{
    if (surface) {
        cairo_surface_destroy(surface);
    }
}

int Bitmap::pixelWidth() const
{
    return cairo_image_surface_get_width(surface);
}
int Bitmap::pixelHeight() const
{
    return cairo_image_surface_get_height(surface);
}

std::shared_ptr<Bitmap> Bitmap::fromRGBA(const std::uint8_t* rgba, int width, int height, double scale)
{
    if (!rgba || width <= 0 || height <= 0) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo requires a flush before its pixels are touched directly, and the dirty mark after.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by cairo's stride, which may exceed width * 4.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain
            // division would give 100.
            const auto premultiply = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return std::make_shared<Bitmap>(surface, scale);
}

std::shared_ptr<Bitmap> Bitmap::fromPNG(const std::string& path, double scale)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, and it is still released.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // Opaque PNGs come as RGB24; the painter wants one format.
        cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
        cairo_t* cr = cairo_create(converted);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = converted;
    }
    return std::make_shared<Bitmap>(surface, scale);
}

} // namespace UI

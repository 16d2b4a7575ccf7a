// A picture in memory: premultiplied 32-bit pixels (cairo's native order) and its scale in pixels per point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace UI {

struct Bitmap {
    Bitmap(cairo_surface_t* surface, double scale);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // From straight RGBA bytes, `width` × `height`, rows tightly packed.
    static std::shared_ptr<Bitmap> fromRGBA(const std::uint8_t* rgba, int width, int height, double scale = 1);
    static std::shared_ptr<Bitmap> fromPNG(const std::string& path, double scale = 1);

    int pixelWidth() const;
    int pixelHeight() const;
    double width() const { return pixelWidth() / scale; }
    double height() const { return pixelHeight() / scale; }

    cairo_surface_t* surface = nullptr;
    double scale = 1;
};

} // namespace UI

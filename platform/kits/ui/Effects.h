// Pixel effects on premultiplied 32-bit surfaces: blur and colour inversion.
#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace UI {

// Three box passes, close to a Gaussian of the given radius in pixels. `opaque` keeps the edges' colour instead of
// fading them to transparent.
void blurSurface(cairo_surface_t* surface, double radius, bool opaque);
void invertSurface(cairo_surface_t* surface);

} // namespace UI

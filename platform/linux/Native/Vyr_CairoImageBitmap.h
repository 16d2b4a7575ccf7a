// Vyr::NewBitmapFromCairoSurface: a copy of a Cairo image surface as an engine bitmap.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <cairo.h>

namespace Vyr
{

class BufferBitmap;

// The surface's pixels as premultiplied bytes R, G, B, A, upright; RGB24 surfaces become
// opaque. Null for a surface that is not an image surface of format ARGB32 or RGB24, that is
// in an error state or empty, or whose copy cannot be allocated.
BufferBitmap* NewBitmapFromCairoSurface(Vyr_Allocator* allocator, cairo_surface_t* surface);

} // namespace Vyr

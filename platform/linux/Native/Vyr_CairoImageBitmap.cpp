#include "linux/Native/Vyr_CairoImageBitmap.h"

#include "Display/Paint/Vyr_BufferBitmap.h"

#include <cstdint>
#include <cstring>

namespace Vyr
{

BufferBitmap* NewBitmapFromCairoSurface(Vyr_Allocator* allocator, cairo_surface_t* surface)
{
	if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
	{
		return nullptr;
	}
	const cairo_format_t format = cairo_image_surface_get_format(surface);
	if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
	{
		return nullptr;
	}
	// Drawing still queued for the surface must land in its pixels first.
	cairo_surface_flush(surface);
	const unsigned char* source = cairo_image_surface_get_data(surface);
	const int width = cairo_image_surface_get_width(surface);
	const int height = cairo_image_surface_get_height(surface);
	const int stride = cairo_image_surface_get_stride(surface);
	if (!source || width <= 0 || height <= 0)
	{
		return nullptr;
	}
	auto* bitmap = new BufferBitmap(allocator, uint32_t(width), uint32_t(height), PlatformBitmap::kARGB);
	uint8_t* out = bitmap->WriteAccess();
	if (!out)
	{
		delete bitmap;
		return nullptr;
	}
	// Cairo keeps each pixel as one native-endian word, alpha in the top byte, colours
	// already multiplied by it; RGB24 leaves the top byte undefined.
	const bool opaque = format == CAIRO_FORMAT_RGB24;
	for (int y = 0; y < height; y++)
	{
		const unsigned char* row = source + size_t(y) * size_t(stride);
		for (int x = 0; x < width; x++, out += 4)
		{
			uint32_t pixel;
			std::memcpy(&pixel, row + size_t(x) * 4u, sizeof(pixel));
			out[0] = uint8_t(pixel >> 16);
			out[1] = uint8_t(pixel >> 8);
			out[2] = uint8_t(pixel);
			out[3] = opaque ? 0xFF : uint8_t(pixel >> 24);
		}
	}
	bitmap->SetProperty(PlatformBitmap::kIsPremultiplied, true);
	return bitmap;
}

} // namespace Vyr

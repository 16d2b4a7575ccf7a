/*
 * Keeps pixels in a zeroed block from the given allocator, freed with the bitmap. Width and height
 * describe the stored rows, while the upright sizes swap them for a sideways orientation.
 */
#include "Display/Vyr_BufferBitmap.h"

#include <cstdlib>

namespace Vyr
{

BufferBitmap::BufferBitmap(Vyr_Allocator* allocator, uint32_t width, uint32_t height, Format format, int orientation) :
	fAllocator(allocator),
	fBits(nullptr),
	fWidth(width),
	fHeight(height),
	fProperties(0),
	fFormat(uint8_t(format)),
	fOrientation(uint8_t(orientation))
{
	// Widening each factor first keeps the product from overflowing 32 bits. A zero size leaves
	// the bits null.
	size_t size = size_t(width) * size_t(height) * size_t(BytesPerPixel(format));
	if (size > 0)
	{
		fBits = static_cast<uint8_t*>(Vyr_Calloc(fAllocator, size, 1));
	}
}

BufferBitmap::~BufferBitmap()
{
	Vyr_Free(fAllocator, fBits);
}

bool BufferBitmap::IsSideways() const
{
	int degrees = CalculateRotation(fOrientation, kUp);
	// A quarter turn either way is sideways; 0 and 180 degrees keep the sides.
	return degrees != 0 && std::abs(degrees) != 180;
}

uint32_t BufferBitmap::UprightWidth() const
{
	return IsSideways() ? fHeight : fWidth;
}

uint32_t BufferBitmap::UprightHeight() const
{
	return IsSideways() ? fWidth : fHeight;
}

void BufferBitmap::SetProperty(uint32_t mask, bool on)
{
	fProperties = on ? uint8_t(fProperties | mask) : uint8_t(fProperties & ~mask);
}

// Works in place on four-byte pixels with alpha last. Colour 64 at alpha 128 becomes 127.5, stored
// as 127.
void BufferBitmap::UndoPremultipliedAlpha()
{
	if (!fBits || BytesPerPixel(fFormat) != 4)
	{
		return;
	}
	size_t count = size_t(fWidth) * size_t(fHeight);
	for (uint8_t* pixel = fBits; count > 0; --count, pixel += 4)
	{
		uint8_t alpha = pixel[3];
		if (alpha == 0)
		{
			// Zero alpha would divide by zero, so such pixels stay as they are.
			continue;
		}
		for (int i = 0; i < 3; ++i)
		{
			// A colour byte above its alpha is not premultiplied: it saturates instead of wrapping.
			float value = float(pixel[i]) * 255.0f / float(alpha);
			pixel[i] = value >= 255.0f ? uint8_t(255) : uint8_t(value);
		}
	}
}

} // namespace Vyr

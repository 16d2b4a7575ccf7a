/*
 * Keeps pixels in a zeroed heap buffer that the bitmap allocates and frees through the same
 * allocator. Width and height describe the buffer as stored, while the upright sizes swap them
 * when the orientation is a quarter turn. Flip and UndoPremultipliedAlpha rewrite the buffer in
 * place and do nothing when it is null.
 */
#include "Display/Paint/Vyr_BufferBitmap.h"

#include <cstdlib>
#include <utility>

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
	// Widened before multiplying, so that large sides do not overflow 32 bits where size_t is
	// wider. A zero side leaves fBits null.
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
	// The sign of the turn does not matter: -180 keeps the sides just as 180 does.
	int degrees = CalculateRotation(fOrientation, kUp);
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
	// Properties live in one byte, so only the low eight bits of a mask are kept.
	fProperties = on ? uint8_t(fProperties | mask) : uint8_t(fProperties & ~mask);
}

void BufferBitmap::Flip(bool flipX, bool flipY)
{
	const size_t bytes = BytesPerPixel(fFormat);
	if ((!flipX && !flipY) || !fBits || 0 == bytes)
	{
		return;
	}
	// The middle row of an odd height is included because flipX must still mirror it: with 5 rows,
	// rows 0 to 2 are walked and row 2 pairs with itself.
	const uint32_t rows = flipY ? (fHeight + 1) / 2 : fHeight;
	for (uint32_t i = 0; i < rows; i++)
	{
		const uint32_t mirrorRow = flipY ? fHeight - 1 - i : i;
		for (uint32_t j = 0; j < fWidth; j++)
		{
			const uint32_t mirrorColumn = flipX ? fWidth - 1 - j : j;
			const size_t offset = (size_t(i) * fWidth + j) * bytes;
			const size_t mirror = (size_t(mirrorRow) * fWidth + mirrorColumn) * bytes;
			// Past the middle every pair has been swapped once already.
			if (offset >= mirror)
			{
				break;
			}
			for (size_t b = 0; b < bytes; b++)
			{
				std::swap(fBits[offset + b], fBits[mirror + b]);
			}
		}
	}
}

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
			// Dividing by a zero alpha is impossible, so the colour bytes stay as they are.
			continue;
		}
		for (int i = 0; i < 3; ++i)
		{
			// A colour byte above its alpha is not premultiplied: it saturates instead of wrapping.
			float value = float(pixel[i]) * 255.0f / float(alpha);
			// The fraction is dropped: 64 at alpha 128 gives 127.5 and is stored as 127, while 200
			// at alpha 100 gives 510 and is stored as 255.
			pixel[i] = value >= 255.0f ? uint8_t(255) : uint8_t(value);
		}
	}
}

} // namespace Vyr

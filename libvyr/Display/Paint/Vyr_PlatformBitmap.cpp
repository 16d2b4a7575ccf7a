/*
 * Answers questions about pixel layout for bitmaps whose storage is supplied by subclasses: bytes
 * per pixel, channel positions, rotation to upright and alpha hit tests. HitTest combines the
 * static format tables with the virtual size and pixel access.
 */
#include "Display/Paint/Vyr_PlatformBitmap.h"

#include <cstdlib>

namespace Vyr
{

PlatformBitmap::PlatformBitmap() :
	fMagFilter(0),
	fMinFilter(0),
	fWrapX(0),
	fWrapY(0)
{
}

bool PlatformBitmap::WasScaled() const
{
	float scale = GetScale();
	return scale > 1.000001f || scale < 0.999999f;
}

int PlatformBitmap::BytesPerPixel(int format)
{
	switch (format)
	{
	case kMask:
		return 1;
	case kRGB:
		return 3;
	case kRGBA:
	case kBGRA:
	case kARGB:
	case kABGR:
		return 4;
	case kLuminanceAlpha:
		return 2;
	default:
		return 0;
	}
}

int PlatformBitmap::CalculateRotation(int from, int to)
{
	if (from == to)
	{
		return 0;
	}
	// Codes are treated as quarter turns on a circle of four, so three steps one way are one step
	// back: from 1 to 4 the delta is 3 and the result -90, from 4 to 1 it is 90. Larger
	// differences give 0.
	int delta = int8_t(to - from);
	int n = std::abs(delta);
	if (n == 1 || n == 2)
	{
		return delta < 0 ? -n * 90 : n * 90;
	}
	if (n == 3)
	{
		return delta > 0 ? -90 : 90;
	}
	return 0;
}

bool PlatformBitmap::GetColorByteIndexes(int format, int* alpha, int* color1, int* color2, int* color3)
{
	// In the four-byte formats alpha is byte 0 when the name ends in A and byte 3 when it starts
	// with A. Formats without a case keep -1 throughout.
	int indexes[4] = {-1, -1, -1, -1};
	switch (format)
	{
	case kRGB:
		indexes[1] = 2, indexes[2] = 1, indexes[3] = 0;
		break;
	case kRGBA:
		indexes[0] = 0, indexes[1] = 3, indexes[2] = 2, indexes[3] = 1;
		break;
	case kBGRA:
		indexes[0] = 0, indexes[1] = 1, indexes[2] = 2, indexes[3] = 3;
		break;
	case kARGB:
		indexes[0] = 3, indexes[1] = 0, indexes[2] = 1, indexes[3] = 2;
		break;
	case kABGR:
		indexes[0] = 3, indexes[1] = 2, indexes[2] = 1, indexes[3] = 0;
		break;
	default:
		break;
	}
	int* outs[4] = {alpha, color1, color2, color3};
	bool any = false;
	for (int i = 0; i < 4; ++i)
	{
		if (outs[i])
		{
			*outs[i] = indexes[i];
			any = true;
		}
	}
	return any;
}

uint32_t PlatformBitmap::NumBytes() const
{
	return uint32_t(BytesPerPixel(GetFormat())) * Width() * Height();
}

int PlatformBitmap::DegreesToUprightBits() const
{
	return IsProperty(kIsBitsAutoRotated) ? 0 : CalculateRotation(GetOrientation(), kUp);
}

bool PlatformBitmap::HitTest(int column, int row, uint8_t threshold) const
{
	if (column < 0 || row < 0 || uint32_t(column) >= Width() || uint32_t(row) >= Height())
	{
		return false;
	}
	int format = GetFormat();
	int alphaIndex = 0;
	// A mask's single byte is its alpha, so index 0 stands. The lookup succeeds for kRGB too but
	// yields -1, which counts as a miss.
	if (format != kMask && (!GetColorByteIndexes(format, &alphaIndex, nullptr, nullptr, nullptr) || alphaIndex < 0))
	{
		return false;
	}
	const auto* bits = static_cast<const uint8_t*>(GetBits());
	if (!bits)
	{
		return false;
	}
	int bytesPerPixel = BytesPerPixel(format);
	// Rows are taken as tightly packed: pixel (3, 2) of a 10-wide kARGB bitmap is at (2 * 10 + 3)
	// * 4 + 3 = 95.
	size_t offset = (size_t(row) * Width() + size_t(column)) * size_t(bytesPerPixel) + size_t(alphaIndex);
	bool hit = bits[offset] > threshold;
	// Pairs with GetBits, and comes after the byte has been read.
	FreeBits();
	return hit;
}

} // namespace Vyr

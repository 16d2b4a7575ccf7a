/*
 * Decodes an image file when the bitmap is constructed and turns it into the final pixels when
 * GetBits first asks for them. The size, scale and orientation are settled from the decoded file,
 * so Width and Height answer without building any pixels. GetBits hands the decoded source to
 * MakeBits, which reduces it, turns it and converts it to a mask as the properties demand, and
 * keeps the result until FreeBits. After FreeBits the next GetBits decodes the file again. Both
 * buffers come from malloc, and each step frees its input once its output exists.
 */
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "linux/Image/Vyr_ExifOrientation.h"
#include "linux/Image/Vyr_ImageDecoder.h"

#include "Core/Vyr_Log.h"

#include <algorithm>
#include <cstdlib>

namespace Vyr
{

namespace
{

uint32_t NextPowerOfTwo(uint32_t value)
{
	uint32_t result = 1;
	// The second condition stops at the highest bit, since one more shift would give 0 and the
	// loop would never end. 1080 gives 2048, 1024 stays 1024 and 0 gives 1.
	while (result < value && result < 0x80000000u)
	{
		result <<= 1;
	}
	return result;
}

// Averages each destination pixel over the source pixels it covers.
uint8_t* Reduce(const uint8_t* source, uint32_t width, uint32_t height, uint32_t newWidth, uint32_t newHeight)
{
	auto* result = static_cast<uint8_t*>(std::malloc(size_t(newWidth) * newHeight * 4));
	if (!result)
	{
		return nullptr;
	}
	for (uint32_t y = 0; y < newHeight; ++y)
	{
		uint32_t y0 = uint32_t(uint64_t(y) * height / newHeight);
		// Integer bounds make neighbouring ranges meet without gap or overlap: reducing 5 rows to
		// 2 covers rows 0 to 1 and then 2 to 4. The max keeps at least one row in each range, so
		// count is never 0.
		uint32_t y1 = std::max(y0 + 1, uint32_t(uint64_t(y + 1) * height / newHeight));
		for (uint32_t x = 0; x < newWidth; ++x)
		{
			uint32_t x0 = uint32_t(uint64_t(x) * width / newWidth);
			uint32_t x1 = std::max(x0 + 1, uint32_t(uint64_t(x + 1) * width / newWidth));
			uint32_t sum[4] = {0, 0, 0, 0};
			for (uint32_t sy = y0; sy < y1; ++sy)
			{
				const uint8_t* p = source + (size_t(sy) * width + x0) * 4;
				for (uint32_t sx = x0; sx < x1; ++sx, p += 4)
				{
					sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += p[3];
				}
			}
			uint32_t count = (y1 - y0) * (x1 - x0);
			uint8_t* out = result + (size_t(y) * newWidth + x) * 4;
			for (int c = 0; c < 4; ++c)
			{
				// Adding half the count rounds to the nearest value: a sum of 6 over 4 pixels
				// gives (6 + 2) / 4 = 2. Averaging premultiplied colours keeps transparent pixels
				// from tinting the result.
				out[c] = uint8_t((sum[c] + count / 2) / count);
			}
		}
	}
	return result;
}

// Turns stored pixels upright: code 0 is stored a quarter turn anticlockwise, 2 clockwise, 3 upside down.
uint8_t* Rotate(const uint8_t* source, uint32_t width, uint32_t height, int orientation)
{
	auto* result = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
	if (!result)
	{
		return nullptr;
	}
	auto* in = reinterpret_cast<const uint32_t*>(source);
	// A quarter turn swaps the sides, so the result's rows are as long as the source is high.
	bool sideways = orientation == 0 || orientation == 2;
	uint32_t outWidth = sideways ? height : width;
	uint32_t outHeight = sideways ? width : height;
	for (uint32_t oy = 0; oy < outHeight; ++oy)
	{
		for (uint32_t ox = 0; ox < outWidth; ++ox)
		{
			uint32_t sx, sy;
			if (orientation == 0)
			{
				// The top left output pixel comes from the bottom left source pixel, which makes a
				// clockwise turn. In a source 3 wide and 2 high, output (0,0) reads source (0,1).
				sx = oy, sy = height - 1 - ox;
			}
			else if (orientation == 2)
			{
				sx = width - 1 - oy, sy = ox;
			}
			else
			{
				sx = width - 1 - ox, sy = height - 1 - oy;
			}
			result[size_t(oy) * outWidth + ox] = in[size_t(sy) * width + sx];
		}
	}
	return reinterpret_cast<uint8_t*>(result);
}

// The grey of premultiplied pixels, which is the image drawn over black.
uint8_t* ToMask(const uint8_t* source, size_t count)
{
	auto* result = static_cast<uint8_t*>(std::malloc(count));
	if (!result)
	{
		return nullptr;
	}
	for (size_t i = 0; i < count; ++i, source += 4)
	{
		// The weights add up to 256, so the shift divides exactly by their sum and white stays
		// white: (255 * 256 + 128) >> 8 = 255.
		result[i] = uint8_t((77u * source[0] + 150u * source[1] + 29u * source[2] + 128u) >> 8);
	}
	return result;
}

} // namespace

LinuxImageFileBitmap::LinuxImageFileBitmap(const char* path, bool isMask, const BitmapLimits& limits) :
	fPath(path ? path : ""),
	fLimits(limits),
	fSource(nullptr),
	fBits(nullptr),
	fSourceWidth(0),
	fSourceHeight(0),
	fScale(-1.f),
	fOrientation(kUp),
	fProperties(kIsPremultiplied),
	fIsMask(isMask)
{
	ImageFileInfo info;
	// The decoded pixels are kept in fSource, so the first GetBits need not read the file again.
	fSource = ImageDecoder::Decode(path, info);
	if (fSource)
	{
		fSourceWidth = info.fWidth;
		fSourceHeight = info.fHeight;
		fOrientation = uint8_t(OrientationFromExif(info.fExifOrientation));
	}
	ComputeScale();
}

LinuxImageFileBitmap::~LinuxImageFileBitmap()
{
	FreeBits();
}

// Sets fScale to the factor that fits the image into its limits, or leaves it at -1 when no
// reduction is needed. It never enlarges.
void LinuxImageFileBitmap::ComputeScale()
{
	fScale = -1.f;
	if (!HasImage())
	{
		return;
	}
	uint32_t w = fSourceWidth, h = fSourceHeight;
	uint32_t maxSize = fLimits.fMaxTextureSize > 0 ? uint32_t(fLimits.fMaxTextureSize) : ImageDecoder::kMaxSide;
	uint32_t limitWidth, limitHeight;
	if (IsProperty(kIsBitsFullResolution))
	{
		if (w <= maxSize && h <= maxSize)
		{
			return;
		}
		Vyr_Log("WARNING: Image size (%ld,%ld) exceeds max texture dimension (%ld). Image will be resized to fit.\n",
			long(w), long(h), long(maxSize));
		limitWidth = limitHeight = maxSize;
	}
	else
	{
		bool known = fLimits.fScreenWidth > 0 && fLimits.fScreenHeight > 0;
		limitWidth = std::min(known ? NextPowerOfTwo(uint32_t(fLimits.fScreenWidth)) : w, maxSize);
		limitHeight = std::min(known ? NextPowerOfTwo(uint32_t(fLimits.fScreenHeight)) : h, maxSize);
	}
	bool portrait = w <= h;
	bool limitsLandscape = limitWidth > limitHeight;
	// Turns the limits to the image's own direction, so that a landscape picture is not squeezed
	// into the narrow side of a portrait screen.
	if (portrait == limitsLandscape)
	{
		std::swap(limitWidth, limitHeight);
	}
	if (w <= limitWidth && h <= limitHeight)
	{
		return;
	}
	// The smaller ratio fits both sides and keeps the proportions: 4096 by 3000 within 2048 by
	// 2048 gives min(0.5, 0.68) = 0.5, so 2048 by 1500.
	fScale = std::min(float(limitWidth) / float(w), float(limitHeight) / float(h));
}

uint32_t LinuxImageFileBitmap::Scaled(uint32_t size) const
{
	return fScale > 0.f ? uint32_t(float(size) * fScale) : size;
}

bool LinuxImageFileBitmap::IsSideways() const
{
	int rotation = CalculateRotation(fOrientation, kUp);
	return rotation == 90 || rotation == -90;
}

uint32_t LinuxImageFileBitmap::UprightWidth() const
{
	// Takes the side before scaling, which matches MakeBits: it scales first and turns afterwards.
	return Scaled(IsSideways() ? fSourceHeight : fSourceWidth);
}

uint32_t LinuxImageFileBitmap::UprightHeight() const
{
	return Scaled(IsSideways() ? fSourceWidth : fSourceHeight);
}

uint32_t LinuxImageFileBitmap::Width() const
{
	return IsProperty(kIsBitsAutoRotated) ? UprightWidth() : Scaled(fSourceWidth);
}

uint32_t LinuxImageFileBitmap::Height() const
{
	return IsProperty(kIsBitsAutoRotated) ? UprightHeight() : Scaled(fSourceHeight);
}

void LinuxImageFileBitmap::SetProperty(uint32_t mask, bool value)
{
	// The decoder delivers premultiplied pixels, so this property stays set whatever the caller
	// asks.
	if (mask == kIsPremultiplied)
	{
		return;
	}
	fProperties = uint8_t(value ? fProperties | mask : fProperties & ~mask);
	if (mask == kIsBitsFullResolution)
	{
		ComputeScale();
	}
}

// Takes ownership of source and returns a malloc buffer, which may be source itself, or null when
// a side scales to 0 or memory runs out.
uint8_t* LinuxImageFileBitmap::MakeBits(uint8_t* source) const
{
	uint32_t width = fSourceWidth, height = fSourceHeight;
	uint32_t scaledWidth = Scaled(width), scaledHeight = Scaled(height);
	if (scaledWidth == 0 || scaledHeight == 0)
	{
		std::free(source);
		return nullptr;
	}
	if (scaledWidth != width || scaledHeight != height)
	{
		uint8_t* reduced = Reduce(source, width, height, scaledWidth, scaledHeight);
		std::free(source);
		source = reduced;
		width = scaledWidth, height = scaledHeight;
	}
	if (source && IsProperty(kIsBitsAutoRotated) && fOrientation != kUp)
	{
		uint8_t* upright = Rotate(source, width, height, fOrientation);
		std::free(source);
		source = upright;
	}
	if (source && fIsMask)
	{
		uint8_t* mask = ToMask(source, size_t(width) * height);
		std::free(source);
		source = mask;
	}
	return source;
}

const void* LinuxImageFileBitmap::GetBits() const
{
	if (!fBits && HasImage())
	{
		if (!fSource)
		{
			ImageFileInfo info;
			fSource = ImageDecoder::Decode(fPath.c_str(), info);
			// The file may have changed since construction. Pixels of another size would not match
			// the reported Width and Height, so they are dropped and GetBits returns null.
			if (fSource && (info.fWidth != fSourceWidth || info.fHeight != fSourceHeight))
			{
				std::free(fSource);
				fSource = nullptr;
			}
		}
		if (fSource)
		{
			fBits = MakeBits(fSource);
			// MakeBits has freed or passed on this buffer, so keeping the pointer would make
			// FreeBits free it twice.
			fSource = nullptr;
		}
	}
	return fBits;
}

void LinuxImageFileBitmap::FreeBits() const
{
	std::free(fSource);
	std::free(fBits);
	fSource = nullptr;
	fBits = nullptr;
}

} // namespace Vyr

// Decodes PNG and JPEG files with libpng and libjpeg-turbo into 8-bit pixels with bytes
// R, G, B, A and premultiplied alpha, refusing images too large to hold in memory.
#pragma once

#include <cstdint>

namespace Vyr
{

struct ImageFileInfo
{
	uint32_t fWidth = 0;
	uint32_t fHeight = 0;
	// The EXIF orientation (1 to 8), 0 when the file has none.
	int fExifOrientation = 0;
};

class ImageDecoder
{
public:
	// Images with more pixels than this (or a side above kMaxSide) are refused unread.
	static const uint64_t kMaxPixels = uint64_t(1) << 26;
	static const uint32_t kMaxSide = 16384;

	// The whole image as premultiplied RGBA, allocated with malloc (the caller frees it);
	// null for a missing, truncated, corrupt or oversized file, which is logged.
	static uint8_t* Decode(const char* path, ImageFileInfo& info);

	// Number of successful decodes in this process, for tests of caching.
	static unsigned DecodeCount();
};

} // namespace Vyr

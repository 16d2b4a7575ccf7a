// Vyr::ImageFileWriter: writes a platform bitmap as a PNG (with alpha) or JPEG (without)
// file. The file appears whole or not at all: it is written beside its place and renamed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vyr
{

class PlatformBitmap;

class ImageFileWriter
{
public:
	// PNG when the lower-cased path ends in "png", else JPEG at quality 0 to 1 (as the
	// engine's save operations choose).
	static bool IsPNGPath(const char* path);

	// False with a reason in error when the bitmap has no pixels of a known format or the
	// file cannot be written; nothing is left at path then.
	static bool Write(const PlatformBitmap& bitmap, const std::string& path, bool asPNG, float quality,
		std::string& error);
	// Straight RGBA bytes of width by height pixels, rows from the top.
	static bool Write(const std::vector<unsigned char>& rgba, uint32_t width, uint32_t height,
		const std::string& path, bool asPNG, float quality, std::string& error);
};

} // namespace Vyr

// Writes the PNG and JPEG files that the image tests and benchmarks decode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VyrTest
{

struct PngOptions
{
	// libpng colour type (PNG_COLOR_TYPE_*), bit depth 8 or 16.
	int fColorType = 6;
	int fBitDepth = 8;
	bool fInterlaced = false;
	int fCompression = 6;
	// Palette images: the palette's alpha values (tRNS), one per entry.
	std::vector<uint8_t> fPaletteAlpha;
};

// Writes rows of samples as the colour type and depth give them (16-bit samples big-endian).
bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& samples,
	const PngOptions& options, const std::vector<uint8_t>& palette = {});

// Writes only the signature and header of a PNG of the given size.
bool WritePngHeaderOnly(const std::string& path, uint32_t width, uint32_t height);

// Writes RGB (components 3) or grey (1) samples; exifOrientation 0 writes no EXIF block.
bool WriteJpeg(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& samples,
	int components, int quality, int exifOrientation = 0, bool progressive = false);

// A TIFF-structured EXIF block holding one orientation tag.
std::vector<uint8_t> MakeExifBlock(int orientation, bool bigEndian);

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace VyrTest

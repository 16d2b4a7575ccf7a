/*
 * Chooses the image format by the file name's ending and turns the frame's rows over before
 * ImageFileWriter writes them.
 */
#include "Vyr_Screenshot.h"

#include "linux/Image/Vyr_ImageFileWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Vyr
{

namespace
{

constexpr float kJPEGQuality = 0.9f;

bool EndsWith(const std::string& path, const char* suffix)
{
	const size_t length = std::strlen(suffix);
	// A bare ".png" is no name, hence the strict comparison. Only the path's letters are lowered,
	// so the suffix must be given in lower case.
	return path.size() > length &&
		std::equal(suffix, suffix + length, path.end() - std::ptrdiff_t(length), [](char a, char b)
			{ return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

bool IsScreenshotName(const std::string& path)
{
	return EndsWith(path, ".png") || EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
}

bool WriteScreenshot(const std::vector<unsigned char>& pixels, int width, int height, const char* path,
	std::string& error)
{
	// Read-back rows run from the bottom up; an image file's from the top down.
	const size_t stride = size_t(width) * 4;
	std::vector<unsigned char> rows(pixels.size());
	for (int y = 0; y < height; ++y)
	{
		// With a height of 480, row 0 is copied from row 479; pixels must hold height rows of
		// stride bytes.
		std::memcpy(rows.data() + size_t(y) * stride, pixels.data() + size_t(height - 1 - y) * stride, stride);
	}
	return ImageFileWriter::Write(rows, uint32_t(width), uint32_t(height), path, EndsWith(path, ".png"),
		kJPEGQuality, error);
}

} // namespace Vyr

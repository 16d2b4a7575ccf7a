// Vyr::WriteScreenshot: a frame read back from a screen, written as a PNG file.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

// RGBA bytes of width by height pixels, rows from the bottom up as GL reads them back, written top row first; false with the
// reason in error.
bool WriteScreenshot(const std::vector<unsigned char>& pixels, int width, int height, const char* path,
	std::string& error);

} // namespace Vyr

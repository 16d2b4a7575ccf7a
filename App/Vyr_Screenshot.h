// Vyr::WriteScreenshot: a frame read back from the headless screen or the window, written as
// a PNG or a JPEG file as its name says.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

// True for the names a screenshot can be written to: ".png", ".jpg" or ".jpeg", in any case.
bool IsScreenshotName(const std::string& path);

// RGBA bytes of width by height pixels, rows from the bottom up as GL reads them back, written
// top row first; false with the reason in error.
bool WriteScreenshot(const std::vector<unsigned char>& pixels, int width, int height, const char* path,
	std::string& error);

} // namespace Vyr

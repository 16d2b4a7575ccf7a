// Vyr::WriteScreenshot: the frame in the headless screen, written as a PNG file.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

class EGLHost;

// Reads back the whole pbuffer and writes it top row first; false with the reason in error.
bool WriteScreenshot(const EGLHost& host, const char* path, std::string& error);
// RGBA bytes of width by height pixels, rows from the bottom up as GL reads them back.
bool WriteScreenshot(const std::vector<unsigned char>& pixels, int width, int height, const char* path,
	std::string& error);

} // namespace Vyr

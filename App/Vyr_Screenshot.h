// Vyr::WriteScreenshot: the frame in the headless screen, written as a PNG file.
#pragma once

#include <string>

namespace Vyr
{

class EGLHost;

// Reads back the whole pbuffer and writes it top row first; false with the reason in error.
bool WriteScreenshot(const EGLHost& host, const char* path, std::string& error);

} // namespace Vyr

// Reads the bound framebuffer's pixels back into memory, for captures and colour samples.
#pragma once

#include <cstdint>

namespace Vyr
{

// RGBA bytes, bottom row first; bits holds width * height * 4 bytes.
void GLReadFrameBuffer(int x, int y, int width, int height, uint8_t* bits);

} // namespace Vyr

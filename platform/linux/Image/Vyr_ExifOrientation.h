// Reads the orientation tag (1 to 8) from an EXIF block, as found in a JPEG's APP1
// marker or a PNG's eXIf chunk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vyr
{

// The EXIF orientation of a TIFF-structured block (with or without the "Exif\0\0"
// prefix); 0 when the block is malformed or has no orientation tag.
int ReadExifOrientation(const uint8_t* data, size_t size);

// The engine's bitmap orientation code for an EXIF orientation; mirroring is dropped.
int OrientationFromExif(int exifOrientation);

} // namespace Vyr

/*
 * Reads the orientation tag from an Exif block and maps it to a code from 0 to 3. The reader walks
 * the first TIFF directory and returns 0 for data that is malformed or lacks the tag, which the
 * mapping turns into code 1.
 */
#include "linux/Image/Vyr_ExifOrientation.h"

#include <cstring>

namespace Vyr
{

namespace
{

struct TiffReader
{
	const uint8_t* fData;
	size_t fSize;
	bool fBigEndian;

	// Subtracting avoids an overflow of offset + count: with size 20, offset 18 and count 12, 12
	// <= 2 fails. U16 and U32 check nothing themselves.
	bool Has(size_t offset, size_t count) const { return offset <= fSize && count <= fSize - offset; }
	uint16_t U16(size_t offset) const
	{
		const uint8_t* p = fData + offset;
		return fBigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
	}
	uint32_t U32(size_t offset) const
	{
		const uint8_t* p = fData + offset;
		return fBigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
						  : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
	}
};

const uint16_t kOrientationTag = 0x0112;
const uint16_t kShortType = 3;

} // namespace

int ReadExifOrientation(const uint8_t* data, size_t size)
{
	if (!data)
	{
		return 0;
	}
	if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0)
	{
		// Offsets in the block count from the TIFF header, so the prefix must be dropped.
		data += 6;
		size -= 6;
	}
	if (size < 8)
	{
		return 0;
	}
	TiffReader tiff{data, size, false};
	if (data[0] == 'M' && data[1] == 'M')
	{
		tiff.fBigEndian = true;
	}
	else if (!(data[0] == 'I' && data[1] == 'I'))
	{
		return 0;
	}
	if (tiff.U16(2) != 42)
	{
		return 0;
	}
	size_t directory = tiff.U32(4);
	if (!tiff.Has(directory, 2))
	{
		return 0;
	}
	unsigned count = tiff.U16(directory);
	for (unsigned i = 0; i < count; ++i)
	{
		size_t entry = directory + 2 + size_t(i) * 12;
		if (!tiff.Has(entry, 12))
		{
			return 0;
		}
		if (tiff.U16(entry) == kOrientationTag)
		{
			if (tiff.U16(entry + 2) != kShortType || tiff.U32(entry + 4) < 1)
			{
				return 0;
			}
			// A short sits in the first two bytes of the value field in either byte order.
			int value = tiff.U16(entry + 8);
			return value >= 1 && value <= 8 ? value : 0;
		}
	}
	return 0;
}

int OrientationFromExif(int exifOrientation)
{
	// Mirrored values share a code with their unmirrored partner: 5 and 6 both give 0.
	static const int kCodes[9] = {1, 1, 1, 3, 3, 0, 0, 2, 2};
	return exifOrientation >= 1 && exifOrientation <= 8 ? kCodes[exifOrientation] : 1;
}

} // namespace Vyr

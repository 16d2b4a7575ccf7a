// Bitmaps written as PNG and JPEG files and decoded again: byte orders, premultiplied
// pixels, alpha only in PNG, and failures that leave nothing behind.
#include "linux/Image/Vyr_ImageFileWriter.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vyr;

namespace
{

// Pixels in memory as the test gives them.
class TestBitmap : public PlatformBitmap
{
public:
	TestBitmap(uint32_t width, uint32_t height, Format format, std::vector<uint8_t> bytes, bool premultiplied) :
		fWidth(width),
		fHeight(height),
		fFormat(format),
		fBytes(std::move(bytes)),
		fPremultiplied(premultiplied)
	{
	}
	// A bitmap built without bytes gives null, which is how the failure test stands in for missing
	// pixels.
	const void* GetBits() const override { return fBytes.empty() ? nullptr : fBytes.data(); }
	// Frees nothing and only counts. The method is const, hence the mutable counter.
	void FreeBits() const override { ++fFreed; }
	uint32_t Width() const override { return fWidth; }
	uint32_t Height() const override { return fHeight; }
	Format GetFormat() const override { return fFormat; }
	bool IsProperty(uint32_t mask) const override { return (mask & kIsPremultiplied) && fPremultiplied; }

	mutable int fFreed = 0;

private:
	uint32_t fWidth;
	uint32_t fHeight;
	Format fFormat;
	std::vector<uint8_t> fBytes;
	bool fPremultiplied;
};

// The PNG's pixels as straight RGBA; empty when it cannot be read.
std::vector<uint8_t> ReadPNG(const std::string& path, uint32_t& width, uint32_t& height)
{
	png_image image{};
	// libpng's simplified reader requires the version to be set before the first call, with the
	// rest of the structure zeroed.
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
	{
		return {};
	}
	// Set between the two calls: the buffer size and the conversion both depend on it, and RGBA
	// makes it 4 bytes per pixel whatever the file holds.
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
	{
		return {};
	}
	// Written only on success, so a caller that starts from 0 sees 0 × 0 after a failure.
	width = image.width;
	height = image.height;
	return pixels;
}

std::string Contents(const std::string& path)
{
	// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ImageFileWriter, PNGKeepsStraightAlphaWhateverTheByteOrder)
{
	TemporaryFolder folder;
	// Two pixels: opaque red, then half-transparent green (premultiplied 64 of 128).
	struct Case
	{
		PlatformBitmap::Format format;
		// The same two pixels in each byte order. Green 128 at alpha 128 is stored premultiplied
		// as 128 × 128 / 255 = 64, and ABGR puts alpha first.
		std::vector<uint8_t> bytes;
		bool premultiplied;
	} cases[] = {
		{PlatformBitmap::kRGBA, {255, 0, 0, 255, 0, 128, 0, 128}, false},
		{PlatformBitmap::kRGBA, {255, 0, 0, 255, 0, 64, 0, 128}, true},
		{PlatformBitmap::kBGRA, {0, 0, 255, 255, 0, 64, 0, 128}, true},
		{PlatformBitmap::kABGR, {255, 0, 0, 255, 128, 0, 128, 0}, false},
	};
	for (const Case& c : cases)
	{
		TestBitmap bitmap(2, 1, c.format, c.bytes, c.premultiplied);
		const std::string path = folder.PathFor("out.png");
		std::string error;
		ASSERT_TRUE(ImageFileWriter::Write(bitmap, path, true, 1.0f, error)) << error;
		EXPECT_EQ(1, bitmap.fFreed) << "the bits are given back";
		uint32_t width = 0, height = 0;
		std::vector<uint8_t> pixels = ReadPNG(path, width, height);
		ASSERT_EQ(2u, width);
		ASSERT_EQ(1u, height);
		const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 128, 0, 128};
		for (size_t i = 0; i < expected.size(); ++i)
		{
			// Undoing the premultiplication gives 64 × 255 / 128 = 127.5, which may round either
			// way, hence the tolerance of 1.
			EXPECT_NEAR(expected[i], pixels[i], 1) << "format " << c.format << " byte " << i;
		}
	}
}

TEST(ImageFileWriter, JPEGDropsAlphaAndFollowsTheQuality)
{
	TemporaryFolder folder;
	std::vector<uint8_t> bytes;
	for (int i = 0; i < 16 * 16; ++i)
	{
		// Alpha is 0 throughout, yet the colours must survive: they are not to be multiplied by it
		// or blended away.
		bytes.insert(bytes.end(), {200, 40, 90, 0});
	}
	TestBitmap bitmap(16, 16, PlatformBitmap::kRGBA, bytes, false);
	std::string error;
	const std::string best = folder.PathFor("best.jpg");
	const std::string worst = folder.PathFor("worst.jpeg");
	ASSERT_TRUE(ImageFileWriter::Write(bitmap, best, false, 1.0f, error)) << error;
	ASSERT_TRUE(ImageFileWriter::Write(bitmap, worst, false, 0.0f, error)) << error;
	// The first bytes of a JPEG stream, which show that the writer did not produce a PNG.
	EXPECT_EQ(std::string("\xFF\xD8\xFF"), Contents(best).substr(0, 3));
	EXPECT_GT(Contents(best).size(), Contents(worst).size());

	LinuxImageFileBitmap decoded(best.c_str(), false, BitmapLimits());
	ASSERT_EQ(16u, decoded.Width());
	// The pixel at column 8, row 8: 8 × 16 + 8 = 136, times 4 bytes. JPEG is lossy, so the colours
	// are compared within 3.
	auto* pixel = static_cast<const uint8_t*>(decoded.GetBits()) + 4 * (8 * 16 + 8);
	EXPECT_NEAR(200, pixel[0], 3);
	EXPECT_NEAR(40, pixel[1], 3);
	EXPECT_NEAR(90, pixel[2], 3);
	EXPECT_EQ(255, pixel[3]) << "JPEG has no alpha: transparent pixels come back opaque";
	decoded.FreeBits();
}

TEST(ImageFileWriter, AFailedWriteLeavesNothingAndKeepsTheOldFile)
{
	TemporaryFolder folder;
	const std::string path = folder.PathFor("kept.png");
	// The temporary stream closes at the end of the statement, so the old content is on disk
	// before the writer runs.
	std::ofstream(path) << "old";
	std::string error;
	TestBitmap empty(2, 2, PlatformBitmap::kRGBA, {}, false);
	EXPECT_FALSE(ImageFileWriter::Write(empty, path, true, 1.0f, error));
	EXPECT_FALSE(error.empty());
	// This one has pixels but no known byte order, so the writer must refuse it for its format.
	TestBitmap unknown(1, 1, PlatformBitmap::kUndefined, {1, 2, 3, 4}, false);
	EXPECT_FALSE(ImageFileWriter::Write(unknown, path, true, 1.0f, error));
	TestBitmap pixel(1, 1, PlatformBitmap::kRGBA, {1, 2, 3, 4}, false);
	// The folder does not exist and the writer must not create it; a new folder would also raise
	// the count below.
	EXPECT_FALSE(ImageFileWriter::Write(pixel, folder.PathFor("missing/out.png"), true, 1.0f, error));
	EXPECT_EQ("old", Contents(path));
	size_t files = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
	{
		(void)entry;
		++files;
	}
	EXPECT_EQ(1u, files) << "no temporary file is left";
}

// Only the last three letters count, in either case and without needing a dot, so "apng" is a PNG
// path and "a.png.jpeg" is not. Empty and null paths give false.
TEST(ImageFileWriter, PNGIsChosenByTheLowerCasedEnding)
{
	const struct
	{
		const char* path;
		bool png;
	} cases[] = {{"a.png", true}, {"A.PNG", true}, {"shot.Png", true}, {"apng", true}, {"a.jpg", false},
		{"a.png.jpeg", false}, {"", false}, {nullptr, false}};
	for (const auto& c : cases)
	{
		// The null case needs its own text, since streaming a null char pointer is undefined.
		EXPECT_EQ(c.png, ImageFileWriter::IsPNGPath(c.path)) << (c.path ? c.path : "null");
	}
}

} // namespace

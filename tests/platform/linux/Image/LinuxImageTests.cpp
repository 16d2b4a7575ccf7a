/*
 * Drives the PNG and JPEG decoder, the EXIF orientation reader and the file bitmap built on top of
 * them with pictures generated at run time. A typical test writes a file into its own temporary
 * folder, decodes it, and compares single pixels with values worked out by hand. Damaged and
 * oversized files are made by patching the bytes of good ones, then checked through the logged
 * warning, the null result and the largest allocation made. The bitmap tests go on to scaling
 * limits, turning upright, mask format and when the pixels are decoded again.
 */
#include "TestImageWriter.h"

#include "linux/Image/Vyr_ExifOrientation.h"
#include "linux/Image/Vyr_ImageDecoder.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "Core/Vyr_Log.h"

#include "support/LargestAllocation.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Vyr;
using namespace VyrTest;

namespace
{

// Collects everything logged during its lifetime. The sink holds a raw pointer to this object, so
// it must stay in place until destroyed. The destructor clears the sink and does not restore an
// earlier one, so two captures must not overlap.
struct LogCapture
{
	LogCapture() { Vyr_LogSetSink(&LogCapture::Append, this); }
	~LogCapture() { Vyr_LogSetSink(nullptr, nullptr); }
	static void Append(void* self, Vyr_LogOutputMode, const char* text)
	{
		static_cast<LogCapture*>(self)->fText += text;
	}
	std::string fText;
};

// Pixel (x, y) of 4-byte bits.
std::vector<int> PixelAt(const void* bits, uint32_t width, uint32_t x, uint32_t y)
{
	// Widening y before the multiplication keeps the offset from wrapping at 32 bits for large
	// pictures.
	auto* p = static_cast<const uint8_t*>(bits) + (size_t(y) * width + x) * 4;
	return {p[0], p[1], p[2], p[3]};
}

// A size mismatch returns from this helper alone, because ASSERT leaves only the function it
// stands in; the calling test goes on.
void ExpectNear(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance)
{
	ASSERT_EQ(actual.size(), expected.size());
	for (size_t i = 0; i < actual.size(); ++i)
	{
		EXPECT_NEAR(actual[i], expected[i], tolerance) << "byte " << i;
	}
}

// An RGB picture whose top-left quarter is red and the rest blue, so turns are visible.
std::vector<uint8_t> QuarterPicture(uint32_t width, uint32_t height)
{
	std::vector<uint8_t> samples(size_t(width) * height * 3);
	for (uint32_t y = 0; y < height; ++y)
	{
		for (uint32_t x = 0; x < width; ++x)
		{
			uint8_t* p = &samples[(size_t(y) * width + x) * 3];
			bool red = x < width / 2 && y < height / 2;
			p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255;
		}
	}
	return samples;
}

} // namespace

TEST(ExifOrientation, ReadsTheTagInBothByteOrdersAndRefusesBrokenBlocks)
{
	for (bool bigEndian : {false, true})
	{
		for (int orientation = 1; orientation <= 8; ++orientation)
		{
			std::vector<uint8_t> block = MakeExifBlock(orientation, bigEndian);
			EXPECT_EQ(ReadExifOrientation(block.data(), block.size()), orientation);
			// Without the "Exif" prefix, as in a PNG's eXIf chunk.
			EXPECT_EQ(ReadExifOrientation(block.data() + 6, block.size() - 6), orientation);
		}
	}
	std::vector<uint8_t> block = MakeExifBlock(6, false);
	// The single entry takes bytes 16 to 27 of the 32-byte block: 6 of prefix, 8 of TIFF header
	// and 2 of entry count come before it. Twenty bytes therefore keep the tag and type but lose
	// the value.
	EXPECT_EQ(ReadExifOrientation(block.data(), 20), 0) << "cut inside the entry";
	// Bytes 10 to 13 hold the little-endian offset of the first directory. Changing the low byte
	// turns 8 into 255, past the 26 bytes that follow the prefix.
	block[10] = 0xff;
	EXPECT_EQ(ReadExifOrientation(block.data(), block.size()), 0) << "first directory outside the block";
	// Orientations run from 1 to 8, so 9 is well formed but must be reported like a missing tag,
	// as 0.
	block = MakeExifBlock(9, true);
	EXPECT_EQ(ReadExifOrientation(block.data(), block.size()), 0);
	EXPECT_EQ(ReadExifOrientation(nullptr, 0), 0);
}

TEST(ExifOrientation, MapsToEngineCodesDroppingMirroring)
{
	// Indexed by EXIF value. The mirrored values 2, 4, 5 and 7 get the code of their unmirrored
	// partners 1, 3, 6 and 8, and the out-of-range 0 and 9 count as upright, code 1.
	const int expected[] = {1, 1, 1, 3, 3, 0, 0, 2, 2, 1};
	for (int exif = 0; exif <= 9; ++exif)
	{
		EXPECT_EQ(OrientationFromExif(exif), expected[exif]) << exif;
	}
}

TEST(ImageDecoder, DecodesEveryPngKindToPremultipliedRGBA)
{
	TemporaryFolder folder;
	struct Case
	{
		const char* name;
		PngOptions options;
		std::vector<uint8_t> samples; // two pixels
		std::vector<uint8_t> palette;
		std::vector<int> first, second;
	};
	PngOptions rgba;
	PngOptions rgb;
	rgb.fColorType = PNG_COLOR_TYPE_RGB;
	PngOptions gray;
	gray.fColorType = PNG_COLOR_TYPE_GRAY;
	PngOptions grayAlpha;
	grayAlpha.fColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
	PngOptions palette;
	palette.fColorType = PNG_COLOR_TYPE_PALETTE;
	// Gives palette entry 0 full alpha and entry 1 none, so the second pixel, though white in the
	// palette, must come out as four zeros.
	palette.fPaletteAlpha = {255, 0};
	PngOptions deep;
	deep.fColorType = PNG_COLOR_TYPE_RGBA;
	deep.fBitDepth = 16;
	PngOptions interlaced;
	interlaced.fColorType = PNG_COLOR_TYPE_RGB;
	interlaced.fInterlaced = true;
	// Expected colours are multiplied by alpha: 200 at alpha 128 gives 200 * 128 / 255, about 100,
	// and grey 200 at alpha 64 gives about 50. Kinds without alpha get 255, grey is copied to all
	// three colours, and 16-bit samples keep their high byte's scale, so 0x8000 becomes 128.
	std::vector<Case> cases = {
		{"rgba", rgba, {200, 100, 50, 255, 200, 100, 50, 128}, {}, {200, 100, 50, 255}, {100, 50, 25, 128}},
		{"rgb", rgb, {10, 20, 30, 250, 240, 230}, {}, {10, 20, 30, 255}, {250, 240, 230, 255}},
		{"gray", gray, {0, 77}, {}, {0, 0, 0, 255}, {77, 77, 77, 255}},
		{"grayAlpha", grayAlpha, {255, 0, 200, 64}, {}, {0, 0, 0, 0}, {50, 50, 50, 64}},
		{"palette", palette, {0, 1}, {9, 8, 7, 255, 255, 255}, {9, 8, 7, 255}, {0, 0, 0, 0}},
		{"deep", deep, {0xff, 0xff, 0x80, 0x00, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {255, 128, 0, 255},
			{0, 0, 0, 0}},
		{"interlaced", interlaced, {1, 2, 3, 4, 5, 6}, {}, {1, 2, 3, 255}, {4, 5, 6, 255}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string path = folder.PathFor(std::string(c.name) + ".png");
		ASSERT_TRUE(WritePng(path, 2, 1, c.samples, c.options, c.palette));
		ImageFileInfo info;
		uint8_t* pixels = ImageDecoder::Decode(path.c_str(), info);
		ASSERT_NE(pixels, nullptr);
		EXPECT_EQ(info.fWidth, 2u);
		EXPECT_EQ(info.fHeight, 1u);
		// A tolerance of 1 leaves the decoder free in how it rounds the premultiplication and the
		// 16-bit reduction.
		ExpectNear(PixelAt(pixels, 2, 0, 0), c.first, 1);
		ExpectNear(PixelAt(pixels, 2, 1, 0), c.second, 1);
		// The caller owns the decoded buffer and releases it with free, not delete.
		std::free(pixels);
	}
}

TEST(ImageDecoder, DecodesColourAndGreyJpegs)
{
	TemporaryFolder folder;
	std::string colour = folder.PathFor("colour.jpg");
	ASSERT_TRUE(WriteJpeg(colour, 16, 16, QuarterPicture(16, 16), 3, 95));
	ImageFileInfo info;
	uint8_t* pixels = ImageDecoder::Decode(colour.c_str(), info);
	ASSERT_NE(pixels, nullptr);
	// Both points lie well inside their quarter, away from the colour edge at 8 where lossy coding
	// smears red into blue. The tolerance covers what loss remains.
	ExpectNear(PixelAt(pixels, 16, 2, 2), {255, 0, 0, 255}, 12);
	ExpectNear(PixelAt(pixels, 16, 13, 13), {0, 0, 255, 255}, 12);
	std::free(pixels);

	std::string grey = folder.PathFor("grey.jpg");
	ASSERT_TRUE(WriteJpeg(grey, 8, 8, std::vector<uint8_t>(64, 90), 1, 95));
	pixels = ImageDecoder::Decode(grey.c_str(), info);
	ASSERT_NE(pixels, nullptr);
	ExpectNear(PixelAt(pixels, 8, 4, 4), {90, 90, 90, 255}, 2);
	std::free(pixels);
}

TEST(ImageDecoder, RefusesBadFilesWithAWarningAndNoHugeAllocation)
{
	TemporaryFolder folder;
	std::string png = folder.PathFor("good.png");
	std::string jpeg = folder.PathFor("good.jpg");
	ASSERT_TRUE(WritePng(png, 64, 64, std::vector<uint8_t>(64 * 64 * 4, 7), PngOptions()));
	std::vector<uint8_t> noise(64 * 64 * 3);
	for (size_t i = 0; i < noise.size(); ++i)
	{
		noise[i] = uint8_t(i * 37 + i / 64);
	}
	ASSERT_TRUE(WriteJpeg(jpeg, 64, 64, noise, 3, 90));
	std::vector<uint8_t> pngBytes = ReadFile(png);
	std::vector<uint8_t> jpegBytes = ReadFile(jpeg);

	// The cut lengths of 60 and 400 below need source files at least that long, since the
	// iterators are not checked.
	WriteFile(folder.PathFor("empty.png"), {});
	WriteFile(folder.PathFor("short.png"), std::vector<uint8_t>(pngBytes.begin(), pngBytes.begin() + 60));
	WriteFile(folder.PathFor("short.jpg"), std::vector<uint8_t>(jpegBytes.begin(), jpegBytes.begin() + 400));
	std::vector<uint8_t> corrupt = pngBytes;
	// Signature and header chunk fill 33 bytes and the next chunk's length 4 more, so its type
	// IDAT sits at 37 to 40. Flipping bits in byte 40 spoils the last letter of that type.
	corrupt[40] ^= 0x5a;
	WriteFile(folder.PathFor("corrupt.png"), corrupt);
	WriteFile(folder.PathFor("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
	ASSERT_TRUE(WritePngHeaderOnly(folder.PathFor("huge.png"), 100000, 100000));
	// A JPEG whose frame header claims 60000 x 60000.
	std::vector<uint8_t> hugeJpeg = jpegBytes;
	// Starts behind the two-byte start marker and looks for FF C0, the baseline frame header.
	// After the marker come 2 bytes of length and 1 of precision, so height is at +5 and width at
	// +7, both big-endian; 0xEA60 is 60000. Were no header found, the file would stay decodable
	// and the huge.jpg case would fail.
	for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
	{
		if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0)
		{
			hugeJpeg[i + 5] = 0xEA, hugeJpeg[i + 6] = 0x60, hugeJpeg[i + 7] = 0xEA, hugeJpeg[i + 8] = 0x60;
			break;
		}
	}
	WriteFile(folder.PathFor("huge.jpg"), hugeJpeg);

	struct Case
	{
		const char* name;
		const char* warning;
	};
	// A null warning means that nothing at all may be logged: a missing file is refused silently,
	// while a file that exists but can't be used must say why.
	const Case cases[] = {
		{"missing.png", nullptr},
		{"empty.png", "the file is empty"},
		{"short.png", "WARNING: Could not decode the image"},
		{"short.jpg", "WARNING: Could not decode the image"},
		{"corrupt.png", "WARNING: Could not decode the image"},
		{"text.png", "neither PNG nor JPEG"},
		{"huge.png", "its size (100000,100000) is too large"},
		{"huge.jpg", "its size (60000,60000) is too large"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Declared before the bitmap, so the sink is still in place when the bitmap is built and
		// destroyed. The text is checked before that, so it holds the messages of Decode alone.
		LogCapture log;
		std::string path = folder.PathFor(c.name);
		ImageFileInfo info;
		EXPECT_EQ(ImageDecoder::Decode(path.c_str(), info), nullptr);
		EXPECT_EQ(info.fWidth, 0u);
		if (c.warning)
		{
			EXPECT_NE(log.fText.find(c.warning), std::string::npos) << log.fText;
		}
		else
		{
			EXPECT_EQ(log.fText, "");
		}
		// A bitmap on an unusable file can still be constructed; it reports zero size, null bits
		// and no scaling.
		LinuxImageFileBitmap bitmap(path.c_str(), false, BitmapLimits());
		EXPECT_EQ(bitmap.Width(), 0u);
		EXPECT_EQ(bitmap.Height(), 0u);
		EXPECT_EQ(bitmap.GetBits(), nullptr);
		EXPECT_FALSE(bitmap.WasScaled());
	}
}

// Small files that claim much: a text chunk of 2 GB, and progressive JPEGs of the largest accepted
// size, grey and in colour, whole or ending early. None may make the decoder allocate what they
// claim; the JPEGs are refused before libjpeg makes its buffer for every coefficient.
TEST(ImageDecoder, SmallFilesClaimingHugeChunksOrImagesAllocateLittle)
{
	if (!LargestAllocation::Available())
	{
		GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
	}
	TemporaryFolder folder;
	std::string png = folder.PathFor("small.png");
	ASSERT_TRUE(WritePng(png, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 9), PngOptions()));
	std::vector<uint8_t> bytes = ReadFile(png);
	// After the signature and the header chunk: a tEXt chunk claiming 2^31 - 1 bytes.
	std::vector<uint8_t> text = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't'};
	text.resize(text.size() + 64, 'x');
	// Byte 33 is the first after the 8-byte signature and the 25-byte header chunk. Only 64 bytes
	// of text and the rest of the small file follow, far less than the length claims.
	bytes.insert(bytes.begin() + 33, text.begin(), text.end());
	WriteFile(folder.PathFor("text-chunk.png"), bytes);

	// In bytes, 4 per pixel: 256 MiB, about an eighth of what the text chunk claims. It serves as
	// the looser bound for the PNG, whose real picture is only 4 x 4.
	const size_t claimedPixels = size_t(16384) * 4096 * 4;
	// What a refusal from the header may take: far below the 128 and 201 MB of coefficients.
	const size_t refusedEarly = size_t(16) << 20;
	std::vector<std::pair<std::string, size_t>> files = {{"text-chunk.png", claimedPixels}};
	for (const int components : {1, 3})
	{
		const std::string name = components == 1 ? "grey" : "colour";
		std::vector<uint8_t> samples(64 * 64 * size_t(components));
		for (size_t i = 0; i < samples.size(); ++i)
		{
			samples[i] = uint8_t(i * 31 + i / 64);
		}
		const std::string whole = folder.PathFor(name + ".jpg");
		ASSERT_TRUE(WriteJpeg(whole, 64, 64, samples, components, 90, 0, true));
		std::vector<uint8_t> jpeg = ReadFile(whole);
		bool patched = false;
		for (size_t i = 2; i + 8 < jpeg.size() && !patched; ++i)
		{
			// FF C2 starts a progressive frame header, which has the same layout as the baseline
			// one.
			if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2)
			{
				// Height 4096, width 16384: exactly the most pixels accepted.
				jpeg[i + 5] = 0x10, jpeg[i + 6] = 0x00, jpeg[i + 7] = 0x40, jpeg[i + 8] = 0x00;
				patched = true;
			}
		}
		// An unpatched file would decode normally and say nothing about the claimed size, so the
		// test stops here.
		ASSERT_TRUE(patched);
		WriteFile(folder.PathFor(name + "-claiming.jpg"), jpeg);
		jpeg.resize(jpeg.size() / 2);
		WriteFile(folder.PathFor(name + "-claiming-short.jpg"), jpeg);
		files.push_back({name + "-claiming.jpg", refusedEarly});
		files.push_back({name + "-claiming-short.jpg", refusedEarly});
	}

	for (const auto& [name, bound] : files)
	{
		SCOPED_TRACE(name);
		LogCapture log;
		std::string path = folder.PathFor(name.c_str());
		ImageFileInfo info;
		// Start and Stop enclose the decode alone, so the buffers used to build the files don't
		// count.
		LargestAllocation::Start();
		uint8_t* pixels = ImageDecoder::Decode(path.c_str(), info);
		const size_t largest = LargestAllocation::Stop();
		EXPECT_EQ(pixels, nullptr);
		// Does nothing for the expected null, and avoids a leak when the expectation above fails.
		std::free(pixels);
		EXPECT_NE(log.fText.find("WARNING: Could not decode the image"), std::string::npos) << log.fText;
		EXPECT_LT(largest, bound);
	}

	// The same files at their own size decode.
	for (const char* name : {"grey.jpg", "colour.jpg"})
	{
		std::string path = folder.PathFor(name);
		ImageFileInfo info;
		uint8_t* pixels = ImageDecoder::Decode(path.c_str(), info);
		EXPECT_NE(pixels, nullptr) << name;
		EXPECT_EQ(64u, info.fWidth) << name;
		std::free(pixels);
	}
}

TEST(LinuxImageFileBitmap, ScalesToTheScreensPowerOfTwoOrTheLargestTexture)
{
	TemporaryFolder folder;
	struct Case
	{
		const char* name;
		uint32_t width, height;
		BitmapLimits limits;
		bool fullResolution;
		uint32_t expectedWidth, expectedHeight;
		bool warns;
	};
	// Screens of 100 x 60 pixels become limits of 128 x 64, turned to match the image.
	const Case cases[] = {
		{"fits", 100, 50, {100, 60, 4096}, false, 100, 50, false},
		{"landscape on landscape", 300, 200, {100, 60, 4096}, false, 96, 64, false},
		{"limits turn like the image", 300, 200, {60, 100, 4096}, false, 96, 64, false},
		{"portrait", 100, 300, {100, 60, 4096}, false, 42, 128, false},
		{"capped by texture", 300, 300, {1000, 1000, 100}, false, 100, 100, false},
		{"full resolution fits", 300, 200, {100, 60, 400}, true, 300, 200, false},
		{"full resolution too big", 500, 300, {100, 60, 400}, true, 400, 240, true},
		{"no screen", 300, 200, {0, 0, 0}, false, 300, 200, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string path = folder.PathFor("image.png");
		ASSERT_TRUE(WritePng(path, c.width, c.height, std::vector<uint8_t>(size_t(c.width) * c.height * 4, 200),
			PngOptions()));
		LogCapture log;
		LinuxImageFileBitmap bitmap(path.c_str(), false, c.limits);
		// Set after construction but before the size is asked for, so the bitmap must work out its
		// size from the current property.
		if (c.fullResolution)
		{
			bitmap.SetProperty(PlatformBitmap::kIsBitsFullResolution, true);
		}
		EXPECT_EQ(bitmap.Width(), c.expectedWidth);
		EXPECT_EQ(bitmap.Height(), c.expectedHeight);
		// Comparing widths is enough, because each scaled case in the table changes its width.
		EXPECT_EQ(bitmap.WasScaled(), c.expectedWidth != c.width);
		// Shrinking to the screen is normal and silent, even when the texture limit decides; only
		// a full-resolution request that can't be met warns.
		EXPECT_EQ(log.fText.find("exceeds max texture dimension") != std::string::npos, c.warns) << log.fText;
		const void* bits = bitmap.GetBits();
		ASSERT_NE(bits, nullptr);
		// Each sample, alpha included, is 200, so premultiplied colour is 200 * 200 / 255, about
		// 157. Reading the last pixel shows that scaling fills the buffer to its far corner.
		ExpectNear(PixelAt(bits, bitmap.Width(), bitmap.Width() - 1, bitmap.Height() - 1), {157, 157, 157, 200}, 1);
	}
}

TEST(LinuxImageFileBitmap, TurnsExifRotatedJpegsUprightWhenAsked)
{
	TemporaryFolder folder;
	// Stored 8 x 4 with red at the stored top-left; where that corner lands once upright.
	struct Case
	{
		int exif;
		uint32_t uprightWidth, uprightHeight;
		uint32_t redX, redY;
	};
	// Follows stored pixel (1, 1) of the 8 x 4 picture. Value 3 is a half turn, to (7 - 1, 3 - 1)
	// = (6, 2). Value 6 turns clockwise, to (3 - 1, 1) = (2, 1). Value 8 turns the other way, to
	// (1, 7 - 1) = (1, 6).
	const Case cases[] = {{1, 8, 4, 1, 1}, {3, 8, 4, 6, 2}, {6, 4, 8, 2, 1}, {8, 4, 8, 1, 6}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.exif);
		std::string path = folder.PathFor("photo.jpg");
		ASSERT_TRUE(WriteJpeg(path, 8, 4, QuarterPicture(8, 4), 3, 100, c.exif));
		LinuxImageFileBitmap bitmap(path.c_str(), false, BitmapLimits());
		EXPECT_EQ(bitmap.GetOrientation(), OrientationFromExif(c.exif));
		EXPECT_EQ(bitmap.Width(), 8u) << "stored size until auto-rotation is asked for";
		EXPECT_EQ(bitmap.UprightWidth(), c.uprightWidth);
		bitmap.SetProperty(PlatformBitmap::kIsBitsAutoRotated, true);
		EXPECT_EQ(bitmap.Width(), c.uprightWidth);
		EXPECT_EQ(bitmap.Height(), c.uprightHeight);
		const void* bits = bitmap.GetBits();
		ASSERT_NE(bits, nullptr);
		// Checks the red channel at the red corner and at the point opposite through the centre,
		// which must be blue. A picture left unturned fails for the values that turn it.
		EXPECT_GT(PixelAt(bits, c.uprightWidth, c.redX, c.redY)[0], 200);
		EXPECT_LT(PixelAt(bits, c.uprightWidth, c.uprightWidth - 1 - c.redX, c.uprightHeight - 1 - c.redY)[0], 60);
	}
}

TEST(LinuxImageFileBitmap, MasksAreGreyAndBitsAreDecodedOnceUntilFreed)
{
	TemporaryFolder folder;
	std::string path = folder.PathFor("mask.png");
	PngOptions options;
	options.fColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
	ASSERT_TRUE(WritePng(path, 2, 1, {255, 255, 255, 128}, options));

	// The count is shared by all decodes in the process, so only differences from this starting
	// value mean anything.
	unsigned before = ImageDecoder::DecodeCount();
	LinuxImageFileBitmap mask(path.c_str(), true, BitmapLimits());
	EXPECT_EQ(mask.GetFormat(), PlatformBitmap::kMask);
	EXPECT_TRUE(mask.IsProperty(PlatformBitmap::kIsPremultiplied));
	// The request is ignored: the bits are premultiplied whatever the caller asks for, and the
	// property goes on saying so.
	mask.SetProperty(PlatformBitmap::kIsPremultiplied, false);
	EXPECT_TRUE(mask.IsProperty(PlatformBitmap::kIsPremultiplied));
	auto* bits = static_cast<const uint8_t*>(mask.GetBits());
	ASSERT_NE(bits, nullptr);
	// A mask has one byte per pixel, so bits[1] is the second pixel: white at alpha 128,
	// premultiplied to 128.
	EXPECT_EQ(bits[0], 255);
	EXPECT_NEAR(bits[1], 128, 1);
	EXPECT_EQ(mask.GetBits(), bits);
	// One decode covers the constructor and both GetBits calls, so construction decodes no pixels
	// and the second call reuses the buffer.
	EXPECT_EQ(ImageDecoder::DecodeCount(), before + 1);
	// The old bits pointer must not be read after this; the next GetBits decodes the file again.
	mask.FreeBits();
	ASSERT_NE(mask.GetBits(), nullptr);
	EXPECT_EQ(ImageDecoder::DecodeCount(), before + 2);

	LinuxImageFileBitmap image(path.c_str(), false, BitmapLimits());
	EXPECT_EQ(image.GetFormat(), PlatformBitmap::kARGB);
	ExpectNear(PixelAt(image.GetBits(), 2, 1, 0), {128, 128, 128, 128}, 1);
}

// Bitmap formats and orientation arithmetic, and the outline traced around opaque pixels.

#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Geometry/Vyr_TraceBitmapOutline.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Vyr::PlatformBitmap;
using Vyr::Vertex2;

class SizedBitmap : public PlatformBitmap
{
public:
	SizedBitmap(Format format, int orientation, bool autoRotated) :
		fFormat(format),
		fOrientation(orientation),
		fAutoRotated(autoRotated)
	{
	}
	const void* GetBits() const override { return nullptr; }
	void FreeBits() const override {}
	uint32_t Width() const override { return 10; }
	uint32_t Height() const override { return 3; }
	Format GetFormat() const override { return fFormat; }
	int GetOrientation() const override { return fOrientation; }
	// Answers only for the auto-rotated bit; a mask without that bit gives false whatever the flag
	// says.
	bool IsProperty(uint32_t mask) const override { return (mask & kIsBitsAutoRotated) && fAutoRotated; }

private:
	Format fFormat;
	int fOrientation;
	bool fAutoRotated;
};

TEST(PlatformBitmap, SizesRotationsAndByteIndexes)
{
	// 10 x 3 pixels take 90 bytes at 3 bytes each and 60 at 2; an unknown format counts as 0 bytes
	// per pixel.
	EXPECT_EQ(90u, SizedBitmap(PlatformBitmap::kRGB, 1, false).NumBytes());
	EXPECT_EQ(60u, SizedBitmap(PlatformBitmap::kLuminanceAlpha, 1, false).NumBytes());
	EXPECT_EQ(0u, SizedBitmap(PlatformBitmap::Format(42), 1, false).NumBytes());
	EXPECT_EQ(-180, SizedBitmap(PlatformBitmap::kRGBA, 3, false).DegreesToUprightBits());
	// Bits that were already rotated need no further turn, whatever the orientation.
	EXPECT_EQ(0, SizedBitmap(PlatformBitmap::kRGBA, 3, true).DegreesToUprightBits());

	const struct
	{
		// Rotations take the short way round: from 1 to 4 is -90, not 270, and 4 to 1 is its
		// opposite.
		int from, to, degrees;
	} rotations[] = {{0, 1, 90}, {2, 1, -90}, {3, 1, -180}, {1, 0, -90}, {1, 4, -90}, {4, 1, 90}, {2, 2, 0}};
	for (const auto& r : rotations)
	{
		EXPECT_EQ(r.degrees, PlatformBitmap::CalculateRotation(r.from, r.to)) << r.from << " to " << r.to;
	}

	// Starts from values the call should replace, so an output left unwritten would be noticed.
	int alpha = 9;
	int red = 9;
	EXPECT_TRUE(PlatformBitmap::GetColorByteIndexes(PlatformBitmap::kARGB, &alpha, &red, nullptr, nullptr));
	// Indexes are byte positions in memory and need not follow the letters of the format name: for
	// kARGB, red is byte 0 and alpha byte 3.
	EXPECT_EQ(3, alpha);
	EXPECT_EQ(0, red);
	PlatformBitmap::GetColorByteIndexes(PlatformBitmap::kMask, &alpha, nullptr, nullptr, nullptr);
	// -1 means the format has no such channel.
	EXPECT_EQ(-1, alpha);
	EXPECT_FALSE(PlatformBitmap::GetColorByteIndexes(PlatformBitmap::kRGBA, nullptr, nullptr, nullptr, nullptr));
}

// A w x h image of 4-byte pixels, alpha in byte 3, with the given cells opaque.
std::vector<unsigned char> Image(int w, int h, std::initializer_list<std::pair<int, int>> opaque)
{
	std::vector<unsigned char> bits(size_t(w * h * 4), 0);
	for (auto [x, y] : opaque)
	{
		// For a 10-wide image, cell (3, 2) has its alpha at (2 * 10 + 3) * 4 + 3 = byte 95.
		bits[size_t((y * w + x) * 4 + 3)] = 255;
	}
	return bits;
}

void ExpectPoints(const std::vector<Vertex2>& points, std::initializer_list<std::pair<float, float>> expected)
{
	// A fatal check, because the loop below indexes points by the expected count. It leaves only
	// this helper, and the calling test carries on.
	ASSERT_EQ(expected.size(), points.size());
	size_t i = 0;
	for (auto [x, y] : expected)
	{
		EXPECT_FLOAT_EQ(x, points[i].x) << i;
		EXPECT_FLOAT_EQ(y, points[i].y) << i;
		++i;
	}
}

TEST(TraceBitmapOutline, TransparentImagesGiveNoPoints)
{
	auto bits = Image(10, 10, {});
	EXPECT_TRUE(Vyr::TraceBitmapOutline(bits.data(), 0, 0, 10, 10, 10, 3, 1).empty());
	EXPECT_TRUE(Vyr::TraceBitmapOutline(nullptr, 0, 0, 10, 10, 10, 3, 1).empty());
	EXPECT_TRUE(Vyr::TraceBitmapOutline(bits.data(), 5, 0, 10, 10, 10, 3, 1).empty()) << "a rectangle past the row";
}

TEST(TraceBitmapOutline, ASinglePixelWalksItsSquare)
{
	auto bits = Image(10, 10, {{3, 2}});
	// The walk (3, 2), (3, 3), (4, 3), (4, 2) keeps its two ends, reversed.
	ExpectPoints(Vyr::TraceBitmapOutline(bits.data(), 0, 0, 10, 10, 10, 3, 1), {{4, 2}, {3, 2}});
}

TEST(TraceBitmapOutline, ASquareKeepsItsCornersUnlessTheCoarsenessIsLarge)
{
	std::vector<unsigned char> bits(4 * 4 * 4, 0);
	// Starting at byte 3 and stepping by 4 touches just the alpha bytes, making all 16 pixels
	// opaque.
	for (size_t i = 3; i < bits.size(); i += 4)
	{
		bits[i] = 255;
	}
	// The square touches the right and bottom edges: the working copy's zero column closes it.
	auto points = Vyr::TraceBitmapOutline(bits.data(), 0, 0, 4, 4, 4, 3, 1);
	ExpectPoints(points, {{1, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
	// Even a very large coarseness keeps the two ends of the walk, so two points remain rather
	// than none.
	auto coarse = Vyr::TraceBitmapOutline(bits.data(), 0, 0, 4, 4, 4, 3, 100);
	ExpectPoints(coarse, {{1, 0}, {0, 0}});
}

TEST(TraceBitmapOutline, OnlyTheFirstRegionIsTraced)
{
	auto bits = Image(10, 10, {{1, 1}, {7, 7}});
	// A fine coarseness keeps all four corners of the single pixel, where 1 reduced such a square
	// to two points.
	auto points = Vyr::TraceBitmapOutline(bits.data(), 0, 0, 10, 10, 10, 3, 0.1f);
	for (const Vertex2& p : points)
	{
		// Cell (1, 1) ends at coordinate 2, so a larger value would have to come from the region
		// at (7, 7).
		EXPECT_LE(p.x, 2);
		EXPECT_LE(p.y, 2);
	}
	EXPECT_EQ(4u, points.size());
}

} // namespace

/*
 * Checks the arithmetic that places frames in an image sheet and turns them into texture
 * coordinates, with no image or renderer involved. The sheets have an empty texture pointer and
 * get their texture size as plain numbers. Frames come either from a grid, which adds them row by
 * row and reports how it ended, or one at a time, after which they can be trimmed. Frame
 * rectangles are given in content units, and a sheet whose content size is smaller than its
 * texture scales them up to texels.
 */
#include "Display/Paint/Vyr_ImageSheet.h"

#include "Display/Paint/Vyr_TextureResource.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vyr;

namespace
{

// A content size of 0 is for sheets where one content unit is one texel.
ImageSheet MakeSheet(uint32_t width, uint32_t height, int32_t contentWidth = 0, int32_t contentHeight = 0,
	bool insideFrame = false)
{
	return ImageSheet(SharedPtr<TextureResource>(), width, height, contentWidth, contentHeight, insideFrame, false);
}

// Lists the origins by frame index, so a comparison checks the order of the frames as well as
// their places.
std::vector<std::pair<int, int>> Origins(const ImageSheet& sheet)
{
	std::vector<std::pair<int, int>> origins;
	for (int i = 0; i < sheet.GetFrameCount(); ++i)
	{
		origins.emplace_back(sheet.GetFrame(i)->fX, sheet.GetFrame(i)->fY);
	}
	return origins;
}

} // namespace

TEST(ImageSheetGrid, LaysFramesInRowsWithAndWithoutBorders)
{
	struct Case
	{
		const char* name;
		uint32_t textureWidth, textureHeight;
		ImageSheetGrid grid;
		std::vector<std::pair<int, int>> origins;
	};
	// A grid lists the frame count, width, height and border. The border surrounds each frame, so
	// with 20 and 2 the step is 20 + 2 * 2 = 24: origins 2, 26, 50 and 74 fit in 100, and the
	// fifth frame wraps to y 26.
	const Case cases[] = {
		{"no border", 100, 50, {8, 25, 25, 0},
			{{0, 0}, {25, 0}, {50, 0}, {75, 0}, {0, 25}, {25, 25}, {50, 25}, {75, 25}}},
		{"border 2", 100, 50, {5, 20, 20, 2}, {{2, 2}, {26, 2}, {50, 2}, {74, 2}, {2, 26}}},
		{"negative border counts as 0", 50, 25, {2, 25, 25, -3}, {{0, 0}, {25, 0}}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ImageSheet sheet = MakeSheet(c.textureWidth, c.textureHeight);
		std::string message;
		EXPECT_EQ(sheet.AddGrid(c.grid, message), ImageSheet::kGridDone);
		EXPECT_EQ(Origins(sheet), c.origins);
	}
}

TEST(ImageSheetGrid, RefusesBadFrameSizesAndTooManyFrames)
{
	ImageSheet sheet = MakeSheet(100, 50);
	std::string message;
	// A width of 0, a width one over the texture's and a height one over it are refused before a
	// frame is added.
	for (ImageSheetGrid grid : {ImageSheetGrid{4, 0, 25}, ImageSheetGrid{4, 101, 25}, ImageSheetGrid{4, 25, 51}})
	{
		EXPECT_EQ(sheet.AddGrid(grid, message), ImageSheet::kGridBadFrameSize);
	}
	EXPECT_EQ(sheet.GetFrameCount(), 0);
	// Only 4 x 2 frames of 25 fit, so the ninth fails. The eight already placed stay in the sheet.
	EXPECT_EQ(sheet.AddGrid({9, 25, 25, 0}, message), ImageSheet::kGridTooManyFrames);
	EXPECT_EQ(message, "Incorrect number of frames (w,h) = (25,25) with border (0) in texture (w,h) = (100,50). "
					   "Failed after frame 8 out of 9.");
	EXPECT_EQ(sheet.GetFrameCount(), 8);
}

TEST(ImageSheetFrame, ContentScalingTrimsAndTheHalfTexelInset)
{
	// 100 texels stand for 50 units, a scale of 2. A frame 25 units wide is 50 texels, so it ends
	// at u 0.5, and the middle of the frame maps to 0.5 * 0.5 = 0.25.
	ImageSheet scaled = MakeSheet(100, 100, 50, 50);
	EXPECT_EQ(scaled.GetWidth(), 50);
	const ImageSheetFrame& first = scaled.AddFrame(0, 0, 25, 25);
	EXPECT_FLOAT_EQ(first.fScaleX, 2.f);
	EXPECT_FLOAT_EQ(first.fUMax, 0.5f);
	float u = 0.5f, v = 1.f;
	first.TextureCoordinate(u, v);
	EXPECT_FLOAT_EQ(u, 0.25f);
	EXPECT_FLOAT_EQ(v, 0.5f);

	ImageSheet sheet = MakeSheet(100, 100);
	ImageSheetFrame& trimmed = sheet.AddFrame(10, 10, 30, 30);
	// The frame's centre is at 4 + 15 = 19 and the source's at 20.5. The difference of -1.5
	// becomes the whole offset -2.
	trimmed.Trim(4, 0, 41, 30);
	EXPECT_TRUE(trimmed.fTrimmed);
	EXPECT_FLOAT_EQ(trimmed.fOffsetX, -2.f);
	EXPECT_FLOAT_EQ(trimmed.fOffsetY, 0.f);
	EXPECT_EQ(trimmed.fSourceWidth, 41);
	ImageSheetFrame& centred = sheet.AddFrame(0, 0, 30, 30);
	centred.Trim(5, 5, 40, 40);
	EXPECT_FALSE(centred.fTrimmed) << "the offsets cancel out";
	EXPECT_EQ(centred.fSourceWidth, 40);
	ImageSheetFrame& whole = sheet.AddFrame(0, 0, 30, 30);
	whole.Trim(3, 3, 30, 30);
	EXPECT_EQ(whole.fOffsetX, 0.f) << "nothing to trim";

	ImageSheetGrid grid{2, 20, 20, 0, 1, 1, 30, 30};
	std::string message;
	ASSERT_EQ(sheet.AddGrid(grid, message), ImageSheet::kGridDone);
	// The sheet already holds three frames, so index 3 is the first one from the grid.
	EXPECT_TRUE(sheet.GetFrame(3)->fTrimmed);
	grid.fBorder = 1;
	ImageSheet bordered = MakeSheet(100, 100);
	ASSERT_EQ(bordered.AddGrid(grid, message), ImageSheet::kGridDone);
	EXPECT_FALSE(bordered.GetFrame(0)->fTrimmed) << "bordered grids are never trimmed";

	// The inset is half a texel: 0.5 / 100 = 0.005 in u and 0.5 / 50 = 0.01 in v, taken off both
	// ends.
	ImageSheet inset = MakeSheet(100, 50, 0, 0, true);
	const ImageSheetFrame& frame = inset.AddFrame(0, 0, 50, 50);
	EXPECT_FLOAT_EQ(frame.fUMin, 0.005f);
	EXPECT_FLOAT_EQ(frame.fUMax, 0.495f);
	EXPECT_FLOAT_EQ(frame.fVMin, 0.01f);
	EXPECT_FLOAT_EQ(frame.fVMax, 0.99f);
}

TEST(ImageSheet, ContainsOnlyRectanglesInsideTheSheet)
{
	// Bounds are in content units, 50 and not 100: 26 + 25 = 51 is already outside.
	ImageSheet sheet = MakeSheet(100, 100, 50, 50);
	EXPECT_TRUE(sheet.Contains(0, 0, 50, 50));
	EXPECT_TRUE(sheet.Contains(25, 25, 25, 25));
	EXPECT_FALSE(sheet.Contains(26, 0, 25, 10));
	EXPECT_FALSE(sheet.Contains(-1, 0, 10, 10));
	EXPECT_FALSE(sheet.Contains(0, 0, 0, 10));
	// Here y + height exceeds the 32-bit range; a wrapped, negative sum would pass as inside.
	EXPECT_FALSE(sheet.Contains(0, 2147483600, 10, 100));
	EXPECT_EQ(sheet.GetFrame(0), nullptr);
	EXPECT_EQ(sheet.GetFrame(-1), nullptr);
}

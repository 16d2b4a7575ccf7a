// Captures of the screen, of bounds and of objects, and colour samples, drawn by the
// OpenGL ES back end into a headless pbuffer: 32 x 32 content units on 64 x 64 pixels.

#include "PixelFixture.h"
#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "ShapeFixture.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_Texture.h"

#include <cstdlib>

namespace
{

using VyrTest::kBlack;
using VyrTest::kGreen;
using VyrTest::kRed;

// Twice the content width, so each content unit covers 2 pixels; the expected capture sizes below
// all follow from that.
constexpr int kPixels = 64;


// Puts red in the lowest byte and alpha in the highest, so colours read as 0xAABBGGRR: the bytes
// 1, 2, 3, 4 become 0x04030201.
uint32_t Pack(const uint8_t* rgba)
{
	return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

// The captured colour at (column, row), row 0 being the top of the captured area.
uint32_t BitmapPixel(const Vyr::BitmapPaint& paint, uint32_t column, uint32_t row)
{
	const Vyr::PlatformBitmap& bitmap = *paint.GetBitmap();
	EXPECT_LT(column, bitmap.Width());
	EXPECT_LT(row, bitmap.Height());
	// Assumes 4 bytes per pixel and rows without padding between them.
	return Pack(static_cast<const uint8_t*>(bitmap.GetBits()) + 4 * (row * bitmap.Width() + column));
}

// True when every channel is within tolerance of the expected one.
bool Near(uint32_t actual, uint32_t expected, int tolerance)
{
	// Channels are compared one at a time, since a difference of the packed values would weigh
	// alpha far above red.
	for (int shift = 0; shift < 32; shift += 8)
	{
		if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
		{
			return false;
		}
	}
	return true;
}

// Sets up a game that draws with the GL renderer on the pixel host's surface. The host is a plain
// pointer that the fixture does not delete, while the game is owned and torn down with each test.
class CapturePixelTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		host = VyrTest::CurrentPixelHost<kPixels>();
		if (!host)
		{
			return;
		}
		const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kPixels);
		game = std::make_unique<VyrTest::DisplayGame>(
			"application = { content = { width = 32, height = 32 } }", screen, VyrTest::MakeGLRenderer);
		ASSERT_EQ(0, game->loadResult);
	}

	Vyr::Display& display() const { return game->display(); }

	// The translation places the centre of the square: size 16 at (8, 8) covers units 0 to 16,
	// which is pixels 0 to 32.
	Vyr::ShapeObject* AddSquare(Vyr::GroupObject& parent, float size, float x, float y, uint32_t color) const
	{
		auto* square = new VyrTest::FilledRect(game->allocator(), size, size);
		square->SetFillColor(color);
		parent.Insert(-1, square, false);
		square->Translate(x, y);
		return square;
	}

	// Red top left and green bottom right on black.
	void DrawQuarters()
	{
		AddSquare(game->stage(), 16, 8, 8, kRed);
		AddSquare(game->stage(), 16, 24, 24, kGreen);
		display().Render();
	}

	// The colour on screen at pixel (x, y) from the top left.
	uint32_t ScreenPixel(int x, int y) const
	{
		// The surface is read with row 0 at the bottom, so the row is flipped: y = 0 reads row 63.
		return Pack(host->ReadPixels(x, kPixels - 1 - y, 1, 1).data());
	}

	Vyr::EGLHost* host = nullptr;
	std::unique_ptr<VyrTest::DisplayGame> game;
};

TEST_F(CapturePixelTest, TheScreenAndBoundsAreReadInScreenPixelsTopRowFirst)
{
	DrawQuarters();
	// The caller owns the returned paint, hence the unique_ptr around each capture.
	std::unique_ptr<Vyr::BitmapPaint> screen(display().CaptureScreen(true, false));
	ASSERT_NE(screen, nullptr);
	ASSERT_NE(screen->GetBitmap(), nullptr);
	EXPECT_EQ(screen->GetBitmap()->Width(), 64u);
	EXPECT_EQ(screen->GetBitmap()->Height(), 64u);
	const struct
	{
		// The corner samples (0, 0) and (63, 63) would catch a capture that is shifted or upside
		// down.
		uint32_t column, row, color;
	} screenSamples[] = {{8, 8, kRed}, {56, 56, kGreen}, {56, 8, kBlack}, {8, 56, kBlack}, {0, 0, kRed}, {63, 63, kGreen}};
	for (const auto& s : screenSamples)
	{
		EXPECT_EQ(BitmapPixel(*screen, s.column, s.row), s.color) << s.column << ", " << s.row;
	}

	// 16 units make 32 pixels, starting at screen pixel 16. Captured column 2 is therefore screen
	// column 18, still in the red square, and column 29 is 45, inside the green one.
	std::unique_ptr<Vyr::BitmapPaint> area(display().CaptureBounds(Vyr::Rect(8, 8, 24, 24), true, false));
	ASSERT_NE(area, nullptr);
	EXPECT_EQ(area->GetBitmap()->Width(), 32u);
	EXPECT_EQ(area->GetBitmap()->Height(), 32u);
	const struct
	{
		uint32_t column, row, color;
	} areaSamples[] = {{2, 2, kRed}, {29, 29, kGreen}, {29, 2, kBlack}, {2, 29, kBlack}};
	for (const auto& s : areaSamples)
	{
		EXPECT_EQ(BitmapPixel(*area, s.column, s.row), s.color) << s.column << ", " << s.row;
	}
}

TEST_F(CapturePixelTest, AColourSampleReadsThePointInContentUnitsAndTheNextFrameDrawsAsBefore)
{
	DrawQuarters();
	const struct
	{
		float x, y;
		uint32_t color;
	} samples[] = {
		{4, 4, kRed},
		{12, 3, kRed},
		{28, 28, kGreen},
		{17, 30, kGreen},
		{28, 4, kBlack},
		{4, 28, kBlack},
		// Half of the sampled square lies off the screen at its edges.
		{0, 0, kRed},
		{32, 32, kGreen},
	};
	for (const auto& s : samples)
	{
		// Filled with values that match none of the expected colours, so a sample that wrote
		// nothing cannot pass.
		Vyr::RGBA color = {1, 2, 3, 4};
		display().ColorSample(s.x, s.y, color);
		EXPECT_EQ(Pack(&color.r), s.color) << s.x << ", " << s.y;
	}
	Vyr::RGBA untouched = {1, 2, 3, 4};
	// Off the screen the output keeps its old contents, so callers must set it beforehand if they
	// rely on it.
	display().ColorSample(-10, 4, untouched);
	EXPECT_EQ(Pack(&untouched.r), 0x04030201u) << "nothing to read off the screen";

	// The capture invalidated the scene: this frame draws the whole screen again.
	display().Render();
	EXPECT_EQ(ScreenPixel(8, 8), kRed);
	EXPECT_EQ(ScreenPixel(56, 56), kGreen);
	EXPECT_EQ(ScreenPixel(56, 8), kBlack);
	EXPECT_EQ(ScreenPixel(63, 0), kBlack);
}

TEST_F(CapturePixelTest, AnObjectPartlyOffTheScreenIsCroppedOnlyWhenAsked)
{
	// Centred on the left edge, the square spans units -8 to 8, so 16 of its 32 pixel columns are
	// visible.
	Vyr::ShapeObject* partly = AddSquare(game->stage(), 16, 0, 8, kRed);
	// In a group, which culls its children against the screen.
	auto* beyond = new Vyr::GroupObject(game->allocator(), nullptr);
	game->stage().Insert(-1, beyond, false);
	// Spans units -24 to -16, completely to the left of the screen.
	AddSquare(*beyond, 8, -20, 8, kGreen);
	display().Render();

	// The last argument asks for cropping to the screen; the capture after it passes false and
	// gets the full 32 columns.
	std::unique_ptr<Vyr::BitmapPaint> cropped(display().CaptureObject(*partly, true, false, true));
	ASSERT_NE(cropped, nullptr);
	EXPECT_EQ(cropped->GetBitmap()->Width(), 16u) << "only the visible half";
	EXPECT_EQ(cropped->GetBitmap()->Height(), 32u);
	std::unique_ptr<Vyr::BitmapPaint> whole(display().CaptureObject(*partly, true, false, false));
	ASSERT_NE(whole, nullptr);
	EXPECT_EQ(whole->GetBitmap()->Width(), 32u);
	EXPECT_EQ(whole->GetBitmap()->Height(), 32u);
	for (uint32_t column : {0u, 15u})
	{
		EXPECT_EQ(BitmapPixel(*cropped, column, 0), kRed) << column;
		EXPECT_EQ(BitmapPixel(*cropped, column, 31), kRed) << column;
	}
	// Columns 0 and 8 belong to the half beyond the screen edge, which has to be drawn for the
	// capture rather than copied from the screen.
	for (uint32_t column : {0u, 8u, 16u, 31u})
	{
		EXPECT_EQ(BitmapPixel(*whole, column, 0), kRed) << column;
		EXPECT_EQ(BitmapPixel(*whole, column, 31), kRed) << column;
	}

	// Culled from the screen's frames, the square is still drawn into its group's capture.
	EXPECT_EQ(display().CaptureObject(*beyond, true, false, true), nullptr);
	std::unique_ptr<Vyr::BitmapPaint> offscreen(display().CaptureObject(*beyond, true, false, false));
	ASSERT_NE(offscreen, nullptr);
	EXPECT_EQ(BitmapPixel(*offscreen, 0, 0), kGreen);
	// A square of 8 units is 16 pixels wide, so this is its last pixel.
	EXPECT_EQ(BitmapPixel(*offscreen, 15, 15), kGreen);

	// Wider than the GPU's largest texture once in pixels.
	int widest = display().GetMaxTextureSize();
	ASSERT_GT(widest, 0);
	// The size is given in units, so the square needs twice the limit in pixels: with a limit of
	// 4096 it would be 8192 wide.
	Vyr::ShapeObject* wide = AddSquare(game->stage(), float(widest), 16, 16, kGreen);
	// A hidden object can still be captured. Hiding it also keeps this screen-filling square out
	// of the frame sampled at the end.
	wide->SetVisible(false);
	display().Render();
	EXPECT_EQ(display().CaptureObject(*wide, true, false, false), nullptr);
	EXPECT_NE(std::unique_ptr<Vyr::BitmapPaint>(display().CaptureObject(*wide, true, false, true)), nullptr)
		<< "cropped to the screen it fits";

	display().Render();
	// Red ends at pixel 16, so the second sample, at 20, shows the plain background; none of the
	// captures left traces in the frame.
	EXPECT_EQ(ScreenPixel(8, 16), kRed);
	EXPECT_EQ(ScreenPixel(20, 16), kBlack);
}

TEST_F(CapturePixelTest, AnObjectsCaptureClearsToTheGivenOrTheChosenTransparentBackground)
{
	// Two opaque squares and a half-transparent blue one with gaps between them.
	auto* group = new Vyr::GroupObject(game->allocator(), nullptr);
	game->stage().Insert(-1, group, false);
	AddSquare(*group, 4, 2, 2, kRed);
	AddSquare(*group, 4, 14, 2, kGreen);
	AddSquare(*group, 4, 26, 2, 0x80FF0000);
	display().Render();
	// The temporary unique_ptr lives until the end of the statement, long enough for the pixel to
	// be read, and then frees the capture.
	ASSERT_EQ(BitmapPixel(*std::unique_ptr<Vyr::BitmapPaint>(display().CaptureScreen(true, false)), 16, 4), kBlack)
		<< "the screen's own background";

	const uint32_t kGreenBackground = 0xFF00FF00;
	const struct
	{
		const char* what;
		bool unpremultiply;
		// Null leaves the choice of a transparent background to the display; otherwise it points
		// to the colour to clear to.
		const uint32_t* background;
		// Expected colour between the squares, where only the background shows.
		uint32_t gap;
		// Expected colour of the blue square. Alpha 0x80 lets 127 of 255 of the background
		// through, so over white red and green come to 0x7F, and over green the green channel
		// does. Dividing by alpha restores the full blue of the fill.
		uint32_t blue;
	} cases[] = {
		{"read as drawn", false, nullptr, 0x00FFFFFF, 0x80FE7F7F},
		{"divided by alpha", true, nullptr, 0x00000000, 0x80FF0000},
		{"on a given background", false, &kGreenBackground, kGreen, 0xFF7F7F00},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::unique_ptr<Vyr::BitmapPaint> paint(display().CaptureForSave(*group, true, c.unpremultiply, c.background));
		ASSERT_NE(paint, nullptr);
		// The squares span units 0 to 28 across and 0 to 4 down, giving 56 x 8 pixels. Samples at
		// columns 4, 28 and 52 hit their centres, and column 16 falls in the first gap.
		ASSERT_EQ(paint->GetBitmap()->Width(), 56u);
		ASSERT_EQ(paint->GetBitmap()->Height(), 8u);
		EXPECT_EQ(BitmapPixel(*paint, 4, 4), kRed);
		EXPECT_EQ(BitmapPixel(*paint, 28, 4), kGreen);
		EXPECT_EQ(BitmapPixel(*paint, 16, 4), c.gap);
		uint32_t blue = BitmapPixel(*paint, 52, 4);
		// Blending and dividing by alpha both round, so the blended colour gets a tolerance while
		// the opaque ones must match exactly.
		EXPECT_TRUE(Near(blue, c.blue, 2)) << std::hex << blue << " for " << c.blue;
	}
	// Captures with another background change it only for their own duration; a leftover would
	// tint later frames.
	EXPECT_EQ(display().GetDefaults().GetBackgroundColor(), kBlack) << "the display's own background is back";
}

} // namespace

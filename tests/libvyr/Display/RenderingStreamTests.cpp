// The rendering stream's base: the answers of a stream without a back end, its own
// initialisation and rotation, and the GL stream reached through it.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Core/Vyr_DeviceOrientation.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_RenderingStream.h"

#include <gtest/gtest.h>

namespace
{

using Vyr::RenderingStream;

// Adds nothing of its own, so what a test reads from it is what RenderingStream itself answers.
class BaseStream : public RenderingStream
{
};

// A surface whose adaptive size differs from its scaled size.
class AdaptiveSurface : public VyrTest::TestSurface
{
public:
	// The base gets the scaled size and the two extra arguments are kept apart, so a test can tell
	// from the numbers which pair Initialize read.
	AdaptiveSurface(int width, int height, int orientation, int adaptiveWidth, int adaptiveHeight) :
		TestSurface(width, height, orientation),
		fAdaptiveWidth(adaptiveWidth),
		fAdaptiveHeight(adaptiveHeight)
	{
	}
	int32_t AdaptiveWidth() const override { return fAdaptiveWidth; }
	int32_t AdaptiveHeight() const override { return fAdaptiveHeight; }

private:
	int fAdaptiveWidth;
	int fAdaptiveHeight;
};

TEST(RenderingStreamBase, WithoutABackEndTheScreenIsUnknownAndPixelsAreScreenUnits)
{
	BaseStream stream;
	stream.SetContentSize(100, 200);
	// Stretching divides content by screen size: 100 / 50 = 2 across and 200 / 100 = 2 down. One
	// pixel therefore covers two content units.
	stream.SetScaleMode(RenderingStream::kZoomStretch, 50, 100);
	ASSERT_FLOAT_EQ(stream.GetSx(), 2);
	stream.Initialize(VyrTest::TestSurface(50, 100, 1), 1);
	stream.Refresh();
	stream.DeviceOrientationChanged(2, true);

	// The two kinds of missing answer differ: -1 stands for a screen that is not known, while the
	// viewable and actual sizes stay at 0.
	EXPECT_EQ(stream.ScreenContentWidth(), -1);
	EXPECT_EQ(stream.ScreenContentHeight(), -1);
	EXPECT_EQ(stream.ViewableContentWidth(), 0);
	EXPECT_EQ(stream.ViewableContentHeight(), 0);
	EXPECT_EQ(stream.ActualContentWidth(), 0);
	EXPECT_EQ(stream.ActualContentHeight(), 0);
	EXPECT_TRUE(stream.GetScreenContentBounds().IsEmpty()) << "no margins are computed";
	EXPECT_EQ(stream.GetOrientation(), 1) << "the device's notice changes nothing";
	EXPECT_FLOAT_EQ(stream.GetSx(), 2);

	// The four values are rewritten in place, each divided by the scale of 2. The odd inputs show
	// the rounding: 21 gives 10.5 and becomes 11, 41 gives 20.5 and becomes 21, where truncation
	// would give 10 and 20.
	int32_t x = 10, y = 21, w = 30, h = 41;
	stream.ContentToPixels(x, y, w, h);
	EXPECT_EQ(x, 5);
	EXPECT_EQ(y, 11) << "halves round up";
	EXPECT_EQ(w, 15);
	EXPECT_EQ(h, 21);
}

TEST(RenderingStreamBase, InitializeTakesAMissingSizeFromTheSurfaceAndALandscapeLaunchSwapsOnce)
{
	const struct
	{
		const char* what;
		uint8_t mode;
		int32_t expectedWidth, expectedHeight;
	} cases[] = {
		{"scaled size", RenderingStream::kLetterbox, 320, 480},
		{"adaptive size", RenderingStream::kAdaptive, 375, 667},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		BaseStream stream;
		// No SetContentSize comes before this, so Initialize has to fill in the content size, and
		// the mode decides which of the surface's two sizes it takes.
		stream.SetScaleMode(c.mode, 320, 480);
		stream.Initialize(AdaptiveSurface(320, 480, 3, 375, 667), 1);
		EXPECT_TRUE(stream.IsInitialized());
		EXPECT_EQ(stream.ContentWidth(), c.expectedWidth);
		EXPECT_EQ(stream.ContentHeight(), c.expectedHeight);
		// The surface size stays the scaled one in both modes; adaptive mode changes only the
		// content size.
		EXPECT_EQ(stream.GetSurfaceWidth(), 320);
		EXPECT_EQ(stream.GetSurfaceHeight(), 480);
		EXPECT_EQ(stream.GetSurfaceOrientation(), 3);
		EXPECT_EQ(stream.GetRelativeOrientation(), Vyr::DeviceOrientation::GetRelativeOrientation(1, 3));
	}

	BaseStream stream;
	stream.SetContentSize(100, 200);
	// Before the launch the scale is 100 / 50 = 2 across and 200 / 400 = 0.5 down. Launching in
	// orientation 2 exchanges both the content sides and the two factors.
	stream.SetScaleMode(RenderingStream::kZoomStretch, 50, 400);
	VyrTest::TestSurface surface(400, 50, 1);
	stream.Initialize(surface, 2);
	EXPECT_EQ(stream.ContentWidth(), 200);
	EXPECT_EQ(stream.ContentHeight(), 100);
	EXPECT_FLOAT_EQ(stream.GetSx(), 0.5f);
	EXPECT_FLOAT_EQ(stream.GetSy(), 2);
	EXPECT_EQ(stream.GetLaunchOrientation(), 2);
	EXPECT_EQ(stream.GetOrientation(), 2);

	// A second swap here would bring back 100 by 200 and a horizontal scale of 2.
	stream.Reinitialize(surface, 2);
	EXPECT_TRUE(stream.IsInitialized());
	EXPECT_EQ(stream.ContentWidth(), 200) << "a restart keeps the launch swap";
	EXPECT_FLOAT_EQ(stream.GetSx(), 0.5f);
	// Going from 2 to 1 changes the orientation class, so this rotation must swap the scale again,
	// from 0.5 back to 2.
	stream.SetOrientation(1);
	EXPECT_FLOAT_EQ(stream.GetSx(), 2) << "the keep-size flag is clear again";
}

TEST(RenderingStreamBase, RotationSwapsTheScaleOnlyWhenTheOrientationClassChanges)
{
	BaseStream stream;
	stream.SetContentSize(100, 200);
	stream.SetScaleMode(RenderingStream::kZoomStretch, 50, 400);
	stream.Initialize(VyrTest::TestSurface(50, 400, 1), 1);
	const struct
	{
		int orientation;
		// Orientations 1 and 3 form one class, 2 and 4 the other. Starting from 1, the step to 3
		// keeps the scale, 4 swaps it, 2 keeps it and 1 swaps it back.
		float sx, sy;
	} steps[] = {{3, 2, 0.5f}, {4, 0.5f, 2}, {2, 0.5f, 2}, {1, 2, 0.5f}};
	for (const auto& step : steps)
	{
		stream.SetOrientation(step.orientation);
		EXPECT_EQ(stream.GetOrientation(), step.orientation);
		EXPECT_FLOAT_EQ(stream.GetSx(), step.sx) << step.orientation;
		EXPECT_FLOAT_EQ(stream.GetSy(), step.sy) << step.orientation;
	}
	EXPECT_EQ(stream.ContentWidth(), 100) << "the base leaves the size alone";
}

TEST(RenderingStreamBase, TheGLStreamAnswersThroughTheBaseAndARestartRunsItsInitialize)
{
	Vyr::GLRenderingStream gl(nullptr);
	// The calls go through the base reference, so they reach the GL overrides by virtual dispatch.
	RenderingStream& stream = gl;
	stream.SetContentSize(160, 120);
	// The scale starts at 160 / 320 = 0.5 across and 120 / 480 = 0.25 down; the rotation below
	// exchanges the two.
	stream.SetScaleMode(RenderingStream::kZoomStretch, 320, 480);
	stream.Initialize(VyrTest::TestSurface(320, 480, 1), 1);
	EXPECT_EQ(stream.ScreenContentWidth(), 160);
	EXPECT_EQ(stream.ScreenContentHeight(), 120);
	EXPECT_EQ(stream.ActualContentWidth(), 160);

	stream.SetOrientation(2);
	EXPECT_EQ(stream.ContentWidth(), 120);
	EXPECT_EQ(stream.ScreenContentWidth(), 120);
	EXPECT_FLOAT_EQ(stream.GetSx(), 0.25f) << "swapped once, not once more by the base";

	// A larger surface: the screen is measured again, in the kept orientation and scale.
	stream.Reinitialize(VyrTest::TestSurface(640, 960, 1), 2);
	stream.Refresh();
	EXPECT_EQ(stream.ContentWidth(), 120);
	// In orientation 2 the 640 by 960 surface counts as 960 wide and 640 high: 960 * 0.25 = 240
	// and 640 * 0.5 = 320.
	EXPECT_EQ(stream.ScreenContentWidth(), 240);
	EXPECT_EQ(stream.ScreenContentHeight(), 320);
	// The origin is half of what the screen has beyond the content: (240 - 120) / 2 = 60 and (320
	// - 160) / 2 = 80.
	EXPECT_FLOAT_EQ(stream.GetXOrigin(), 60);
	EXPECT_FLOAT_EQ(stream.GetYOrigin(), 80);
}

// Records what the renderer hands on.
class ReadingStream : public BaseStream
{
public:
	void ReadFrameBuffer(Vyr::BufferBitmap& bitmap, int x, int y, int width, int height) override
	{
		// Only the address is kept and no pixel is touched, so the test can check that the very
		// same bitmap arrived.
		target = &bitmap;
		rectangle = {x, y, width, height};
	}

	Vyr::BufferBitmap* target = nullptr;
	std::vector<int> rectangle;
};

TEST(RenderingStreamBase, TheRendererHandsAFrameBufferReadToTheStreamUnchanged)
{
	VyrTest::DisplayGame game("");
	ASSERT_NE(game.display().GetRenderer(), nullptr);
	Vyr::BufferBitmap bitmap(game.allocator(), 4, 4, Vyr::PlatformBitmap::kRGBA);
	ReadingStream stream;
	// The x of -1 lies outside the 4 by 4 bitmap, so a renderer that clipped the rectangle would
	// be noticed.
	game.display().GetRenderer()->CaptureFrameBuffer(stream, bitmap, -1, 2, 3, 4);
	EXPECT_EQ(stream.target, &bitmap);
	EXPECT_EQ(stream.rectangle, (std::vector<int>{-1, 2, 3, 4}));
}

} // namespace

// config.lua's content scaling on screens posing as phones and tablets: scale factors,
// screen content sizes, margins, image suffixes and orientation changes.

#include "DisplayFixture.h"

#include "Display/Scene/Vyr_GLRenderingStream.h"

#include <string>

namespace
{

using Vyr::GLRenderingStream;

// Builds config.lua texts, starts a whole game on a posed screen for each, and compares what
// Display and its stream answer with values worked out by hand. Content() wraps the fields,
// DisplayGame loads the result while it is being constructed, and the test then reads the scale,
// margins, matrices or suffixes back. The table-driven tests make a fresh game per case, so no
// case sees another's state. The orientation tests keep one game and change it step by step, so
// the order of their calls matters.
std::string Content(const std::string& fields)
{
	return "application = { content = { " + fields + " } }";
}

TEST(ContentScaling, ScaleModesGiveTheirFactorsScreenSizesAndMargins)
{
	// Expected values follow from the ratios of content to surface. On the 640x1280 phone they are
	// 320/640 = 0.5 and 480/1280 = 0.375. Letterbox takes the larger for both axes, zoomEven the
	// smaller, and zoomStretch keeps each axis's own. The screen's content size is the surface
	// times the scale, and a centred margin is half of what is left over: (640 - 480) / 2 = 80 for
	// letterbox, (240 - 320) / 2 = -40 for zoomEven.
	const struct
	{
		const char* fields;
		int surfaceWidth, surfaceHeight;
		// The mode is 0 when the config gives no size. A missing or unknown scale name falls back
		// to 2, the same as zoomStretch, and names are case-sensitive: 'Letterbox' is unknown.
		int mode;
		// Content units per surface pixel, so a value below 1 means the content is enlarged.
		float sx, sy;
		int screenWidth, screenHeight;
		// Positive when the screen shows space before the content's left or top edge, negative
		// when that edge is cut off.
		float xOrigin, yOrigin;
	} cases[] = {
		// A phone taller than the content.
		{"width = 320, height = 480, scale = 'letterbox'", 640, 1280, 3, 0.5f, 0.5f, 320, 640, 0, 80},
		{"width = 320, height = 480, scale = 'zoomEven'", 640, 1280, 1, 0.375f, 0.375f, 240, 480, -40, 0},
		{"width = 320, height = 480, scale = 'zoomStretch'", 640, 1280, 2, 0.5f, 0.375f, 320, 480, 0, 0},
		{"width = 320, height = 480", 640, 1280, 2, 0.5f, 0.375f, 320, 480, 0, 0},
		{"width = 320, height = 480, scale = 'Letterbox'", 640, 1280, 2, 0.5f, 0.375f, 320, 480, 0, 0},
		// A square tablet, wider than the content.
		{"width = 320, height = 480, scale = 'letterbox'", 1280, 1280, 3, 0.375f, 0.375f, 480, 480, 80, 0},
		{"width = 320, height = 480, scale = 'zoomEven'", 1280, 1280, 1, 0.25f, 0.25f, 320, 320, 0, -80},
		// Adaptive takes the surface's own size as the content size.
		{"width = 320, height = 480, scale = 'adaptive'", 640, 1280, 4, 1, 1, 640, 1280, 0, 0},
		// Alignment moves the margin to one side.
		{"width = 320, height = 480, scale = 'letterbox', yAlign = 'top'", 640, 1280, 3, 0.5f, 0.5f, 320, 640, 0, 0},
		{"width = 320, height = 480, scale = 'letterbox', yAlign = 'bottom'", 640, 1280, 3, 0.5f, 0.5f, 320, 640, 0,
			160},
		{"width = 320, height = 480, scale = 'letterbox', xAlign = 'right'", 1280, 1280, 3, 0.375f, 0.375f, 480,
			480, 160, 0},
		{"width = 320, height = 480, scale = 'letterbox', xAlign = 'left'", 1280, 1280, 3, 0.375f, 0.375f, 480,
			480, 0, 0},
		// No size: nothing is scaled and the content is the screen.
		{"scale = 'letterbox'", 640, 1280, 0, 1, 1, 640, 1280, 0, 0},
	};
	for (const auto& c : cases)
	{
		VyrTest::Screen screen;
		screen.width = c.surfaceWidth;
		screen.height = c.surfaceHeight;
		// The screen must be filled in before this line, because the constructor takes it by value
		// and loads the game at once.
		VyrTest::DisplayGame game(Content(c.fields), screen);
		ASSERT_EQ(0, game.loadResult) << c.fields;
		const Vyr::Display& display = game.display();
		std::string label = std::string(c.fields) + " on " + std::to_string(c.surfaceWidth) + "x" +
			std::to_string(c.surfaceHeight);
		EXPECT_EQ(c.mode, display.GetScaleMode()) << label;
		EXPECT_FLOAT_EQ(c.sx, display.ContentScaleX()) << label;
		EXPECT_FLOAT_EQ(c.sy, display.ContentScaleY()) << label;
		EXPECT_EQ(c.screenWidth, display.ScreenContentWidth()) << label;
		EXPECT_EQ(c.screenHeight, display.ScreenContentHeight()) << label;
		EXPECT_FLOAT_EQ(c.xOrigin, display.ScreenOriginX()) << label;
		EXPECT_FLOAT_EQ(c.yOrigin, display.ScreenOriginY()) << label;
		const Vyr::Rect& bounds = display.GetScreenContentBounds();
		// Bounds are in content coordinates, so the margin appears negated. Letterbox on the
		// square tablet has a margin of 80 and a screen width of 480, which gives -80 to 400
		// around content that is 320 wide.
		EXPECT_FLOAT_EQ(-c.xOrigin, bounds.xMin) << label;
		EXPECT_FLOAT_EQ(float(c.screenWidth) - c.xOrigin, bounds.xMax) << label;
	}
}

// Sizes a script can write but no screen has: the scaled sizes stop at the integer limit
// instead of overflowing it, and a frame still runs.
TEST(ContentScaling, ContentSizesAtTheIntegerLimitScaleWithoutOverflowing)
{
	// The first three reach the largest 32-bit integer, once beside a height of 1 so that the two
	// axes differ as far as they can. The last goes beyond the integer range in both directions,
	// and even its negative height must end as a positive screen size.
	const char* const fields[] = {
		"width = 2147483647, height = 2147483647, scale = 'letterbox'",
		"width = 2147483647, height = 2147483647, scale = 'zoomEven'",
		"width = 2147483647, height = 1, scale = 'zoomStretch'",
		"width = 1e300, height = -1e300, scale = 'letterbox'",
	};
	for (const char* f : fields)
	{
		VyrTest::DisplayGame game(Content(f));
		ASSERT_EQ(0, game.loadResult) << f;
		const Vyr::Display& display = game.display();
		EXPECT_GT(display.ScreenContentWidth(), 0) << f;
		EXPECT_GT(display.ScreenContentHeight(), 0) << f;
		(*game.runtime)();
	}
}

TEST(ContentScaling, ViewProjectionPutsContentOriginAtTheAlignedMargin)
{
	VyrTest::Screen screen;
	screen.width = 640;
	screen.height = 1280;
	VyrTest::DisplayGame game(Content("width = 320, height = 480, scale = 'letterbox'"), screen);
	float view[16];
	float projection[16];
	game.display().GetViewProjectionMatrices(view, projection);
	// Content (0, 0) sits 80 units below the top of a 640-unit-high screen.
	float clipX = projection[12];
	// In a column-major matrix, elements 12 and 13 are the x and y translation, which is where the
	// content origin lands in clip space.
	float clipY = projection[13];
	EXPECT_FLOAT_EQ(-1, clipX);
	// Clip space spans 2 over the 640 units of height, so 80 units down from the top edge at 1
	// gives 0.75.
	EXPECT_FLOAT_EQ(1 - 2 * 80.0f / 640.0f, clipY);
	EXPECT_FLOAT_EQ(-0.5f, view[14]);
}

TEST(ContentScaling, ImageSuffixIsTheLargestScaleTheDensityReaches)
{
	// Density is surface pixels per content unit: 640/320 = 2 passes 1.5 but not 3, 1280/320 = 4
	// passes both, and 400/320 = 1.25 passes neither, which leaves the suffix empty.
	const struct
	{
		int surfaceWidth, surfaceHeight;
		const char* expected;
	} cases[] = {{640, 960, "@2x"}, {1280, 1920, "@4x"}, {320, 480, ""}, {400, 600, ""}};
	for (const auto& c : cases)
	{
		VyrTest::Screen screen;
		screen.width = c.surfaceWidth;
		screen.height = c.surfaceHeight;
		VyrTest::DisplayGame game(
			Content("width = 320, height = 480, imageSuffix = { ['@2x'] = 1.5, ['@4x'] = 3.0, [5] = 9, bad = 'x' }"),
			screen);
		std::string suffix;
		game.display().GetImageSuffix(suffix);
		EXPECT_EQ(c.expected, suffix) << c.surfaceWidth;

		ASSERT_TRUE(game.display().PushImageSuffixTable(game.L()));
		// The entry with key 5 and the one with value 'x' are dropped, which leaves the two real
		// suffixes.
		EXPECT_EQ(2, int(lua_objlen(game.L(), -1))) << "only string keys with number values count";
		lua_rawgeti(game.L(), -1, 1);
		// This reads index 2 of the entry just pushed, not the list's second entry: each entry is
		// itself a table with the suffix at index 2. Three values are then on the stack, the list,
		// the entry and the suffix, hence the pop of 3.
		lua_rawgeti(game.L(), -1, 2);
		EXPECT_STREQ("@2x", lua_tostring(game.L(), -1)) << "sorted by ascending scale";
		lua_pop(game.L(), 3);
	}
	VyrTest::DisplayGame none(Content("imageSuffix = { ['@2x'] = 1.5 }"));
	EXPECT_FALSE(none.display().PushImageSuffixTable(none.L())) << "an absent width reads no suffixes";
}

TEST(ContentScaling, LandscapeLaunchSwapsOnceAndRotationSwapsSizes)
{
	VyrTest::Screen screen;
	screen.width = 640;
	screen.height = 960;
	// Only the launch orientation is landscape; the surface still reports orientation 1 and its
	// upright 640x960.
	screen.launchOrientation = 2;
	VyrTest::DisplayGame game(Content("width = 320, height = 480, scale = 'letterbox', xAlign = 'left'"), screen);
	Vyr::Display& display = game.display();
	EXPECT_EQ(480, display.ContentWidth());
	EXPECT_EQ(320, display.ContentHeight());
	EXPECT_EQ(480, display.ScreenContentWidth());
	EXPECT_EQ(320, display.ScreenContentHeight());
	display.Restart(2);
	EXPECT_EQ(480, display.ContentWidth()) << "reinitializing does not swap again";

	display.OnOrientationChanged(4);
	EXPECT_EQ(480, display.ContentWidth()) << "landscape to landscape only records the code";
	// Going from landscape back to upright exchanges width and height, so the sizes return to
	// those written in the config.
	display.OnOrientationChanged(1);
	EXPECT_EQ(320, display.ContentWidth());
	EXPECT_EQ(480, display.ContentHeight());
	EXPECT_EQ(320, display.ScreenContentWidth());
	EXPECT_EQ(480, display.ScreenContentHeight());
	EXPECT_EQ(1, display.GetStream().GetOrientation());
}

TEST(ContentScaling, ContentToPixelsMirrorsForAnUpsideDownScreen)
{
	// The default screen is 320x480, so one content unit is one pixel and the results can be read
	// directly.
	VyrTest::DisplayGame game(Content("width = 320, height = 480"));
	GLRenderingStream& stream = game.display().GetStream();
	int x = 0, y = 0, w = 10, h = 20;
	stream.ContentToPixels(x, y, w, h);
	EXPECT_EQ(0, x);
	EXPECT_EQ(0, y);
	game.display().OnOrientationChanged(3);
	// The call writes its results into its arguments, so they have to be set again before the
	// second conversion.
	x = 0, y = 0, w = 10, h = 20;
	stream.ContentToPixels(x, y, w, h);
	// Mirroring measures from the opposite corner and takes off the rectangle's own size: 320 - 0
	// - 10 = 310 and 480 - 0 - 20 = 460.
	EXPECT_EQ(310, x);
	EXPECT_EQ(460, y);
	EXPECT_EQ(10, w);
	EXPECT_EQ(20, h);
}

TEST(ContentScaling, WithoutARendererFramesStillCount)
{
	// With a null factory there is no renderer, so the fixture's renderer() and RenderFrame(),
	// which dereference it, cannot be used here.
	VyrTest::DisplayGame game(Content("width = 320, height = 480, scale = 'letterbox'"), VyrTest::Screen(), nullptr);
	EXPECT_EQ(320, game.display().ContentWidth());
	EXPECT_FLOAT_EQ(1, game.display().ContentScaleX());
	EXPECT_EQ(nullptr, game.display().GetRenderer());
	game.display().Render();
	// Exactly 1 also means that loading the game has not counted a frame of its own.
	EXPECT_EQ(1u, game.display().GetRenderCount());
}

} // namespace

// Images that scripts show with display.newImage and display.newImageRect, decoded by the
// Linux loader from files the tests write and drawn by the OpenGL ES back end: each kind of
// PNG and JPEG, image-sheet frames, stretched rectangles, the image-suffix choice under
// content scaling, image paints, the batching of many images of one texture, and the
// Cairo surfaces that plug-ins push as images.

#include "DisplayFixture.h"
#include "PixelFixture.h"
#include "TestImageWriter.h"

#include "Display/Paint/Vyr_TextureFactory.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "linux/Image/Vyr_ImageDecoder.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"
#include "Renderer/Vyr_Renderer.h"
#include "orvane/OrvaneImage.h"

#include <cairo.h>

#include "lauxlib.h"
#include "lua.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

using VyrTest::kBlack;
using VyrTest::kBlue;
using VyrTest::kGreen;
using VyrTest::kRed;
using VyrTest::kYellow;
using VyrTest::Near;
using VyrTest::Sample;

// Pixel width and height of the test surface. Most tests give the game 64 x 64 content units, so
// one unit is one pixel and the sample positions equal the script's coordinates.
constexpr int kSize = 64;

// Samples of one colour, row by row, as the PNG writer takes them.
std::vector<uint8_t> Solid(uint32_t width, uint32_t height, std::vector<uint8_t> sample)
{
	std::vector<uint8_t> samples;
	// The length of the sample decides the bytes per pixel: 8 x 8 pixels give 192 bytes from an
	// RGB sample of 3, and 512 from a 16-bit RGBA sample of 8.
	for (uint32_t i = 0; i < width * height; i++)
	{
		samples.insert(samples.end(), sample.begin(), sample.end());
	}
	return samples;
}

// A test calls Start first, because Path, Run and Check all go through the game it creates. Then
// it writes its files, runs a script that shows them and compares pixels of the rendered surface.
class ImagePixels : public ::testing::Test
{
protected:
	void SetUp() override
	{
		host = VyrTest::CurrentPixelHost<kSize>();
		if (!host)
		{
			return;
		}
	}

	void Start(const std::string& config)
	{
		const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kSize);
		game = std::make_unique<VyrTest::DisplayGame>(config, screen, VyrTest::MakeGLRenderer);
		ASSERT_EQ(0, game->loadResult);
		// Installed once the game has loaded, so it serves the images that later scripts ask for.
		// They go through the real file decoder with default limits.
		game->platform->makeBitmap = [](const char* path, bool isMask) -> Vyr::PlatformBitmap*
		{ return new Vyr::LinuxImageFileBitmap(path, isMask, Vyr::BitmapLimits()); };
	}

	std::string Path(const char* name) const { return game->PathFor(name); }

	// Chunks share one Lua state: globals set by one Run are still there in the next, while its
	// locals are gone. On an error luaL_dostring leaves the message on top of the stack, where the
	// assertion picks it up.
	void Run(const char* script) const
	{
		lua_State* L = game->L();
		ASSERT_EQ(0, luaL_dostring(L, script)) << lua_tostring(L, -1);
	}

	// Renders first, so the pixels compared include what the scripts did since the last frame.
	// Tests with lossy or blended images pass a wider tolerance than the default.
	void Check(const Sample* samples, size_t count, int tolerance = 2) const
	{
		game->display().Render();
		VyrTest::ExpectSamples(*host, kSize, samples, count, tolerance);
	}

	// Borrowed: the fixture never deletes the host, but it owns the game, which therefore ends
	// with the test.
	Vyr::EGLHost* host = nullptr;
	std::unique_ptr<VyrTest::DisplayGame> game;
};

TEST_F(ImagePixels, EachKindOfImageFileShowsItsColours)
{
	Start("application = { content = { width = 64, height = 64 } }");
	using VyrTest::PngOptions;
	// The PNG colour type must match the sample length: 2 is RGB with three bytes a pixel, 0 is
	// grey with one, 3 is a palette index. The default options are used with four bytes, RGBA.
	PngOptions rgb;
	rgb.fColorType = 2;
	ASSERT_TRUE(VyrTest::WritePng(Path("rgb.png"), 8, 8, Solid(8, 8, {255, 0, 0}), rgb));
	// Half-transparent green over the black stage: premultiplied, it shows half as bright.
	ASSERT_TRUE(VyrTest::WritePng(Path("alpha.png"), 8, 8, Solid(8, 8, {0, 255, 0, 128}), PngOptions()));
	PngOptions grey;
	grey.fColorType = 0;
	ASSERT_TRUE(VyrTest::WritePng(Path("grey.png"), 8, 8, Solid(8, 8, {200}), grey));
	PngOptions palette;
	palette.fColorType = 3;
	// The palette has a single entry, opaque blue. The samples are indices, so a pixel of 0
	// selects that entry.
	palette.fPaletteAlpha = {255};
	ASSERT_TRUE(VyrTest::WritePng(Path("palette.png"), 8, 8, Solid(8, 8, {0}), palette, {0, 0, 255}));
	PngOptions deep;
	// The colour type stays at its default, so a pixel is four channels of two bytes, eight bytes
	// in all.
	deep.fBitDepth = 16;
	// 16-bit samples, big-endian: yellow.
	ASSERT_TRUE(VyrTest::WritePng(Path("deep.png"), 8, 8, Solid(8, 8, {255, 255, 255, 255, 0, 0, 255, 255}), deep));
	PngOptions interlaced;
	interlaced.fInterlaced = true;
	std::vector<uint8_t> halves;
	for (int y = 0; y < 8; y++)
	{
		for (int x = 0; x < 8; x++)
		{
			// Left half blue, right half red: interlaced passes put every column back in place.
			const std::vector<uint8_t> sample = x < 4 ? std::vector<uint8_t>{0, 0, 255, 255} : std::vector<uint8_t>{255, 0, 0, 255};
			halves.insert(halves.end(), sample.begin(), sample.end());
		}
	}
	ASSERT_TRUE(VyrTest::WritePng(Path("interlaced.png"), 8, 8, halves, interlaced));
	ASSERT_TRUE(VyrTest::WriteJpeg(Path("photo.jpg"), 8, 8, Solid(8, 8, {0, 0, 255}), 3, 95));

	// The images stand four to a row with centres 16 apart: the fifth is at (8, 24) and the
	// seventh, the JPEG, at (40, 24). Being 8 wide, they leave gaps of 8 pixels between them.
	Run(R"(
		local names = {"rgb.png", "alpha.png", "grey.png", "palette.png", "deep.png", "interlaced.png", "photo.jpg"}
		for i, name in ipairs(names) do
			local image = display.newImage(name, 8 + 16 * ((i - 1) % 4), 8 + 16 * math.floor((i - 1) / 4))
			assert(image, name)
			assert(image.width == 8 and image.height == 8, name .. " is " .. image.width .. " x " .. image.height)
		end
	)");
	// Green 255 at alpha 128 over black gives 128, or 0x80, and grey 200 is 0xC8 in the three
	// channels. The interlaced image spans x 20 to 28 and changes colour at 24, so 21 and 26 fall
	// well inside its halves.
	const Sample samples[] = {
		{8, 8, kRed, "opaque RGB"},
		{24, 8, 0xFF008000, "half-transparent green"},
		{40, 8, 0xFFC8C8C8, "greyscale"},
		{56, 8, kBlue, "palette"},
		{8, 24, kYellow, "16-bit"},
		{21, 24, kBlue, "interlaced, left half"},
		{26, 24, kRed, "interlaced, right half"},
		{40, 24, kBlue, "JPEG"},
		{32, 32, kBlack, "between the images"},
	};
	// The tolerance is wider than the default because JPEG is lossy.
	Check(samples, sizeof(samples) / sizeof(samples[0]), 6);
}

TEST_F(ImagePixels, AnExifTurnedPhotoStandsUpright)
{
	Start("application = { content = { width = 64, height = 64 } }");
	// Stored 16 wide and 8 high, left half red and right half blue; orientation 6 turns it a
	// quarter clockwise, so it shows 8 wide and 16 high with red on top.
	std::vector<uint8_t> samples;
	for (int y = 0; y < 8; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			const std::vector<uint8_t> rgb = x < 8 ? std::vector<uint8_t>{255, 0, 0} : std::vector<uint8_t>{0, 0, 255};
			samples.insert(samples.end(), rgb.begin(), rgb.end());
		}
	}
	// The last argument is the orientation written to the file. The stored pixels stay 16 x 8, so
	// turning them is left to the loader.
	ASSERT_TRUE(VyrTest::WriteJpeg(Path("turned.jpg"), 16, 8, samples, 3, 95, 6));
	Run(R"(
		local photo = display.newImage("turned.jpg", 32, 32)
		assert(photo.width == 8 and photo.height == 16, photo.width .. " x " .. photo.height)
	)");
	// Upright and centred at (32, 32), the photo covers x 28 to 36 and y 24 to 40, with the
	// colours meeting at y 32. Unturned it would cover x 24 to 40, and the points at 26 and 38
	// would not be black.
	const Sample expected[] = {
		{32, 27, kRed, "upper half"},
		{32, 37, kBlue, "lower half"},
		{26, 32, kBlack, "left of the upright photo"},
		{38, 32, kBlack, "right of the upright photo"},
	};
	// A strong red to blue edge inside a small JPEG bleeds into its neighbours, hence the large
	// tolerance.
	Check(expected, sizeof(expected) / sizeof(expected[0]), 12);
}

TEST_F(ImagePixels, SheetFramesRectanglesAndImagePaints)
{
	Start("application = { content = { width = 64, height = 64 } }");
	// Four 8 x 8 frames in a row: red, green, blue, yellow.
	std::vector<uint8_t> strip;
	const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
	for (int y = 0; y < 8; y++)
	{
		for (int x = 0; x < 32; x++)
		{
			// Integer division picks the frame: column 17 gives 17 / 8 = 2, which is blue. The two
			// pointers copy the four bytes of that colour.
			strip.insert(strip.end(), colours[x / 8], colours[x / 8] + 4);
		}
	}
	ASSERT_TRUE(VyrTest::WritePng(Path("strip.png"), 32, 8, strip, VyrTest::PngOptions()));
	Run(R"(
		local sheet = graphics.newImageSheet("strip.png", {width = 8, height = 8, numFrames = 4})
		local third = display.newImage(sheet, 3, 8, 8)
		assert(third.width == 8 and third.height == 8)
		display.newImage(sheet, 99, 24, 8)          -- the last frame
		local stretched = display.newImageRect(sheet, 2, 16, 8)
		stretched.x, stretched.y = 48, 8
		local whole = display.newImageRect("strip.png", 32, 16)
		whole.x, whole.y = 16, 32
		local box = display.newRect(48, 32, 8, 8)
		box.fill = {type = "image", sheet = sheet, frame = 1}
		assert(box.fill.frame == 1)
		box.fill.frame = 4
		assert(box.fill.frame == 4)
		local tile = display.newRect(48, 52, 8, 8)
		tile.fill = {type = "image", filename = "strip.png"}
	)");
	// The stretched frame spans x 40 to 56, so green at both 42 and 54 shows that no neighbouring
	// frame leaks in. The whole strip spans x 0 to 32 with 8 pixels a frame; 14 and 18 lie on
	// either side of the change at 16. The tile squeezes 32 texels into x 44 to 52, leaving 2
	// pixels a frame, so its samples sit in the outermost ones.
	const Sample samples[] = {
		{8, 8, kBlue, "frame 3"},
		{24, 8, kYellow, "frame 99 shows the last"},
		{42, 8, kGreen, "frame 2 stretched, left end"},
		{54, 8, kGreen, "frame 2 stretched, right end"},
		{2, 32, kRed, "whole strip stretched twice as high, first quarter"},
		{14, 32, kGreen, "second quarter"},
		{18, 32, kBlue, "third quarter"},
		{30, 32, kYellow, "last quarter"},
		{48, 32, kYellow, "image paint switched to frame 4"},
		{45, 52, kRed, "image paint of the whole strip, left"},
		{51, 52, kYellow, "image paint of the whole strip, right"},
	};
	Check(samples, sizeof(samples) / sizeof(samples[0]));
}

TEST_F(ImagePixels, TheSuffixedImageFollowsTheContentScale)
{
	// 32 content units on a 64-pixel screen: two pixels a unit pick the "@2x" file.
	Start("application = { content = { width = 32, height = 32, imageSuffix = { [\"@2x\"] = 2 } } }");
	// The two files differ in colour as well as size, so a pixel tells which of them was loaded.
	ASSERT_TRUE(VyrTest::WritePng(Path("mark.png"), 8, 8, Solid(8, 8, {255, 0, 0, 255}), VyrTest::PngOptions()));
	ASSERT_TRUE(VyrTest::WritePng(Path("mark@2x.png"), 16, 16, Solid(16, 16, {0, 255, 0, 255}), VyrTest::PngOptions()));
	Run(R"(
		local sharp = display.newImageRect("mark.png", 8, 8)
		sharp.x, sharp.y = 8, 8
		-- newImage takes the file as named.
		local plain = display.newImage("mark.png", 24, 8)
		assert(plain.width == 8)
	)");
	// Sample positions are in pixels, twice the content units: the image at (8, 8) is sampled at
	// (16, 16) and the one at (24, 8) at (48, 16).
	const Sample samples[] = {
		{16, 16, kGreen, "newImageRect shows mark@2x.png"},
		{48, 16, kRed, "newImage shows mark.png"},
		{16, 40, kBlack, "nothing below"},
	};
	Check(samples, sizeof(samples) / sizeof(samples[0]));
}

TEST_F(ImagePixels, ManyImagesOfOneFileDecodeOnceAndDrawInOneCall)
{
	Start("application = { content = { width = 64, height = 64 } }");
	ASSERT_TRUE(VyrTest::WritePng(Path("dot.png"), 2, 2, Solid(2, 2, {255, 0, 0, 255}), VyrTest::PngOptions()));
	// The counter is not tied to this game, so the test compares the difference and not the total.
	const unsigned decodes = Vyr::ImageDecoder::DecodeCount();
	// The dots are 2 x 2 and fill rows of 32. The first 992 make 31 full rows, and the last 8
	// cover x 0 to 16 of the bottom row.
	Run(R"(
		for i = 0, 999 do
			display.newImage("dot.png", (i % 32) * 2 + 1, math.floor(i / 32) * 2 + 1)
		end
	)");
	EXPECT_EQ(1u, Vyr::ImageDecoder::DecodeCount() - decodes);
	// Must be switched on before the frame whose draw calls are to be counted.
	game->display().GetRenderer()->SetStatisticsEnabled(true);
	game->display().Render();
	EXPECT_EQ(1u, game->display().GetRenderer()->GetFrameStatistics().fDrawCallCount);
	// Pixel (31, 31) belongs to dot 495, and (63, 61) to dot 991, the last of the full rows. Pixel
	// (31, 63) is in the bottom row past its 8 dots, so it stays black.
	EXPECT_EQ(kRed, VyrTest::PixelAt(*host, kSize, 31, 31));
	EXPECT_EQ(kRed, VyrTest::PixelAt(*host, kSize, 63, 61));
	EXPECT_EQ(kBlack, VyrTest::PixelAt(*host, kSize, 31, 63));
}

} // namespace

namespace
{

TEST_F(ImagePixels, CanvasTexturesDrawTheirObjectsAndRedrawTheirCache)
{
	Start("application = { content = { width = 64, height = 64 } }");
	// The canvas has its origin at its centre: a rectangle 8 wide at x -4 covers -8 to 0, the left
	// half. The canvas and the rectangle are globals because the later chunks use them again.
	Run(R"(
		canvas = graphics.newTexture({type = "canvas", width = 16, height = 16})
		assert(canvas.type == "canvas" and canvas.pixelWidth == 16 and canvas.height == 16)
		canvas:setBackground(0, 0, 1)
		left = display.newRect(-4, 0, 8, 16)
		left:setFillColor(1, 0, 0)
		canvas:draw(left)
		canvas:invalidate()
		local shown = display.newImageRect(canvas.filename, canvas.baseDir, 16, 16)
		shown.x, shown.y = 16, 16
	)");
	// The canvas is shown one to one around (16, 16), so it covers 8 to 24 both ways and its
	// centre line is at x 16.
	const Sample first[] = {
		{12, 16, kRed, "the drawn rectangle, left half"},
		{20, 16, kBlue, "the background, right half"},
		{40, 16, kBlack, "outside the image"},
	};
	Check(first, sizeof(first) / sizeof(first[0]));

	// Accumulating: a second object is drawn over what is there, without clearing.
	Run(R"(
		canvas:setBackground(0, 1, 0)
		local right = display.newRect(4, 0, 8, 8)
		right:setFillColor(1, 1, 0)
		canvas:draw(right)
		canvas:invalidate()
		assert(canvas.cache.numChildren == 1)
	)");
	// The second rectangle covers canvas x 0 to 8 and y -4 to 4, on screen x 16 to 24 and y 12 to
	// 20. Point (20, 22) lies below it and still has the blue of the first clear, since a new
	// background colour takes effect only with a clear.
	const Sample accumulated[] = {
		{12, 16, kRed, "the first rectangle stays"},
		{20, 16, kYellow, "the second rectangle"},
		{20, 22, kBlue, "the old background stays"},
	};
	// This render also moves the second rectangle into the cache: the script above counts one
	// child before it, the next script two.
	Check(accumulated, sizeof(accumulated) / sizeof(accumulated[0]));

	// The cache redrawn on a cleared texture: the new background shows where nothing is.
	Run(R"(
		assert(canvas.cache.numChildren == 2)
		left.isVisible = false
		canvas:invalidate("cache")
	)");
	const Sample redrawn[] = {
		{12, 16, kGreen, "the hidden rectangle is gone"},
		{20, 16, kYellow, "the second rectangle again"},
		{20, 22, kGreen, "cleared to the new background"},
	};
	Check(redrawn, sizeof(redrawn) / sizeof(redrawn[0]));
}

TEST_F(ImagePixels, CaptureTexturesCopyTheScreenUpright)
{
	Start("application = { content = { width = 64, height = 64 } }");
	Run(R"(
		local top = display.newRect(16, 12, 16, 8)
		top:setFillColor(1, 0, 0)
		local bottom = display.newRect(16, 20, 16, 8)
		bottom:setFillColor(0, 0, 1)
		capture = graphics.newTexture({type = "capture", width = 16, height = 16})
		assert(capture.type == "capture" and capture.pixelWidth == 16)
		capture:newCaptureEvent(16, 16)
		local copy = display.newImageRect(capture.filename, capture.baseDir, 16, 16)
		copy.x, copy.y = 48, 16
	)");
	game->display().Render();
	// The copy is made as the frame draws the capture rectangle: the next frame shows it.
	game->display().Invalidate();
	// The red and blue rectangles fill the captured square, x and y 8 to 24, and meet at y 16. The
	// copy is centred at (48, 16), so y 11 and 21 hit its two halves; a copy stored upside down
	// would swap their colours.
	const Sample samples[] = {
		{48, 11, kRed, "copied top"},
		{48, 21, kBlue, "copied bottom"},
		{16, 11, kRed, "the original top"},
	};
	Check(samples, sizeof(samples) / sizeof(samples[0]), 4);
}

} // namespace

namespace
{

// A 4 x 4 Cairo surface of four 2 x 2 quadrants: red, green / blue, and a bottom right of
// the given pixel word, written as is.
cairo_surface_t* Quadrants(cairo_format_t format, uint32_t corner)
{
	cairo_surface_t* surface = cairo_image_surface_create(format, 4, 4);
	cairo_t* cr = cairo_create(surface);
	const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	// Index i goes to column i % 2 and row i / 2, so i = 2 lands at the bottom left and the fourth
	// quadrant is left for the raw word.
	for (int i = 0; i < 3; i++)
	{
		cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
		cairo_rectangle(cr, (i % 2) * 2, (i / 2) * 2, 2, 2);
		cairo_fill(cr);
	}
	cairo_destroy(cr);
	// Cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
	// that it does not rely on stale contents.
	cairo_surface_flush(surface);
	unsigned char* data = cairo_image_surface_get_data(surface);
	// Rows are addressed by the stride, which Cairo may make longer than width * 4.
	const int stride = cairo_image_surface_get_stride(surface);
	for (int y = 2; y < 4; y++)
	{
		for (int x = 2; x < 4; x++)
		{
			// Copied as a native-endian 32-bit word, which is how Cairo defines both formats used
			// here. Writing the word directly keeps the unused top byte of RGB24 at the value the
			// test chose.
			std::memcpy(data + y * stride + x * 4, &corner, sizeof(corner));
		}
	}
	cairo_surface_mark_dirty(surface);
	// The caller owns the surface and must destroy it.
	return surface;
}

} // namespace

TEST_F(ImagePixels, APluginsCairoSurfaceShowsItsColours)
{
	Start("application = { content = { width = 64, height = 64 } }");
	lua_State* L = game->L();
	// A premultiplied half-transparent white over a blue backdrop; a surface without alpha
	// whose unused top byte is 0 still shows its gray opaque.
	const struct
	{
		cairo_format_t format;
		uint32_t word;
		// The expected screen word, with blue in bits 16 to 23, where Cairo's own word has red.
		// For ARGB32 the premultiplied 128 is added to the backdrop times 127 / 255: red and green
		// stay 128 (0x80), blue becomes 128 + 127 = 255.
		uint32_t corner;
		const char* name;
	} cases[] = {
		{CAIRO_FORMAT_ARGB32, 0x80808080, 0xFFFF8080, "ARGB32"},
		{CAIRO_FORMAT_RGB24, 0x00808080, 0xFF808080, "RGB24"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Clears the stage from the last child down, so a removal does not shift the indices still
		// to come. The blue rectangle then covers the whole screen as the backdrop.
		Run(R"(
			for i = display.currentStage.numChildren, 1, -1 do display.currentStage[i]:removeSelf() end
			display.newRect(32, 32, 64, 64):setFillColor(0, 0, 1)
		)");
		cairo_surface_t* surface = Quadrants(c.format, c.word);
		// Remembered to prove that the call pushes exactly one value, matching its return value of
		// 1.
		const int top = lua_gettop(L);
		ASSERT_EQ(1, OrvaneLuaPushImage(L, surface));
		// The image owns a copy: the plug-in may free its surface at once.
		cairo_surface_destroy(surface);
		ASSERT_EQ(top + 1, lua_gettop(L));
		ASSERT_TRUE(lua_istable(L, -1));
		// Pops the table, which restores the stack, and gives the script a name for the image.
		lua_setglobal(L, "pushed");
		Run(R"(
			assert(pushed.width == 4 and pushed.height == 4, pushed.width .. " x " .. pushed.height)
			assert(pushed.parent == display.currentStage)
			assert(pushed.x == 0 and pushed.y == 0)
			pushed.x, pushed.y, pushed.xScale, pushed.yScale = 32, 32, 8, 8
		)");
		// Scaled by 8, the 4 x 4 image covers 16 to 48 both ways. A quadrant is 16 pixels wide, so
		// 24 and 40 are the quadrant centres.
		const Sample samples[] = {
			{24, 24, kRed, "top left"},
			{40, 24, kGreen, "top right"},
			{24, 40, kBlue, "bottom left"},
			{40, 40, c.corner, "bottom right"},
			{8, 8, kBlue, "outside"},
		};
		Check(samples, sizeof(samples) / sizeof(samples[0]), 3);
	}
}

TEST_F(ImagePixels, APluginImageThatCannotBeShownPushesNothing)
{
	Start("application = { content = { width = 64, height = 64 } }");
	lua_State* L = game->L();
	cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
	// For a negative width Cairo returns a surface object in an error state, not a null pointer.
	// The assertion below confirms that before the case is used.
	cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 4);
	cairo_surface_t* empty = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
	// Null extents make the recording surface unbounded. It has no pixel buffer to copy from.
	cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
	ASSERT_NE(CAIRO_STATUS_SUCCESS, cairo_surface_status(broken));
	struct Case
	{
		void* image;
		const char* name;
	} cases[] = {
		{nullptr, "null"},
		{mask, "an 8-bit mask format"},
		{broken, "a surface in an error state"},
		{empty, "an empty surface"},
		{recording, "not an image surface"},
	};
	// Taken once for all cases: a refused image must return 0 and also leave the stack as it was.
	const int top = lua_gettop(L);
	for (const Case& c : cases)
	{
		EXPECT_EQ(0, OrvaneLuaPushImage(L, c.image)) << c.name;
		EXPECT_EQ(top, lua_gettop(L)) << c.name;
	}
	// A refusal must not leave a half-made object on the stage either.
	Run("assert(display.currentStage.numChildren == 0)");

	// A state that no running engine owns.
	cairo_surface_t* good = Quadrants(CAIRO_FORMAT_ARGB32, 0xFFFFFFFF);
	lua_State* bare = luaL_newstate();
	EXPECT_EQ(0, OrvaneLuaPushImage(bare, good));
	EXPECT_EQ(0, lua_gettop(bare));
	lua_close(bare);
	EXPECT_EQ(0, OrvaneLuaPushImage(nullptr, good));
	// The test made these five surfaces and releases its own reference to each, including the one
	// in an error state.
	for (cairo_surface_t* surface : {mask, broken, empty, recording, good})
	{
		cairo_surface_destroy(surface);
	}
}

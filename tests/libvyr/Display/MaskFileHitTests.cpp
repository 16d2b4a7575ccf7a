// Touches on an object masked with an image file: the mask's opaque half takes them, its
// clear half does not, and however many touches come, the file is decoded once.
#include "DisplayFixture.h"
#include "TestImageWriter.h"

#include "Display/Scene/Vyr_HitEvent.h"
#include "linux/Image/Vyr_ImageDecoder.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "lauxlib.h"
#include "lua.h"

namespace
{

TEST(MaskFileHits, ManyTouchesOnAFileMaskDecodeItOnce)
{
	VyrTest::DisplayGame game("application = { content = { width = 320, height = 480 } }");
	ASSERT_EQ(0, game.loadResult);
	game.platform->makeBitmap = [](const char* path, bool isMask) -> Vyr::PlatformBitmap*
	{ return new Vyr::LinuxImageFileBitmap(path, isMask, Vyr::BitmapLimits()); };
	// 16 x 16 grey: the left half white (opaque as a mask), the right half black (clear).
	std::vector<uint8_t> grey;
	for (int y = 0; y < 16; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			grey.push_back(x < 8 ? 255 : 0);
		}
	}
	VyrTest::PngOptions options;
	options.fColorType = 0;
	ASSERT_TRUE(VyrTest::WritePng(game.PathFor("half.png"), 16, 16, grey, options));
	lua_State* L = game.L();
	ASSERT_EQ(0, luaL_dostring(L, R"(
		hits = 0
		local rect = display.newRect(100, 100, 40, 40)
		rect:setMask(assert(graphics.newMask("half.png")))
		rect:addEventListener("touch", function() hits = hits + 1 return true end)
	)")) << lua_tostring(L, -1);

	const unsigned before = Vyr::ImageDecoder::DecodeCount();
	constexpr int kTouches = 50;
	for (int i = 0; i < kTouches; i++)
	{
		// Opaque half (left of the centre), then clear half.
		const float x = i % 2 == 0 ? 95.f : 105.f;
		game.runtime->DispatchEvent(Vyr::TouchEvent(Vyr::TouchEvent::kBegan, x, 100, x, 100, -1));
	}
	// At most the first touch decodes (none when the pixels are still held from loading).
	EXPECT_LE(Vyr::ImageDecoder::DecodeCount() - before, 1u);
	lua_getglobal(L, "hits");
	EXPECT_EQ(kTouches / 2, lua_tointeger(L, -1));
	lua_pop(L, 1);
}

} // namespace

// Numbers from scripts beyond the integers the engine keeps them in: mesh indices, sprite frames, an
// emitter's integer fields and shapes wider than any int. Each is taken without undefined
// arithmetic (the sanitizer build stops on any), and the frame after it draws.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <fstream>

namespace
{

TEST(ScriptNumberRange, OutOfRangeNumbersAreTakenAndTheFrameDraws)
{
	const struct
	{
		const char* script;
		const char* logged; // a line the engine must log, or null
	} cases[] = {
		// The smallest 64-bit index and one past 16 bits name no vertex: only the first
		// triangle is drawn, and the script is told.
		{"m = display.newMesh(0, 0, { mode = 'indexed', vertices = { 0, 0, 10, 0, 0, 10 },"
		 " indices = { 1, 2, 3, -9223372036854775808, 65538, 3 } })",
			"uses only the first 3 of 6 indices"},
		{"m = display.newMesh(0, 0, { mode = 'indexed', vertices = { 0, 0, 10, 0, 0, 10 }, indices = { 1, 2, 3 } })"
		 " m.path:update({ indices = { -9223372036854775808, 1e300, 2 } })",
			"uses only the first 0 of 3 indices"},
		{"display.newEmitter({ textureFileName = 'spark.png', maxParticles = 4, particleLifespan = 1,"
		 " absolutePosition = 1e300, emitterType = -1e300, blendFuncSource = 0 / 0, blendFuncDestination = 3e9 })",
			nullptr},
		{"display.newRect(0, 0, 3e9, 10) display.newLine(-3e9, 0, 3e9, 0)", nullptr},
		{"display.newPolygon(0, 0, { -1e12, 0, 1e12, 0, 0, 1e12 })", nullptr},
		// The smallest integer as a loop count and as a frame number has no negation or predecessor.
		{"local s = graphics.newImageSheet('spark.png', { width = 2, height = 2, numFrames = 4 })"
		 " display.newSprite(s, { { name = 'a', start = 1, count = 2, loopCount = -9223372036854775808 },"
		 " { name = 'b', frames = { -9223372036854775808, 2 } } })",
			nullptr},
	};
	for (const auto& c : cases)
	{
		VyrTest::DisplayGame game("application = { content = { width = 320, height = 480 } }");
		ASSERT_EQ(0, game.loadResult);
		game.platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
		{
			auto* bitmap = new Vyr::BufferBitmap(nullptr, 4, 4, Vyr::PlatformBitmap::kRGBA);
			std::memset(bitmap->WriteAccess(), 0xFF, 4 * 4 * 4);
			return bitmap;
		};
		std::ofstream(game.PathFor("spark.png")) << "image";
		lua_State* L = game.L();
		ASSERT_EQ(0, luaL_dostring(L, c.script)) << c.script << ": " << lua_tostring(L, -1);
		(*game.runtime)();
		if (c.logged)
		{
			EXPECT_EQ(1, game.CountLogLines(c.logged)) << c.script;
		}
		EXPECT_EQ(0, game.CountLogLines("ERROR")) << c.script;
	}
}

} // namespace

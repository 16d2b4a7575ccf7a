// Sprites made by scripts and stepped by the sprite player at chosen times: loops,
// bounces, timed and per-frame sequences, time scales, their events and warnings, bad
// sequence tables, and sprites removed or deleted while the player runs.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_SpriteObject.h"
#include "Display/Objects/Vyr_SpritePlayer.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <fstream>
#include <string>

using namespace Vyr;

namespace
{

Display* sDisplay = nullptr;

// collectOrphans(): deletes removed objects now, as an event dispatch by the runtime would.
int CollectOrphans(lua_State* L)
{
	sDisplay->CollectOrphans(L);
	return 0;
}

class SpriteTest : public ::testing::Test
{
protected:
	SpriteTest()
	{
		sDisplay = &game.display();
		lua_register(game.L(), "collectOrphans", CollectOrphans);
		// Every image file is 64 x 16: four 16 x 16 frames of a grid sheet.
		game.platform->makeBitmap = [](const char*, bool) -> PlatformBitmap*
		{
			auto* bitmap = new BufferBitmap(nullptr, 64, 16, PlatformBitmap::kRGBA);
			std::memset(bitmap->WriteAccess(), 0xFF, 64 * 16 * 4);
			return bitmap;
		};
		std::ofstream(game.PathFor("sheet.png")) << "image";
		Run(R"(
			sheet = graphics.newImageSheet("sheet.png", { width = 16, height = 16, numFrames = 4 })
			assert(sheet, "sheet")
			events = {}
			function record(event) events[#events + 1] = event.phase .. event.target.frame end
		)");
	}

	void Run(const char* script)
	{
		lua_State* L = game.L();
		ASSERT_EQ(0, luaL_dostring(L, script)) << lua_tostring(L, -1);
	}

	// The sprite made by the script's returned expression, listened to by record.
	SpriteObject* Make(const char* sequences)
	{
		lua_State* L = game.L();
		std::string script = std::string("sprite = display.newSprite(sheet, ") + sequences +
			") if sprite then sprite:addEventListener('sprite', record) end return sprite";
		EXPECT_EQ(0, luaL_dostring(L, script.c_str())) << lua_tostring(L, -1);
		DisplayObject* object = lua_istable(L, -1) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, -1) : nullptr;
		lua_pop(L, 1);
		return static_cast<SpriteObject*>(object);
	}

	void Step(uint64_t time) { game.display().GetSpritePlayer().Run(game.L(), time); }

	std::string Events()
	{
		lua_State* L = game.L();
		luaL_dostring(L, "local s = table.concat(events, ' ') events = {} return s");
		std::string s = lua_tostring(L, -1);
		lua_pop(L, 1);
		return s;
	}

	VyrTest::DisplayGame game{""};
};

TEST_F(SpriteTest, FrameDrivenSequencesLoopBounceAndEnd)
{
	// Bounce over four frames, forever: 1 2 3 4 3 2 1 2, "bounce" at the far end, "loop" at the start.
	ASSERT_NE(nullptr, Make("{ start = 1, count = 4, loopDirection = 'bounce' }"));
	Run("sprite:play()");
	for (uint64_t t = 1; t <= 9; ++t)
	{
		Step(t);
	}
	EXPECT_EQ("began1 next2 next3 bounce4 next3 next2 loop1 next2 next3", Events());
	Run("sprite:removeSelf() collectOrphans()");

	// Forward, three frames, twice: six steps, the sixth ends it on the last frame.
	SpriteObject* twice = Make("{ frames = { 4, 3, 2 }, loopCount = -2 }");
	ASSERT_NE(nullptr, twice);
	Run("sprite:play()");
	for (uint64_t t = 10; t <= 17; ++t)
	{
		Step(t);
	}
	EXPECT_EQ("began1 next2 next3 loop1 next2 ended3", Events());
	EXPECT_EQ(2, twice->GetFrame());
	EXPECT_FALSE(twice->IsPlaying());
	Run("assert(not sprite.isPlaying and sprite.frame == 3) sprite:play()");
	Step(20);
	EXPECT_EQ("began1", Events()) << "play after the end starts over";
	EXPECT_EQ(0, twice->GetStep());
}

TEST_F(SpriteTest, TimedSequencesFollowTheClockAndTheTimeScale)
{
	SpriteObject* sprite = Make("{ name = 'run', start = 1, count = 4, time = 1000 }");
	ASSERT_NE(nullptr, sprite);
	Step(1000);
	Run("sprite:play()");
	Step(1000);
	EXPECT_EQ(0, sprite->GetStep());
	Step(1600);
	EXPECT_EQ(2, sprite->GetStep()) << "250 ms a frame: step 2 after 600 ms";
	EXPECT_EQ("began1 next3", Events());

	// Twice the speed from now on, from the same step.
	Run("sprite.timeScale = 2");
	Step(1600);
	EXPECT_EQ(2, sprite->GetStep());
	Step(1725);
	EXPECT_EQ(3, sprite->GetStep()) << "125 ms at double speed is one more frame";

	// Pause keeps the step; play resumes where it paused.
	Run("sprite.timeScale = 1 sprite:pause()");
	Step(5000);
	EXPECT_EQ(3, sprite->GetStep());
	Run("sprite:play()");
	Step(5100);
	EXPECT_EQ(3, sprite->GetStep()) << "850 ms played before the pause, 950 now";
	Step(5160);
	EXPECT_EQ(0, sprite->GetStep()) << "the loop wraps to the start";
	EXPECT_NE(std::string::npos, Events().find("loop1"));

	// Per-frame times: 100 ms, then 300 ms for every later frame (the last entry repeats).
	SpriteObject* listed = Make("{ start = 1, count = 3, time = { 100, 300 }, loopCount = 1 }");
	ASSERT_NE(nullptr, listed);
	Run("sprite:play()");
	Step(5160);
	Step(5210);
	EXPECT_EQ(0, listed->GetStep());
	Step(5270);
	EXPECT_EQ(1, listed->GetStep());
	Step(5500);
	EXPECT_EQ(1, listed->GetStep()) << "the second frame lasts 300 ms";
	Step(5570);
	EXPECT_EQ(2, listed->GetStep());
	EXPECT_FALSE(listed->IsPlaying());
}

TEST_F(SpriteTest, ALateFrameChosenEarlyKeepsPlaying)
{
	// 750 ms into the sequence (frame 4) when the clock has run only 100 ms.
	SpriteObject* sprite = Make("{ start = 1, count = 4, time = 1000 }");
	ASSERT_NE(nullptr, sprite);
	Step(100);
	Run("sprite:play()");
	Step(100);
	Run("sprite:setFrame(4)");
	EXPECT_EQ(3, sprite->GetStep());
	Step(250);
	EXPECT_EQ(3, sprite->GetStep());
	Step(360);
	EXPECT_EQ(0, sprite->GetStep()) << "the loop wraps at 1000 ms of play";
	EXPECT_NE(std::string::npos, Events().find("loop1"));
}

TEST_F(SpriteTest, PropertiesWarnAndClamp)
{
	SpriteObject* sprite = Make("{ { name = 'a', start = 1, count = 3 }, { name = 'b', frames = { 4, 1 } } }");
	ASSERT_NE(nullptr, sprite);
	const size_t lines = game.log.size();
	Run(R"(
		assert(sprite.numFrames == 3 and sprite.sequence == "a")
		sprite:setFrame(0)
		assert(sprite.frame == 1)
		sprite:setFrame(8)
		assert(sprite.frame == 3, "clamped to the last frame")
		sprite.frame = 1
		assert(sprite.frame == 3, "frame is read-only")
		sprite.timeScale = 0
		assert(math.abs(sprite.timeScale - 0.05) < 1e-6)
		sprite.timeScale = 0.05
		sprite:setSequence("b")
		assert(sprite.sequence == "b" and sprite.numFrames == 2 and sprite.frame == 1)
		sprite:setSequence("nothing")
		assert(sprite.sequence == "b", "an unknown name keeps the sequence")
		sprite:useFrameForAnchors(5)
		sprite:useFrameForAnchors()
		assert(sprite.width == 16)
		sprite.fill = { 1, 0, 0 }
		assert(sprite.fill ~= nil)
	)");
	const std::string expected[] = {
		"sprite:setFrame() given invalid index (0). Using index of 1 instead",
		"sprite:setFrame() given invalid index (8). Using index of 3 instead",
		"sprite.timeScale must be >= 0.05. Using 0.05",
		"sprite:useFrameForAnchors() given invalid index (5). Using index of 2 instead",
	};
	size_t found = 0;
	for (const std::string& text : expected)
	{
		for (size_t i = lines; i < game.log.size(); ++i)
		{
			found += game.log[i].find(text) != std::string::npos ? 1 : 0;
		}
	}
	EXPECT_EQ(4u, found);
	EXPECT_EQ(lines + 4, game.log.size()) << "timeScale = 0.05 gives no warning";
}

TEST_F(SpriteTest, BadSheetsAndSequenceTablesAreRefused)
{
	const struct
	{
		const char* call;
		const char* logged;
	} cases[] = {
		{"display.newSprite({}, {})", "display.newSprite() requires argument #1 to be an imageSheet"},
		{"display.newSprite(display.newGroup(), 'x', {})", "display.newSprite() requires argument #2 to be an imageSheet"},
		{"display.newSprite(sheet, 5)", "display.newSprite() requires argument #2 to a table containing sequence data"},
		{"display.newSprite(sheet, { name = 'x' })", "display.newSprite() failed. Returning 'nil'"},
		{"display.newSprite(sheet, { frames = {} })", "needs a 'start' frame or a 'frames' array"},
		{"display.newSprite(sheet, { start = 1, count = 2, time = {} })", "has an empty 'time' table"},
	};
	for (const auto& c : cases)
	{
		const size_t lines = game.log.size();
		std::string script = std::string("assert(") + c.call + " == nil)";
		Run(script.c_str());
		bool seen = false;
		for (size_t i = lines; i < game.log.size(); ++i)
		{
			seen = seen || game.log[i].find(c.logged) != std::string::npos;
		}
		EXPECT_TRUE(seen) << c.call;
	}

	// Counts past what a sequence holds are cut, and huge loop counts do not overflow the totals.
	SpriteObject* big = Make("{ start = 1, count = 100000, loopCount = 2147483647, loopDirection = 'bounce' }");
	ASSERT_NE(nullptr, big);
	EXPECT_EQ(32767, big->GetNumFrames());
	EXPECT_EQ(1, game.CountLogLines("it is cut there"));
	Run("sprite:play()");
	Step(1);
	Step(2);
	EXPECT_EQ(1, big->GetStep());
	Run("sprite:setFrame(40000)");
	EXPECT_EQ(32766, big->GetStep());
}

TEST_F(SpriteTest, ASpriteRemovedOrDeletedWhileThePlayerRunsIsNotTouchedAgain)
{
	// The first sprite's listener removes itself and the second, and collects them at once.
	Run(R"(
		first = display.newSprite(sheet, { start = 1, count = 4 })
		second = display.newSprite(sheet, { start = 1, count = 4 })
		third = display.newSprite(sheet, { start = 1, count = 4 })
		thirdEvents = 0
		first:addEventListener("sprite", function(event)
			if event.phase == "next" then
				first:removeSelf()
				second:removeSelf()
				first, second = nil, nil
				collectOrphans()
			end
		end)
		third:addEventListener("sprite", function() thirdEvents = thirdEvents + 1 end)
		first:play() second:play() third:play()
	)");
	SpritePlayer& player = game.display().GetSpritePlayer();
	EXPECT_EQ(3, player.GetSpriteCount());
	// "began" comes first; the second run's "next" deletes the first two sprites in the
	// middle of the run (ASan reports any later touch of them).
	Step(1);
	Step(2);
	EXPECT_EQ(1, player.GetSpriteCount());
	Step(3);
	Run("assert(thirdEvents == 3, 'the third sprite went on: ' .. thirdEvents)");
	Run("third:removeSelf() collectOrphans()");
	EXPECT_EQ(0, player.GetSpriteCount());
}

} // namespace

// Display objects of a game in graphicsCompatibility 1 mode: legacy reference points and
// the positions they correct. Filled rectangles come from a small seam of this test until
// scripts can make shapes.

#include "DisplayFixture.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "ShapeFixture.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

namespace
{

// Gives NewTestRect its display, since a Lua C function receives just the state. It must be set
// before the script runs.
Vyr::Display* sDisplay = nullptr;

// newTestRect(width, height): a rectangle on the stage.
int NewTestRect(lua_State* L)
{
	// Non-numeric arguments raise a Lua error. The null parent puts the rectangle on the stage.
	auto* rect =
		new VyrTest::FilledRect(sDisplay->GetAllocator(), float(luaL_checknumber(L, 1)), float(luaL_checknumber(L, 2)));
	return Vyr::LuaLibDisplay::AssignParentAndPush(L, *sDisplay, rect, nullptr);
}

TEST(LegacyModeLua, ReferencePointsMoveTheAnchorAndCorrectXAndYButNotTheOrigins)
{
	VyrTest::DisplayGame game("application = { content = { width = 320, height = 480, graphicsCompatibility = 1 } }");
	ASSERT_EQ(0, game.loadResult);
	sDisplay = &game.display();
	lua_State* L = game.L();
	lua_register(L, "newTestRect", NewTestRect);
	// The top-left corner of the 40 x 10 rectangle lies 20 left of and 5 above its centre. So with
	// the origin at (100, 200), x reads 80 and y 195, and writing x = 50 moves the origin to 70.
	// The insert resets the origin to 0, which makes x read -20. The loop ends with x = 3 and
	// origin 23, showing that the correction is applied once per write and does not add up. Error
	// level 2 in check reports the line that called it.
	EXPECT_EQ(0, luaL_dostring(L, R"(
		local function check(condition, what) if not condition then error(what, 2) end end
		local rect = newTestRect(40, 10)
		rect.x, rect.y = 100, 200
		rect:setReferencePoint(display.TopLeftReferencePoint)
		check(rect.anchorX == 0 and rect.anchorY == 0, "the top-left point is anchor 0, 0")
		local cases = {
			{ "x", 100 - 20 }, { "y", 200 - 5 }, { "xOrigin", 100 }, { "yOrigin", 200 },
		}
		for _, case in ipairs(cases) do
			check(rect[case[1]] == case[2], case[1] .. " reads " .. tostring(rect[case[1]]))
		end
		rect.x = 50
		check(rect.xOrigin == 70 and rect.x == 50, "writing x sets the corrected origin: " .. rect.xOrigin)
		local holder = display.newGroup()
		holder:insert(rect, true)
		check(rect.xOrigin == 0 and rect.x == -20 and rect.y == -5, "a transform reset on insert keeps x and y corrected: " .. rect.x)
		for i = 1, 3 do
			rect.x = i
		end
		check(rect.xOrigin == 23 and rect.x == 3, "writes in a loop set the corrected origin: " .. rect.xOrigin)
		rect:setReferencePoint(nil)
		check(rect.anchorX == 0.5 and rect.x == rect.xOrigin, "nil resets the reference point")
		local group = display.newGroup()
		group:setReferencePoint(display.CenterReferencePoint)
		check(group.anchorChildren == true, "a group's reference point anchors its children")
		group:setReferencePoint(nil)
		check(group.anchorChildren == false, "and nil lets them go")
	)")) << lua_tostring(L, -1);
	// The game is local to the test, so the pointer must not outlive it.
	sDisplay = nullptr;
}

} // namespace

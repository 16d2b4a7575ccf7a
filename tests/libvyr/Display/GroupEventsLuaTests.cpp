// Listeners that a script adds to groups and their children hear touches and taps through
// the hit delivery, and property tables are told apart by the object look-up of the glue.
// Filled rectangles come from a small seam of this test until scripts can make shapes.

#include "DisplayFixture.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_GroupObjectLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "ShapeFixture.h"
#include "Display/Scene/Vyr_HitEvent.h"
#include "Lua/Vyr_Lua.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

namespace
{

// Scripts run in a real game, events go straight to the runtime, and the tests read back what the
// Lua listeners wrote into the global string "heard". The rectangles come from a plain C function
// that a script calls as newTestRect, and it reaches the game's display through this pointer.
// SetUp therefore sets the pointer before any chunk runs, and TearDown clears it while the game
// still exists. The second test leaves events aside and asks the C++ look-up directly which object
// stands behind a Lua value.
Vyr::Display* sDisplay = nullptr;

// newTestRect(parent, width, height): a rectangle centred on the parent's origin.
int NewTestRect(lua_State* L)
{
	// An argument that yields no object and one that is not a group end up the same: a null parent
	// is handed on.
	Vyr::DisplayObject* parent = Vyr::LuaDisplayObjectProxyVTable::ToDisplayObject(L, 1);
	auto* rect =
		new VyrTest::FilledRect(sDisplay->GetAllocator(), float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)));
	return Vyr::LuaLibDisplay::AssignParentAndPush(L, *sDisplay, rect, parent ? parent->AsGroupObject() : nullptr);
}

class GroupEventsLua : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A fatal failure here makes gtest skip the test body, so no chunk runs against a game
		// that did not load.
		ASSERT_EQ(0, game.loadResult);
		sDisplay = &game.display();
		lua_register(game.L(), "newTestRect", NewTestRect);
	}
	void TearDown() override { sDisplay = nullptr; }

	std::string Run(const char* chunk) { return game.Run(chunk); }

	std::string Global(const char* name)
	{
		lua_getglobal(game.L(), name);
		// lua_tostring gives null for anything but a string or a number, and such a value reads as
		// "nil". The text is copied before the pop, since Lua may free the string once it is off
		// the stack.
		std::string text = lua_tostring(game.L(), -1) ? lua_tostring(game.L(), -1) : "nil";
		lua_pop(game.L(), 1);
		return text;
	}

	VyrTest::DisplayGame game{"application = { content = { width = 320, height = 480 } }"};
};

TEST_F(GroupEventsLua, TouchAndTapReachTheScriptsListenersOfAMovedGroupAndItsChild)
{
	// The variable "heard" has to be global because Global() looks it up by name, while note can
	// stay local to the chunk.
	ASSERT_EQ("", Run(R"(
		heard = ""
		local function note(tag) return function(event) heard = heard .. tag .. ":" .. event.name .. "," end end
		group = display.newGroup()
		group.x, group.y = 100, 200
		group.rotation = 90
		rect = newTestRect(group, 40, 10)
		rect:addEventListener("touch", note("rect"))
		rect:addEventListener("tap", note("rect"))
		group:addEventListener("touch", note("group"))
	)"));
	// The rectangle is turned upright: 10 wide and 40 high around (100, 200).
	game.runtime->DispatchEvent(Vyr::TouchEvent(Vyr::TouchEvent::kBegan, 100, 215, 100, 215, -1));
	// This lies 15 above the centre, inside the upright half height of 20. The group listens to
	// touches only, so the tap adds nothing but "rect:tap,".
	game.runtime->DispatchEvent(Vyr::TapEvent(1, 100, 185));
	// This lies 15 to the right, past the upright half width of 5. An unturned rectangle would
	// reach 20 that way and be hit, so silence here proves that the rotation counts.
	game.runtime->DispatchEvent(Vyr::TouchEvent(Vyr::TouchEvent::kBegan, 115, 200, 115, 200, -1));
	EXPECT_EQ("rect:touch,group:touch,rect:tap,", Global("heard"));

	ASSERT_EQ("", Run(R"(
		heard = ""
		group.isVisible = false
	)"));
	game.runtime->DispatchEvent(Vyr::TouchEvent(Vyr::TouchEvent::kBegan, 100, 215, 100, 215, -1));
	EXPECT_EQ("", Global("heard")) << "a hidden group's children are not hit";
}

TEST_F(GroupEventsLua, TheGlueFindsAnObjectOnlyThroughItsOwnPropertyTable)
{
	ASSERT_EQ("", Run("group = display.newGroup(); stage = display.getCurrentStage()"));
	lua_State* L = game.L();
	lua_getglobal(L, "group");
	// The group is the first child of the stage, because newGroup puts it there without being
	// asked. Each look-up must leave the Lua stack as it was, since the next one again reads index
	// -1.
	EXPECT_EQ(game.stage().ChildAt(0).AsGroupObject(),
		Vyr::Lua::GetDisplayObjectWithVTable(L, -1, &Vyr::LuaGroupObjectProxyVTable::Constant()));
	EXPECT_EQ(nullptr, Vyr::Lua::GetDisplayObjectWithVTable(L, -1, &Vyr::LuaStageObjectProxyVTable::Constant()));
	EXPECT_EQ(nullptr, Vyr::Lua::GetDisplayObjectWithVTable(L, -1, &Vyr::LuaDisplayObjectProxyVTable::Constant()))
		<< "a group's table is not the root table, though it extends it";
	lua_pop(L, 1);
	lua_getglobal(L, "stage");
	EXPECT_EQ(&game.stage(), Vyr::Lua::GetDisplayObjectWithVTable(L, -1, &Vyr::LuaStageObjectProxyVTable::Constant()));
	lua_pop(L, 1);
	// A plain number has no property table at all, and the look-up must answer null rather than
	// raise an error.
	lua_pushinteger(L, 3);
	EXPECT_EQ(nullptr, Vyr::Lua::GetDisplayObjectWithVTable(L, -1, &Vyr::LuaStageObjectProxyVTable::Constant()));
	lua_pop(L, 1);
}

} // namespace

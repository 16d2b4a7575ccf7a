// "enterFrame" and "lateUpdate" go through the runtime: each in its own guard, so the
// objects that "enterFrame" listeners remove are gone before "lateUpdate".

#include "ShapeFixture.h"
#include "DisplayFixture.h"

#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Objects/Vyr_StageObject.h"

namespace
{

// Checks that a display object orphaned during "enterFrame" is gone by "lateUpdate" of the same
// update. Two C functions receive the game as a light userdata upvalue and are called from Lua
// listeners: one puts a rectangle into the orphanage, the other stores the orphanage's child count
// in a global. A single Update runs both, after which the test reads the global.
int OrphanAShape(lua_State* L)
{
	auto* game = static_cast<VyrTest::DisplayGame*>(lua_touserdata(L, lua_upvalueindex(1)));
	game->display().GetOrphanage().Insert(-1, new VyrTest::FilledRect(game->allocator(), 10, 10), false);
	return 0;
}

int CountOrphans(lua_State* L)
{
	auto* game = static_cast<VyrTest::DisplayGame*>(lua_touserdata(L, lua_upvalueindex(1)));
	lua_pushinteger(L, game->display().GetOrphanage().NumChildren());
	lua_setglobal(L, "orphansAtLateUpdate");
	return 0;
}

TEST(FrameEventDispatch, OrphansOfEnterFrameAreCollectedBeforeLateUpdate)
{
	VyrTest::DisplayGame game("application = { content = { width = 320, height = 480 } }");
	ASSERT_EQ(0, game.loadResult);
	lua_State* L = game.L();
	lua_pushlightuserdata(L, &game);
	lua_pushcclosure(L, OrphanAShape, 1);
	lua_setglobal(L, "orphanAShape");
	lua_pushlightuserdata(L, &game);
	lua_pushcclosure(L, CountOrphans, 1);
	lua_setglobal(L, "countOrphans");
	ASSERT_EQ(0, luaL_dostring(L, "Runtime:addEventListener('enterFrame', function() orphanAShape() end)\n"
								  "Runtime:addEventListener('lateUpdate', function() countOrphans() end)"));
	game.display().Update();
	lua_getglobal(L, "orphansAtLateUpdate");
	EXPECT_EQ(0, lua_tointeger(L, -1));
	// lua_tointeger also gives 0 for nil, so without this check a listener that never ran would
	// pass.
	EXPECT_TRUE(lua_isnumber(L, -1));
	lua_pop(L, 1);
	EXPECT_EQ(0, game.platform->depth) << "every dispatch closes its guard";
}

} // namespace

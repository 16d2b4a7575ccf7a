// A group that a script moves, turns and fades draws its children there, turned and
// faded, in frames of the OpenGL ES back end. Filled rectangles come from a small seam
// of this test until scripts can make shapes.

#include "DisplayFixture.h"
#include "PixelFixture.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "ShapeFixture.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"

#include "lauxlib.h"
#include "lua.h"

namespace
{

constexpr int kSize = 64;

Vyr::Display* sDisplay = nullptr;

// newTestRect(parent, width, height): a red rectangle centred on the parent's origin.
int NewTestRect(lua_State* L)
{
	Vyr::DisplayObject* parent = Vyr::LuaDisplayObjectProxyVTable::ToDisplayObject(L, 1);
	auto* rect = new VyrTest::FilledRect(sDisplay->GetAllocator(), float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)));
	rect->SetFillColor(0xFF0000FF);
	return Vyr::LuaLibDisplay::AssignParentAndPush(L, *sDisplay, rect, parent ? parent->AsGroupObject() : nullptr);
}

TEST(GroupPixels, AMovedTurnedFadedGroupDrawsWhereAndHowTheScriptPutIt)
{
	Vyr::EGLHost* host = VyrTest::CurrentPixelHost<kSize>();
	if (!host)
	{
		return;
	}
	const VyrTest::Screen screen = VyrTest::PbufferScreen(*host, kSize);
	VyrTest::DisplayGame game("application = { content = { width = 64, height = 64 } }", screen, VyrTest::MakeGLRenderer);
	ASSERT_EQ(0, game.loadResult);
	sDisplay = &game.display();
	lua_State* L = game.L();
	lua_register(L, "newTestRect", NewTestRect);
	ASSERT_EQ(0, luaL_dostring(L, R"(
		local outer = display.newGroup()
		local group = display.newGroup()
		outer:insert(group)
		newTestRect(group, 48, 8)
		local hidden = display.newGroup()
		outer:insert(hidden)
		newTestRect(hidden, 64, 64).x = 0
		hidden.isVisible = false
		outer.x = 12
		group.x, group.y = 20, 32
		group.rotation = 45
		group.alpha = 0.5
	)")) << lua_tostring(L, -1);
	game.display().Render();

	// Half alpha (127) through the paint: 255 x 127 >> 8, then premultiplied by 126 >> 8.
	const uint32_t kHalfRed = 0xFF00007C;
	using VyrTest::kBlack;
	const VyrTest::Sample samples[] = {
		{32, 32, kHalfRed, "centre of the moved group"},
		{42, 42, kHalfRed, "along the turned rectangle"},
		{22, 22, kHalfRed, "along the turned rectangle, the other way"},
		{46, 32, kBlack, "beside the turned rectangle"},
		{32, 20, kBlack, "above the turned rectangle"},
		{5, 60, kBlack, "where only the hidden group would draw"},
	};
	VyrTest::ExpectSamples(*host, kSize, samples, 2);
	sDisplay = nullptr;
}

} // namespace

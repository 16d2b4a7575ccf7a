// The lives of display objects' Lua tables and of userdata proxies: whichever side goes
// first, the other never uses freed memory, and each proxy is deleted exactly once.

#include "DisplayFixture.h"

#include "Display/Vyr_DisplayObjectExtensions.h"
#include "Display/Vyr_GroupObject.h"
#include "Display/Vyr_StageObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Lua/Vyr_LuaUserdataProxy.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

namespace
{

class ProxyLife : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_EQ(0, game.loadResult); }

	std::string Run(const char* chunk) { return game.Run(chunk); }

	void Collect() { lua_gc(game.L(), LUA_GCCOLLECT, 0); }

	VyrTest::DisplayGame game{""};
};

TEST_F(ProxyLife, AnObjectDeletedByTheEngineLeavesAnInertTableThatLuaCollects)
{
	ASSERT_EQ("", Run(R"(
		held = display.newGroup()
		held.x = 4
		held.tag = "mine"
		methods = { translate = held.translate, removeSelf = held.removeSelf, contentToLocal = held.contentToLocal }
	)"));
	Vyr::StageObject& stage = game.stage();
	ASSERT_EQ(1, stage.NumChildren());
	stage.ReleaseChild(0);
	EXPECT_EQ("", Run(R"(
		assert(held.x == nil, "reads give nil")
		held.x = 3
		assert(rawget(held, "x") == nil, "writes of keys it lacks are dropped")
		assert(held.tag == "mine", "the script's own fields stay")
		assert(held.translate == nil, "methods read nil")
		methods.translate(held, 1, 2)
		assert(methods.removeSelf(held) == nil, "removeSelf of a gone object gives nil")
		local a, b = methods.contentToLocal(held, 7, 8)
		assert(a == 7 and b == 8, "contentToLocal gives its arguments back")
		held = nil
	)"));
	Collect();
	Collect();
}

TEST_F(ProxyLife, LuaLettingGoFirstKeepsTheObjectAndItsTable)
{
	ASSERT_EQ("", Run("local g = display.newGroup(); g.tag = 'kept'"));
	Collect();
	ASSERT_EQ(1, game.stage().NumChildren());
	EXPECT_EQ("", Run("assert(display.getCurrentStage()[1].tag == 'kept')"));
}

TEST_F(ProxyLife, ARemovedObjectLivesUntilTheOrphansAreReleasedThenItsTableIsPlain)
{
	ASSERT_EQ("", Run(R"(
		removed = display.newGroup()
		removed:addEventListener("finalize", function() finalized = (finalized or 0) + 1 end)
		removed:removeSelf()
		collectgarbage("collectlua")
		assert(removed.numChildren == 0, "an orphan still answers")
	)"));
	EXPECT_EQ(1, game.display().GetOrphanage().NumChildren());
	// The scene releases its orphans on its own cadence, every 32 frames.
	for (int frame = 0; frame < 64; ++frame)
	{
		game.runtime->GetDisplay().GetScene().Collect(game.L());
	}
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	EXPECT_EQ("", Run(R"(
		assert(finalized == 1, "finalize ran once")
		assert(getmetatable(removed) == nil and rawget(removed, "_proxy") == nil, "the table is detached")
		removed = nil
	)"));
	Collect();
	Collect();
}

TEST_F(ProxyLife, AnObjectPutBackFromTheOrphanageIsHeldAgain)
{
	ASSERT_EQ("", Run(R"(
		local g = display.newGroup()
		local child = display.newGroup()
		g:insert(child)
		child.tag = "back"
		child:removeSelf()
		collectgarbage("collectlua")
		g:insert(child)
		child = nil
	)"));
	Collect();
	for (int frame = 0; frame < 64; ++frame)
	{
		game.runtime->GetDisplay().GetScene().Collect(game.L());
	}
	EXPECT_EQ("", Run("assert(display.getCurrentStage()[1][1].tag == 'back')"));
}

TEST_F(ProxyLife, ThePhysicsRecordIsTheProxysExtensionWhileItExists)
{
	ASSERT_EQ("", Run("early = display.newGroup(); late = display.newGroup()"));
	Vyr::DisplayObject& early = game.stage().ChildAt(0);
	ASSERT_TRUE(early.InitExtensions());
	EXPECT_EQ(early.GetExtensions(), early.GetProxy()->GetExtensionTable());
	EXPECT_EQ("", Run("early.x = 3; assert(early.x == 3, 'own keys still answer')"));
	early.ReleaseExtensions();
	EXPECT_EQ(nullptr, early.GetProxy()->GetExtensionTable());

	Vyr::DisplayObject& late = game.stage().ChildAt(1);
	ASSERT_TRUE(late.InitExtensions());
	ASSERT_EQ("", Run("late:removeSelf()"));
	EXPECT_EQ(nullptr, late.GetExtensions()) << "a removal lets the body go";
	EXPECT_EQ(nullptr, late.GetProxy()->GetExtensionTable());
}

class CountingAdapter : public Vyr::MLuaUserdataAdapter
{
public:
	int ValueForKey(const Vyr::LuaUserdataProxy& proxy, lua_State* L, const char* key) const override
	{
		if (!proxy.GetObject() || std::string(key) != "value")
		{
			return 0;
		}
		lua_pushinteger(L, 42);
		return 1;
	}
	bool SetValueForKey(Vyr::LuaUserdataProxy&, lua_State*, const char* key, int) const override
	{
		writes += std::string(key) == "value" ? 1 : 0;
		return true;
	}
	void WillFinalize(Vyr::LuaUserdataProxy&) const override { ++finalized; }
	const Vyr::PerfectHash* PropertyNames() const override { return nullptr; }

	mutable int finalized = 0;
	mutable int writes = 0;
};

TEST_F(ProxyLife, AUserdataProxyDetachedAndInvalidatedIsDeletedOnceWhenCollected)
{
	lua_State* L = game.L();
	int object = 0;
	CountingAdapter adapter;
	Vyr::LuaUserdataProxy* proxy = Vyr::LuaUserdataProxy::New(L, &object);
	proxy->SetAdapter(&adapter);
	proxy->Push(L);
	lua_setglobal(L, "paint");
	ASSERT_EQ("", Run("assert(paint.value == 42); paint.value = 1; paint.other = 2"));
	EXPECT_EQ(1, adapter.writes);

	proxy->Detach();
	EXPECT_EQ(1, adapter.finalized);
	ASSERT_EQ("", Run("assert(paint.value == nil, 'detached reads give nil'); paint.value = 5"));
	proxy->Invalidate(L);
	proxy->Invalidate(L);
	EXPECT_EQ(1, adapter.finalized);
	ASSERT_EQ("", Run("paint = nil"));
	Collect();
	Collect();
	EXPECT_EQ(1, adapter.finalized);
}

TEST_F(ProxyLife, AScriptCallingTheCollectorOfAQueuedProxyFreesNothing)
{
	lua_State* L = game.L();
	int object = 0;
	CountingAdapter adapter;
	Vyr::LuaUserdataProxy* proxy = Vyr::LuaUserdataProxy::New(L, &object);
	proxy->SetAdapter(&adapter);
	proxy->Push(L);
	lua_setglobal(L, "texture");
	// The object died: the proxy waits in a release list for its reference to be dropped.
	proxy->Detach();
	ASSERT_EQ("", Run("getmetatable(texture).__gc(texture); getmetatable(texture).__gc(texture)"));
	proxy->Invalidate(L);
	ASSERT_EQ("", Run("assert(texture.value == nil); texture = nil"));
	Collect();
	Collect();
	EXPECT_EQ(1, adapter.finalized);
}

TEST_F(ProxyLife, AUserdataProxyCollectedWhileLiveTellsItsObjectOnce)
{
	lua_State* L = game.L();
	int object = 0;
	CountingAdapter adapter;
	Vyr::LuaUserdataProxy* proxy = Vyr::LuaUserdataProxy::New(L, &object);
	proxy->SetAdapter(&adapter);
	proxy->Invalidate(L);
	EXPECT_EQ(1, adapter.finalized);
	Collect();
	Collect();
	EXPECT_EQ(1, adapter.finalized);
}

} // namespace

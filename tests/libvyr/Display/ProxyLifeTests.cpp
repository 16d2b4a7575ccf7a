// The lives of display objects' Lua tables and of userdata proxies: whichever side goes
// first, the other never uses freed memory, and each proxy is deleted exactly once.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Lua/Vyr_LuaUserdataProxy.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

namespace
{

// Scripts build display objects, then C++ deletes them through ReleaseChild, or lets a removed one
// wait in the orphanage until the scene's Collect releases it; further scripts probe what is left
// of the table. Userdata proxies follow two paths: those made by New hold a reference until
// Invalidate drops it, while those made by PushCollected, as for effects, end with Lua's own
// collector. CountingAdapter counts the finalize calls on both paths. Some tests end in
// collections with no assertion after them, because a use of freed memory would show up in the
// sanitizers instead.
class ProxyLife : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_EQ(0, game.loadResult); }

	std::string Run(const char* chunk) { return game.Run(chunk); }

	// Tests that wait for a proxy's memory call this twice: in the first pass Lua runs a
	// userdata's __gc, and its memory goes in a later one.
	void Collect() { lua_gc(game.L(), LUA_GCCOLLECT, 0); }

	// Frames of the scene's collection: orphans and queued proxies go every 32nd.
	void RunCadence(int frames = 64)
	{
		// Any 32 frames in a row include one release, wherever the scene's counter stands; 64
		// include two.
		for (int frame = 0; frame < frames; ++frame)
		{
			game.runtime->GetDisplay().GetScene().Collect(game.L());
		}
	}

	VyrTest::DisplayGame game{""};
};

TEST_F(ProxyLife, AnObjectDeletedByTheEngineLeavesAnInertTableThatLuaCollects)
{
	// The methods are saved while the object lives, because its table gives nil for them once it's
	// gone.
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
	// The chunk's local is gone, so the object's own hold on the table is what keeps the tag.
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
	// removeSelf took the group off the stage but didn't delete it; the orphanage keeps it until
	// the loop below.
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

// A script that replaces "_proxy" leaves the object its proxy, held with its userdata while the
// object lives; the proxy then goes with the object, by either way out (checked by the sanitizers).
TEST_F(ProxyLife, AReplacedProxyFieldLeavesTheObjectWhoseProxyStillGoesWithIt)
{
	// The two rectangles leave by different ways: released waits in the orphanage, deleted stays
	// on the stage for ReleaseChild. Each has lost its _proxy field, so the collections in between
	// would free a proxy that nothing else held.
	ASSERT_EQ("", Run(R"(
		deleted = display.newRect(0, 0, 4, 4)
		released = display.newRect(0, 0, 4, 4)
		released:removeSelf()
		deleted._proxy = {}
		released._proxy = nil
		collectgarbage("collect")
		collectgarbage("collect")
		assert(deleted.removeSelf == nil, "the table is no longer the object's")
	)"));
	ASSERT_EQ(1, game.stage().NumChildren());
	ASSERT_NE(nullptr, game.stage().ChildAt(0).GetProxy()) << "the object keeps its proxy";
	game.stage().ReleaseChild(0);
	RunCadence();
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	EXPECT_EQ("", Run("deleted = nil; released = nil; collectgarbage('collect')"));
	Collect();
}

// The proxy lives in its userdata: a script calling its collector or taking its metatable away
// frees nothing the object still reaches, up to the state's close (checked by the sanitizers).
TEST_F(ProxyLife, AProxyUserdataCollectedByHandOrStrippedOfItsMetatableLeavesTheObjectSound)
{
	// Three cases at once: a live object whose __gc is called by hand, a live one whose proxy
	// loses its metatable, and an orphan whose proxy gets a foreign one.
	ASSERT_EQ("", Run(R"(
		called = display.newRect(0, 0, 4, 4)
		stripped = display.newRect(0, 0, 4, 4)
		removed = display.newRect(0, 0, 4, 4)
		removed:removeSelf()
		debug.getmetatable(called._proxy).__gc(called._proxy)
		called.x = 7
		assert(called.x == 7, "a script's call of the collector changes nothing")
		debug.setmetatable(stripped._proxy, nil)
		debug.setmetatable(removed._proxy, {})
		assert(stripped.x == nil and removed.x == nil, "a proxy without its metatable is no proxy")
		stripped.x = 9
		collectgarbage("collect")
		collectgarbage("collect")
	)"));
	// The removed rectangle is in the orphanage, so called is child 0 and stripped child 1; both
	// stay until the state closes.
	ASSERT_EQ(2, game.stage().NumChildren());
	EXPECT_NE(nullptr, game.stage().ChildAt(1).GetProxy()) << "the stripped object keeps its proxy";
	RunCadence();
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	EXPECT_EQ("", Run("removed = nil; collectgarbage('collect')"));
	Collect();
}

TEST_F(ProxyLife, AnObjectPutBackFromTheOrphanageIsHeldAgain)
{
	// The child goes through the orphanage and back into its group; with the script's reference
	// dropped, its tag survives just if the object holds its table again.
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
	// The proxy refers to the same record as the object, so releasing the record must clear both,
	// or the proxy would point at a freed one.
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

// Answers for one key, value, and counts its writes and the finalize calls; the counters are
// mutable because the adapter's methods are const.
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
		// Other keys are accepted too, but not counted: paint.other = 2 leaves writes at 1.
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

	// Detach tells the adapter and clears the object; the two Invalidate calls and the collection
	// after it must not tell it again.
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
	// Invalidate still uses the proxy afterwards, so neither of these calls may free it.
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
	// With no Detach before it, Invalidate itself tells the adapter, and the collection that
	// follows adds no second call.
	proxy->Invalidate(L);
	EXPECT_EQ(1, adapter.finalized);
	Collect();
	Collect();
	EXPECT_EQ(1, adapter.finalized);
}

TEST_F(ProxyLife, TheSceneTakesNoCollectedProxyIntoItsReleaseList)
{
	lua_State* L = game.L();
	int object = 0;
	CountingAdapter adapter;
	// A null second argument makes a new proxy that is left on the stack; passing an existing one
	// back pushes that same userdata while Lua still holds it.
	Vyr::LuaUserdataProxy* proxy = Vyr::LuaUserdataProxy::PushCollected(L, nullptr, &object, adapter);
	EXPECT_TRUE(proxy->IsCollected());
	EXPECT_FALSE(proxy->HasRef());
	lua_setglobal(L, "effect");
	ASSERT_EQ("", Run("assert(effect.value == 42)"));
	EXPECT_EQ(proxy, Vyr::LuaUserdataProxy::PushCollected(L, proxy, &object, adapter)) << "held by Lua: the same proxy";
	lua_pop(L, 1);
	game.runtime->GetDisplay().GetScene().QueueReleaseProxy(proxy);
	// Lua deletes the record before the scene's next release, which must not see it.
	ASSERT_EQ("", Run("effect = nil"));
	Collect();
	EXPECT_EQ(1, adapter.finalized);
	// Runs past a release: had the proxy been queued, it would be reached here after Lua deleted
	// it.
	RunCadence();
	EXPECT_EQ(1, adapter.finalized);
}

// Effect proxies are userdata proxies that Lua's collector ends: an effect reaches no
// scene, so none is anchored; either side may go first.
TEST_F(ProxyLife, AnEffectProxyKeptAfterItsObjectIsRemovedGoesInertThenLuaCollectsIt)
{
	// The weak table shows whether the proxies were collected without keeping them alive. The
	// script holds four: a fill effect, one of its nodes, a stroke effect, and an effect given to
	// the rectangle after its removal.
	ASSERT_EQ("", Run(R"(
		weak = setmetatable({}, { __mode = "v" })
		local rect = display.newRect(0, 0, 10, 10)
		rect.fill.effect = "filter.bloom"
		kept = rect.fill.effect
		bright = kept.bright
		rect.strokeWidth = 2
		rect:setStrokeColor(1, 0, 0)
		rect.stroke.effect = "filter.brightness"
		stroke = rect.stroke.effect
		stroke.intensity = 0.5
		assert(stroke.intensity == 0.5 and math.abs(bright.white - 0.8431372549) < 1e-6)
		weak.kept, weak.bright, weak.stroke = kept, bright, stroke
		rect:removeSelf()
		assert(stroke.intensity == 0.5, "an orphan's effect still answers")
		rect.fill.effect = "filter.invert"
		orphanEffect = rect.fill.effect
		weak.orphanEffect = orphanEffect
	)"));
	// The scene releases the orphan here, and its effects with it, while the script still holds
	// their proxies.
	RunCadence();
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	EXPECT_EQ("", Run(R"(
		assert(stroke.intensity == nil, "a gone effect reads nil")
		stroke.intensity = 1
		assert(stroke.intensity == nil, "and ignores writes")
		assert(kept.bright == nil and bright.white == nil, "node proxies go with their effect")
		bright.white = 3
		assert(orphanEffect.anything == nil)
		kept, bright, stroke, orphanEffect = nil, nil, nil, nil
	)"));
	Collect();
	Collect();
	EXPECT_EQ("", Run("assert(next(weak) == nil, 'the released proxies were collected')"));
}

TEST_F(ProxyLife, AnEffectProxyCollectedWhileItsObjectLivesIsMadeAgainWithTheSameValues)
{
	// The values live in the effect and not in its proxy, so they outlast proxies that no script
	// holds.
	ASSERT_EQ("", Run(R"(
		weak = setmetatable({}, { __mode = "v" })
		live = display.newRect(0, 0, 10, 10)
		live.fill.effect = "filter.bloom"
		live.fill.effect.bright.white = 0.5
		weak.nodes = live.fill.effect
		weak.bright = live.fill.effect.bright
		live.stroke = { 1, 0, 0 }
		live.strokeWidth = 2
		live.stroke.effect = "filter.brightness"
		live.stroke.effect.intensity = 0.25
		weak.stroke = live.stroke.effect
		assert(rawequal(weak.stroke, live.stroke.effect), "while a script holds it, every read gives the same proxy")
	)"));
	Collect();
	Collect();
	RunCadence();
	EXPECT_EQ("", Run(R"(
		assert(next(weak) == nil, "no script held them: Lua collected them")
		assert(live.stroke.effect.intensity == 0.25, "a new proxy reads the values the effect kept")
		assert(live.fill.effect.bright.white == 0.5)
		live.stroke.effect.intensity = 0.75
		weak.again = live.stroke.effect
	)"));
	Collect();
	EXPECT_EQ("", Run(R"(
		assert(live.stroke.effect.intensity == 0.75, "writes through the new proxy reach the effect")
		-- A script running the collector itself frees the record once; the box it leaves reads nil.
		local early = live.stroke.effect
		getmetatable(early).__gc(early)
		getmetatable(early).__gc(early)
		assert(early.intensity == nil)
		early.intensity = 1
		assert(live.stroke.effect.intensity == 0.75, "the effect makes a new proxy")
		live:removeSelf()
		live = nil
	)"));
	// The rectangle goes after its proxies were freed by hand and by Lua, so its effects must no
	// longer point at them.
	RunCadence();
	Collect();
}

TEST_F(ProxyLife, AnEffectReadBetweenTheCollectorsPhasesLeavesTheOldProxyNothingToReach)
{
	// Lua clears a weak cache before it runs the finalizers: a read in between finds no
	// cached userdata while the effect still points at the record waiting for its "__gc".
	ASSERT_EQ("", Run("collectgarbage('stop')"));
	// round % 10 gives 0 to 9 steps, each four times in 40 rounds, so the reads fall at different
	// points of a collection cycle. The 20 intensities, 0.01 to 0.20, show whether an effect got
	// another's proxy.
	for (int round = 1; round <= 40; ++round)
	{
		ASSERT_EQ("", Run(("local steps = " + std::to_string(round % 10) + R"(
			local rects = {}
			for i = 1, 20 do
				local rect = display.newRect(i, i, 4, 4)
				rect.fill.effect = "filter.brightness"
				rect.fill.effect.intensity = i / 100
				rects[i] = rect
			end
			for step = 1, steps do
				collectgarbage("step", 1)
			end
			for i = 1, #rects do
				assert(math.abs(rects[i].fill.effect.intensity - i / 100) < 1e-6)
				rects[i]:removeSelf()
			end
		)")
							  .c_str()));
		// The effects go now, while some of their old proxies may still wait for "__gc".
		RunCadence(32);
	}
	// The stop applies to the state and not to one chunk, so it lasts until this call.
	ASSERT_EQ("", Run("collectgarbage('restart')"));
	Collect();
	Collect();
}

TEST_F(ProxyLife, AReassignedEffectGivesANewProxyAndTheOldOneGoesInert)
{
	// Naming the same filter again still makes a new effect: intensity drops from 0.5 to 0, and
	// later from 0.75 to 0 after a nil in between.
	ASSERT_EQ("", Run(R"(
		local rect = display.newRect(0, 0, 10, 10)
		rect.fill.effect = "filter.brightness"
		old = rect.fill.effect
		old.intensity = 0.5
		rect.fill.effect = "filter.brightness"
		assert(old.intensity == nil, "the replaced effect's proxy is detached at once")
		old.intensity = 2
		assert(not rawequal(old, rect.fill.effect))
		assert(rect.fill.effect.intensity == 0, "the new effect starts from its defaults")
		rect.fill.effect.intensity = 0.75
		rect.fill.effect = nil
		assert(rect.fill.effect == nil and old.intensity == nil)
		rect.fill.effect = "filter.brightness"
		assert(rect.fill.effect.intensity == 0)
	)"));
	RunCadence();
	Collect();
	EXPECT_EQ("", Run("assert(old.intensity == nil); old = nil"));
	Collect();
}

} // namespace

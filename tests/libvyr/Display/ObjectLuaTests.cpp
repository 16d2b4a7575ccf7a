// A display object's dealings with its Lua side: listeners added through its proxy table,
// userdata proxies released through the scene, and focus lost before a released orphan's
// finalize listener runs.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_GroupObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "ShapeFixture.h"

namespace
{

using Vyr::DisplayObject;
using Vyr::ShapeObject;

class ObjectLuaTest : public ::testing::Test
{
protected:
	// The initialisers rely on game being declared before L, since the state is taken from the
	// finished game.
	ObjectLuaTest() :
		game("application = { content = { width = 320, height = 480 } }"),
		L(game.L())
	{
		// The fixture keeps only a plain pointer and never deletes the rectangle, which lives in
		// the stage's tree from the insert on.
		rect = new VyrTest::FilledRect(game.allocator(), 10, 10);
		game.stage().Insert(-1, rect, false);
	}

	void Run(const char* code)
	{
		// Values returned by the chunk stay on the stack, and the tests use this to push a
		// listener with "return ...". A failed assertion leaves only this helper, not the test
		// that called it.
		ASSERT_EQ(0, luaL_dostring(L, code)) << lua_tostring(L, -1);
	}

	// The proxy table's addEventListener records its calls in the global "calls".
	void RecordAddEventListener()
	{
		// The proxy has to exist before GetProxy is used below to reach its table.
		rect->InitProxy(L);
		Run("calls = {}\n"
			"function recordCall(self, name, listener) calls[#calls + 1] = {self = self, name = name, listener = "
			"listener} end");
		rect->GetProxy()->PushTable(L);
		lua_getglobal(L, "recordCall");
		// The function lies on top with the proxy table under it at -2. Setting the field pops the
		// function and the pop after it removes the table, so the stack ends as it began.
		lua_setfield(L, -2, "addEventListener");
		lua_pop(L, 1);
	}

	int CallCount()
	{
		lua_getglobal(L, "calls");
		int count = int(lua_objlen(L, -1));
		lua_pop(L, 1);
		return count;
	}

	VyrTest::DisplayGame game;
	lua_State* L;
	ShapeObject* rect;
};

TEST_F(ObjectLuaTest, AddEventListenerCallsTheProxyTableForFunctionsAndListenerTablesOnly)
{
	RecordAddEventListener();
	const struct
	{
		const char* value;
		bool added;
	} cases[] = {
		{"return function() end", true},
		{"return {touch = function() end}", true},
		{"return {tap = function() end}", false},
		{"return {touch = 'not a function'}", false},
		{"return 5", false},
		{"return 'touch'", false},
		{"return nil", false},
		{"return true", false},
	};
	for (const auto& c : cases)
	{
		// A fresh table for each case makes the expected count 1 or 0 instead of a running total.
		Run("calls = {}");
		Run(c.value);
		int top = lua_gettop(L);
		// The index is relative to the top, so it has to keep meaning the listener even if the
		// method pushes values of its own. The next line checks that the stack is balanced for
		// refused listeners too.
		EXPECT_EQ(c.added, rect->AddEventListener(L, "touch", -1)) << c.value;
		EXPECT_EQ(top, lua_gettop(L)) << c.value;
		ASSERT_EQ(c.added ? 1 : 0, CallCount()) << c.value;
		if (c.added)
		{
			Run("call = calls[1]");
			// The recorded call sits at top + 1, with its self and the proxy table above it for
			// the comparison. Popping two leaves the call record for the name and listener fields.
			lua_getglobal(L, "call");
			lua_getfield(L, -1, "self");
			rect->GetProxy()->PushTable(L);
			EXPECT_TRUE(lua_rawequal(L, -1, -2)) << "called as a method of the proxy table: " << c.value;
			lua_pop(L, 2);
			lua_getfield(L, -1, "name");
			EXPECT_STREQ("touch", lua_tostring(L, -1));
			lua_pop(L, 1);
			lua_getfield(L, -1, "listener");
			// The listener is compared with the absolute index top, where the original value still
			// lies, so a copy or wrapper would not pass.
			EXPECT_TRUE(lua_rawequal(L, -1, top)) << c.value;
			lua_pop(L, 2);
		}
		// Cutting back to top - 1 also removes the listener, so the next case starts with the
		// stack the loop began with.
		lua_settop(L, top - 1);
	}
}

TEST_F(ObjectLuaTest, AddEventListenerReportsErrorsInsteadOfRaisingThem)
{
	rect->InitProxy(L);
	const struct
	{
		const char* addEventListener;
		const char* listener;
		const char* message;
	} cases[] = {
		{"function() error('listener list is full') end", "function() end", "listener list is full"},
		{"false", "function() end", "attempt to call"},
		{"function() end", "setmetatable({}, {__index = function() error('no such field') end})", "no such field"},
	};
	for (const auto& c : cases)
	{
		rect->GetProxy()->PushTable(L);
		Run((std::string("return ") + c.addEventListener).c_str());
		lua_setfield(L, -2, "addEventListener");
		lua_pop(L, 1);
		Run((std::string("return ") + c.listener).c_str());
		int top = lua_gettop(L);
		// Cleared for each case so that exactly one line with the message can be expected.
		game.log.clear();
		EXPECT_FALSE(rect->AddEventListener(L, "touch", top)) << c.message;
		EXPECT_EQ(top, lua_gettop(L)) << c.message;
		EXPECT_EQ(1, game.CountLogLines(c.message)) << c.message;
		lua_settop(L, top - 1);
	}

	VyrTest::FilledRect withoutProxy(game.allocator(), 1, 1);
	lua_pushcfunction(L, [](lua_State*)
		{ return 0; });
	// InitProxy was never called for this object, so there is no table to call. The result is
	// false and the listener stays on the stack.
	EXPECT_FALSE(withoutProxy.AddEventListener(L, "touch", -1));
	EXPECT_EQ(1, lua_gettop(L));
	lua_pop(L, 1);
}

TEST_F(ObjectLuaTest, QueuedProxiesAreInvalidatedAtTheNextThirtySecondCollection)
{
	int object = 0;
	Vyr::LuaUserdataProxy* queued = Vyr::LuaUserdataProxy::New(L, &object);
	Vyr::LuaUserdataProxy* unqueued = Vyr::LuaUserdataProxy::New(L, &object);
	// Kept on the stack, so that Lua does not collect them once they are released.
	queued->Push(L);
	unqueued->Push(L);
	int top = lua_gettop(L);
	game.RenderFrame();
	// If the counter already stands just before a multiple of 32, one more frame carries it past
	// that collection. Otherwise the loop below would not run at all and would show nothing about
	// proxies being held. For example, 31 becomes 32 and the wait then lasts until 63.
	if (game.display().GetScene().GetFrameCounter() % 32 == 31)
	{
		game.RenderFrame();
	}
	rect->QueueReleaseProxy(queued);
	rect->QueueReleaseProxy(nullptr);
	VyrTest::FilledRect detached(game.allocator(), 1, 1);
	// The rectangle was never inserted anywhere, so it has no stage through which to reach a
	// scene's queue.
	detached.QueueReleaseProxy(unqueued);

	int frames = 0;
	// Stops one frame short of the collection: starting from 1 it draws 30 frames up to 31, and
	// the single frame after the loop reaches 32.
	while (game.display().GetScene().GetFrameCounter() % 32 != 31)
	{
		game.RenderFrame();
		++frames;
		ASSERT_EQ(&object, queued->GetObject()) << "still held after " << frames << " frames";
	}
	queued->Push(L);
	EXPECT_TRUE(lua_isuserdata(L, -1));
	lua_pop(L, 1);

	game.RenderFrame();
	EXPECT_EQ(nullptr, queued->GetObject()) << "released by the collection that reaches a multiple of 32";
	queued->Push(L);
	EXPECT_TRUE(lua_isnil(L, -1)) << "Lua may collect it now";
	lua_pop(L, 1);
	EXPECT_EQ(&object, unqueued->GetObject()) << "an object under no stage queues nothing";
	// Nothing else will release this proxy, so it is invalidated by hand before the local object
	// it points to goes away.
	unqueued->Invalidate(L);
	EXPECT_EQ(top, lua_gettop(L));
	lua_pop(L, 2);
}

// The finalize listener records whether its object still held focus on the current stage.
int RecordFocus(lua_State* L)
{
	auto* stage = static_cast<Vyr::StageObject*>(lua_touserdata(L, lua_upvalueindex(1)));
	auto* object = static_cast<DisplayObject*>(lua_touserdata(L, lua_upvalueindex(2)));
	const void* id = lua_touserdata(L, lua_upvalueindex(3));
	// Three places are asked: the stage's general focus, its focus for the given touch, and the
	// object's own focus id. One leftover in any of them makes the result true.
	lua_pushboolean(L, stage->GetFocus() == object || stage->GetFocus(id) == object || object->GetFocusId() != nullptr);
	lua_setglobal(L, "heldFocus");
	return 0;
}

TEST_F(ObjectLuaTest, ReleasedOrphansLoseFocusOnEveryStageBeforeTheirFinalizeListener)
{
	auto* orphan = new VyrTest::FilledRect(game.allocator(), 10, 10);
	game.display().GetOrphanage().Insert(-1, orphan, false);
	// Only the address matters, as the touch's identity. A static keeps it valid and unique for
	// the whole test.
	static const int kTouch = 0;
	game.stage().SetFocus(orphan);
	// Focus is taken both ways, without a touch and for one touch, since the collection has to
	// clear both.
	game.stage().SetFocus(orphan, &kTouch);
	ASSERT_EQ(orphan, game.stage().GetFocus(&kTouch));

	orphan->InitProxy(L);
	orphan->SetHasListener(DisplayObject::kFinalizeListener, true);
	orphan->GetProxy()->PushTable(L);
	lua_pushlightuserdata(L, &game.stage());
	lua_pushlightuserdata(L, orphan);
	lua_pushlightuserdata(L, const_cast<int*>(&kTouch));
	// The closure pops the three pointers as upvalues 1 to 3, in the order in which RecordFocus
	// reads them. It takes the place of dispatchEvent, so it is called directly when the finalize
	// event is sent.
	lua_pushcclosure(L, RecordFocus, 3);
	lua_setfield(L, -2, "dispatchEvent");
	lua_pop(L, 1);

	game.display().CollectOrphans(L);
	EXPECT_EQ(0, game.display().GetOrphanage().NumChildren());
	lua_getglobal(L, "heldFocus");
	// If the listener had not run, the global would be nil, which also converts to false. The type
	// is therefore checked before the value.
	ASSERT_TRUE(lua_isboolean(L, -1)) << "the finalize listener ran";
	EXPECT_FALSE(lua_toboolean(L, -1));
	lua_pop(L, 1);
	EXPECT_EQ(nullptr, game.stage().GetFocus());
	EXPECT_EQ(nullptr, game.stage().GetFocus(&kTouch));
}

} // namespace

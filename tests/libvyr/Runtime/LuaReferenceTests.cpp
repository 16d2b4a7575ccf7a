// Listener references kept by native objects across calls.

#include "GameFixture.h"

#include "Events/Vyr_Event.h"
#include "Lua/Vyr_LuaReference.h"

using VyrTest::Game;

namespace
{

// The smallest event that can be dispatched. Its name is both the event's "name" field and the key
// under which a table listener must hold its method.
class PingEvent : public Vyr::MEvent
{
public:
	const char* Name() const override { return "ping"; }
};

} // namespace

TEST(LuaResource, FunctionGetsTheEventAndTableGetsItselfAndTheEvent)
{
	Game game({});
	ASSERT_EQ(0, game.Load());
	lua_State* L = game.L();
	ASSERT_EQ(0, luaL_dostring(L, R"(
		return function(e) heard = "function:" .. e.name end,
			{ tag = "table", ping = function(self, e) heard = self.tag .. ":" .. e.name end },
			{ tag = "methodless" }
	)"));
	const Vyr::LuaStateHandle& handle = game.runtime->GetLuaContext()->GetWeakStateHandle();
	// Each resource takes its listener from a stack index and keeps its own reference, so the
	// listeners survive the clearing of the stack below.
	Vyr::LuaResource function(handle, 1);
	Vyr::LuaResource table(handle, 2);
	Vyr::LuaResource methodless(handle, 3);
	Vyr::LuaResource none(handle, -2);
	lua_settop(L, 0);

	EXPECT_EQ(0, function.DispatchEvent(PingEvent()));
	EXPECT_EQ("function:ping", game.Global("heard"));
	EXPECT_EQ(0, table.DispatchEvent(PingEvent()));
	EXPECT_EQ("table:ping", game.Global("heard"));
	// DispatchEvent returns the status of the protected call. A table without a "ping" method
	// fails with LUA_ERRRUN, is logged once and does not disturb later dispatches.
	EXPECT_EQ(LUA_ERRRUN, methodless.DispatchEvent(PingEvent()));
	EXPECT_EQ(1, game.CountLogLines("ERROR: Runtime error"));
	EXPECT_EQ(0, none.DispatchEvent(PingEvent()));
	EXPECT_EQ(0, lua_gettop(L));
	EXPECT_EQ(0, game.platform->depth);
}

TEST(LuaResource, OutlivingTheStateIsSilent)
{
	Game game({});
	ASSERT_EQ(0, game.Load());
	lua_State* L = game.L();
	ASSERT_EQ(0, luaL_dostring(L, "return function() end"));
	// Held by a pointer so that it can outlive the runtime and be destroyed at a chosen point.
	auto resource = std::make_unique<Vyr::LuaResource>(game.runtime->GetLuaContext()->GetWeakStateHandle(), -1);
	lua_settop(L, 0);
	EXPECT_EQ(L, resource->GetLuaState());
	game.runtime.reset();
	EXPECT_EQ(nullptr, resource->GetLuaState());
	// With the state gone there is nothing to call, and that counts as success, not as an error.
	EXPECT_EQ(0, resource->DispatchEvent(PingEvent()));
	// The destructor has a reference to give back but must not touch the closed state.
	resource.reset();
}

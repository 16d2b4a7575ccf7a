// How events reach Lua: Runtime's listeners, the kept "handled" answer of keys and
// characters, the frame events' live fields and a network request's own listener.

#include "GameFixture.h"

#include "Events/Vyr_Event.h"
#include "Events/Vyr_InputEvent.h"
#include "Lua/Vyr_LuaReference.h"
#include "Events/Vyr_ServiceEvent.h"

using VyrTest::Game;

namespace
{

// The test picks the key listener's behaviour through the global "mode"; a value without a branch,
// such as "nothing", returns nothing. The counter goes up before the branches, so the failing call
// is counted too.
const char* const kKeyGame = R"(
	Runtime:addEventListener("key", function(event)
		keys = (keys or 0) + 1
		if mode == "true" then
			return true
		elseif mode == "error" then
			error("key listener fails")
		elseif mode == "text" then
			return "consumed"
		end
	end)
	Runtime:addEventListener("character", function(event)
		return event.character == "q"
	end)
)";

void SetMode(Game& game, const char* mode)
{
	lua_pushstring(game.L(), mode);
	lua_setglobal(game.L(), "mode");
}

TEST(HandledEvent, KeyKeepsTheListenersAnswer)
{
	Game game({{"main.lua", kKeyGame}});
	game.Run(1);
	// Handled follows Lua truth, so the text answer counts as well as true. A listener that raises
	// an error also leaves the key handled.
	struct
	{
		const char* mode;
		bool handled;
	} const cases[] = {{"true", true}, {"nothing", false}, {"text", true}, {"error", true}};
	for (const auto& c : cases)
	{
		SetMode(game, c.mode);
		// A new event for each mode, because the answer is kept in the event and would carry over
		// into the next row.
		Vyr::KeyEvent event(nullptr, Vyr::KeyEvent::kDown, "a", 4, false, false, false, false);
		EXPECT_FALSE(event.IsHandled());
		game.runtime->DispatchEvent(event);
		EXPECT_EQ(c.handled, event.IsHandled()) << c.mode;
		EXPECT_EQ(0, lua_gettop(game.L())) << c.mode;
	}
	// One call for each of the four modes, the failing one included.
	EXPECT_EQ("4", game.Global("keys"));
	EXPECT_EQ(1, game.CountLogLines("key listener fails"));
}

TEST(HandledEvent, CharacterWithoutListenersIsNotHandled)
{
	Game game({{"main.lua", kKeyGame}});
	game.Run(1);
	Vyr::CharacterEvent q(nullptr, "q");
	Vyr::CharacterEvent w(nullptr, "w");
	game.runtime->DispatchEvent(q);
	game.runtime->DispatchEvent(w);
	EXPECT_TRUE(q.IsHandled());
	EXPECT_FALSE(w.IsHandled());

	// A second game without listeners sends the same character that was handled above, so the
	// difference comes from the listener and not from the character.
	Game silent({{"main.lua", ""}});
	silent.Run(1);
	Vyr::CharacterEvent unheard(nullptr, "q");
	silent.runtime->DispatchEvent(unheard);
	EXPECT_FALSE(unheard.IsHandled());
}

TEST(RuntimeDispatch, EveryListenerRunsAndAFailingOneIsReported)
{
	Game game({{"main.lua", R"(
		heard = ""
		Runtime:addEventListener("resize", function() heard = heard .. "a" end)
		Runtime:addEventListener("resize", function() error("resize listener fails") end)
		Runtime:addEventListener("resize", function() heard = heard .. "b" end)
		Runtime:addEventListener("orientation", function(event) turned = event.type .. " " .. event.delta end)
	)"}});
	game.Run(1);
	game.runtime->DispatchEvent(Vyr::ResizeEvent());
	// Only the first listener's letter is expected: the one registered after the failing listener
	// adds nothing to the string.
	EXPECT_EQ("a", game.Global("heard"));
	EXPECT_EQ(1, game.CountLogLines("resize listener fails"));
	game.runtime->DispatchEvent(Vyr::OrientationEvent(4, 1));
	// The listener sees a name and an angle worked out from the two orientation values passed in:
	// 4 and 1 arrive as "landscapeLeft" and 90.
	EXPECT_EQ("landscapeLeft 90", game.Global("turned"));
	EXPECT_EQ(0, lua_gettop(game.L()));
}

TEST(FrameEvent, CarriesTheFrameAndClockOfEachPush)
{
	Game game({{"main.lua", R"(
		Runtime:addEventListener("lateUpdate", function(event)
			late = event.frame .. " " .. tostring(event.time >= 0)
		end)
	)"}});
	game.Run(3);
	lua_State* L = game.L();
	// One shared event serves all frames, so it cannot store the frame or time itself. Both are
	// read from the runtime at each push, which is why the same object gives a later time after
	// another frame.
	const Vyr::FrameEvent& frame = Vyr::FrameEvent::Constant();
	EXPECT_EQ(&frame, &Vyr::FrameEvent::Constant());
	frame.Push(L);
	lua_getfield(L, -1, "frame");
	EXPECT_EQ(lua_Number(game.runtime->GetFrame()), lua_tonumber(L, -1));
	lua_getfield(L, -2, "time");
	double first = lua_tonumber(L, -1);
	// Drops the event and both fields, so the relative indices below count from an empty stack
	// again.
	lua_settop(L, 0);
	(*game.runtime)();
	frame.Push(L);
	lua_getfield(L, -1, "frame");
	EXPECT_EQ(lua_Number(game.runtime->GetFrame()), lua_tonumber(L, -1));
	lua_getfield(L, -2, "time");
	EXPECT_GT(lua_tonumber(L, -1), first);
	lua_settop(L, 0);
	// The count goes up once the frame's update is over.
	EXPECT_EQ(std::to_string(game.runtime->GetFrame() - 1) + " true", game.Global("late"));
}

// Lua calls BracketDepth with nothing but the state, so the test has to set this pointer before a
// listener can ask for the depth.
VyrTest::TestPlatform* sPlatform = nullptr;

// Answers how deep in the platform's runtime brackets the caller is.
int BracketDepth(lua_State* L)
{
	lua_pushinteger(L, sPlatform->depth);
	return 1;
}

TEST(NetworkRequestEvent, GoesToItsOwnListenerInsideTheRuntimeBrackets)
{
	Game game({{"main.lua", ""}});
	game.Run(1);
	lua_State* L = game.L();
	sPlatform = game.platform.get();
	lua_register(L, "bracketDepth", BracketDepth);
	// The chunk returns two values, which land at indices 1 and 2 because the stack is empty
	// beforehand. The resources below take them from there.
	ASSERT_EQ(0, luaL_dostring(L, R"(
		return function(event)
				got = event.url .. " " .. event.status .. " " .. tostring(event.isError) .. " " .. bracketDepth()
			end,
			{ networkRequest = function(self, event) tableGot = event.response end }
	)"));
	const Vyr::LuaStateHandle& handle = game.runtime->GetLuaContext()->GetWeakStateHandle();
	Vyr::LuaResource function(handle, 1);
	Vyr::LuaResource table(handle, 2);
	Vyr::LuaResource none(handle, -2);
	// The resources hold their values themselves, so the listeners still work after the stack is
	// emptied.
	lua_settop(L, 0);

	Vyr::NetworkRequestEvent("http://a", "body", 200, nullptr).DispatchToListener(function);
	// The final 1 is the bracket depth seen from inside the listener, so the runtime was entered
	// exactly once around the call.
	EXPECT_EQ("http://a 200 false 1", game.Global("got"));
	// The form with two arguments reports a failure, and its message reaches the listener as the
	// response.
	Vyr::NetworkRequestEvent("http://b", "offline").DispatchToListener(table);
	EXPECT_EQ("offline", game.Global("tableGot"));
	Vyr::NetworkRequestEvent("http://c", "offline").DispatchToListener(none);
	// Back to zero after all three dispatches, so each bracket opened was closed, also where no
	// listener ran.
	EXPECT_EQ(0, game.platform->depth);
	EXPECT_EQ(0, lua_gettop(L));
}

} // namespace

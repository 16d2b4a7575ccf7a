// What a script error logs, offers to "unhandledError", shows and ends.

#include "GameFixture.h"

#include "Lua/Vyr_Lua.h"

using VyrTest::Game;

namespace
{

const char kFailingFrame[] = R"(
	local function fail() local t = nil; return t.field end
	Runtime:addEventListener("enterFrame", function() fail() end)
)";

} // namespace

TEST(LuaError, RuntimeErrorInAListenerIsLoggedOnceWithTracebackAndOffered)
{
	Game game({{"main.lua", std::string(kFailingFrame) + R"(
		Runtime:addEventListener("unhandledError", function(e) offered = e.errorMessage; trace = e.stackTrace end)
	)"}});
	// One frame is enough: it runs main and then sends the enterFrame event that fails.
	game.Run(1);
	ASSERT_EQ(1, game.CountLogLines("ERROR: Runtime error\n"));
	EXPECT_EQ(1, game.CountLogLines("attempt to index local 't' (a nil value)\nstack traceback:"));
	EXPECT_NE(std::string::npos, game.Global("offered").find("main.lua:2: attempt to index local 't'"));
	// Zero means that the trace begins with this text, not merely that it contains it.
	EXPECT_EQ(0u, game.Global("trace").find("\nstack traceback:"));
	ASSERT_EQ(1u, game.platform->alerts.size()) << "an error with a line number is shown";
	EXPECT_EQ(0u, game.platform->alerts[0].find("Runtime error: "));
	EXPECT_FALSE(game.runtime->IsReportingError());
}

TEST(LuaError, AlertRuleFollowsShowRuntimeErrorsAndHandlers)
{
	// Alerts are shown by default. The setting or a listener can suppress them, but the listener
	// must return true itself; 1 is truthy in Lua and still does not count.
	const struct
	{
		const char* config;
		const char* extra;
		size_t alerts;
	} cases[] = {
		{"", "", 1},
		{"application = { showRuntimeErrors = false }", "", 0},
		{"application = { showRuntimeErrors = true }", "", 1},
		{"", "Runtime:addEventListener('unhandledError', function() return true end)", 0},
		{"", "Runtime:addEventListener('unhandledError', function() return 1 end)", 1},
	};
	for (const auto& c : cases)
	{
		Game game({{"config.lua", c.config}, {"main.lua", std::string(kFailingFrame) + c.extra}});
		game.Run(1);
		EXPECT_EQ(c.alerts, game.platform->alerts.size()) << c.config << " / " << c.extra;
		EXPECT_EQ(1, game.CountLogLines("ERROR: Runtime error")) << "the log line is never suppressed";
	}
}

TEST(LuaError, SyntaxErrorInMainIsShownUnlessDisabled)
{
	for (bool disabled : {false, true})
	{
		Game game(
			{{"main.lua", "local = 1"}, {"config.lua", disabled ? "application = { showRuntimeErrors = false }" : ""}});
		game.Run(1);
		EXPECT_EQ(1, game.CountLogLines("ERROR: Syntax error\n"));
		EXPECT_EQ(disabled ? 0u : 1u, game.platform->alerts.size());
		// The load is reported as finished even though main never compiled.
		EXPECT_EQ(1, game.delegate.didLoadMain);
	}
}

TEST(LuaError, ErrorValuesThatAreNotStringsAreReportedByTheirText)
{
	Game game({{"main.lua", R"lua(
		local own = setmetatable({}, { __tostring = function() return "its own text" end })
		local frame = 0
		Runtime:addEventListener("enterFrame", function()
			frame = frame + 1
			if frame == 1 then error({ code = 1 }) elseif frame == 2 then error(own) elseif frame == 3 then error() end
		end)
		Runtime:addEventListener("unhandledError", function(e) offered = (offered or "") .. e.errorMessage .. ";" end)
	)lua"}});
	// Three frames fail with a table, a table with __tostring, and nil; the fourth is clean. The
	// listener keeps being called after each failure.
	game.Run(4);
	EXPECT_EQ(1, game.CountLogLines("(error object is a table value)"));
	EXPECT_EQ(1, game.CountLogLines("its own text"));
	EXPECT_EQ(1, game.CountLogLines("(error object is a nil value)"));
	EXPECT_EQ(3, game.CountLogLines("ERROR: Runtime error"));
	// The joined text shows that each error was offered exactly once and in order.
	EXPECT_EQ("(error object is a table value);its own text;(error object is a nil value);", game.Global("offered"));
}

TEST(LuaError, ErrorInsideTheUnhandledErrorListenerIsNotReportedByItself)
{
	Game game({{"main.lua", std::string(kFailingFrame) + "Runtime:addEventListener('unhandledError', function() error('handler fails') end)"}});
	game.Run(1);
	EXPECT_EQ(1, game.CountLogLines("Preventing recursive custom error handler call!"));
	// The one alert belongs to the original error; the handler's own failure adds none.
	EXPECT_EQ(1u, game.platform->alerts.size());
	EXPECT_FALSE(game.runtime->IsReportingError());
}

TEST(LuaError, ChunkNamesAndMessagesAreNeverFormats)
{
	// Both the chunk name and the message hold printf directives. If either were used as a format,
	// %s and %n would act on arguments that do not exist.
	Game game({{"main.lua", R"lua(
		local f = loadstring("error('%s%n%s%n boom')", "%s%n%s%n")
		Runtime:addEventListener("enterFrame", f)
		print("%s%n%d%%")
	)lua"}});
	game.Run(1);
	EXPECT_EQ(1, game.CountLogLines("[string \"%s%n%s%n\"]:1: %s%n%s%n boom"));
	EXPECT_EQ(1, game.CountLogLines("%s%n%d%%"));
}

TEST(LuaError, DoCallReportsEveryStatusButRuntimeErrors)
{
	Game game({});
	ASSERT_EQ(0, game.Load());
	lua_State* L = game.L();
	// Drops what loading has logged, so the counts below cover only the calls made here.
	game.log.clear();

	luaL_loadstring(L, "error(nil)");
	// A nil error value is left on the stack for the caller to pop, while the string error below
	// is consumed, leaving the stack empty.
	EXPECT_EQ(LUA_ERRRUN, Vyr::Lua::DoCall(L, 0, 0));
	EXPECT_TRUE(lua_isnil(L, -1)) << "a nil error value stays";
	lua_pop(L, 1);

	luaL_loadstring(L, "error('plain')");
	EXPECT_EQ(LUA_ERRRUN, Vyr::Lua::DoCall(L, 0, 0));
	EXPECT_EQ(0, lua_gettop(L));
	EXPECT_EQ(1, game.CountLogLines("ERROR: Runtime error\n[string \"error('plain')\"]:1: plain"));

	EXPECT_EQ(LUA_ERRFILE, Vyr::Lua::DoFile(L, "/nonexistent/file.lua", 0, true));
	EXPECT_EQ(1, game.CountLogLines("ERROR: Generic error\ncannot open /nonexistent/file.lua"));
	EXPECT_EQ(0, lua_gettop(L));
}

TEST(LuaErrorDeathTest, ExitOnErrorEndsTheProcessAsAFailure)
{
	// This style runs the test binary anew for the child process instead of continuing from a
	// fork, which matters when threads may be running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Only the exit code is checked; the empty pattern matches whatever is written to stderr.
	EXPECT_EXIT(
		{
			Game game(
				{{"config.lua", "application = { content = { exitOnError = true } }"}, {"main.lua", "error('fatal')"}});
			Vyr_LogSetSink(nullptr, nullptr);
			game.Run(1);
		},
		testing::ExitedWithCode(1), "");
}

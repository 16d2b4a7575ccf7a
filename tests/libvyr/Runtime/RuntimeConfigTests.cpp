// config.lua and the launch parameters as the runtime reads them.

#include "GameFixture.h"

#include "Core/Vyr_Log.h"
#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "Physics/Vyr_PhysicsWorld.h"

#include <cstdlib>

using VyrTest::Game;

TEST(RuntimeConfig, OnlyAnFpsOfSixtySelectsSixtyFramesPerSecond)
{
	// The values are pasted into config.lua as Lua source, so '60' in quotes is a Lua string
	// there, and it still counts as 60. Other numbers are not rounded to the nearest rate: 59 and
	// 120 both give 30.
	const struct
	{
		const char* fps;
		int expected;
	} cases[] = {
		{"60", 60},
		{"59", 30},
		{"30.0", 30},
		{"'60'", 60},
		{"nil", 30},
		{"'fast'", 30},
		{"120", 30},
	};
	for (const auto& c : cases)
	{
		Game game({{"config.lua", std::string("application = { content = { fps = ") + c.fps + " } }"}});
		ASSERT_EQ(0, game.Load());
		EXPECT_EQ(c.expected, game.runtime->GetFPS()) << "fps = " << c.fps;
	}
}

TEST(RuntimeConfig, BeginRunLoopTakesIntervalAndPhysicsStepFromTheFrameRate)
{
	for (int fps : {30, 60})
	{
		Game game({{"config.lua", "application = { content = { fps = " + std::to_string(fps) + " } }"}});
		ASSERT_EQ(0, game.Load());
		game.runtime->BeginRunLoop();
		// The timer takes whole milliseconds, so the division cuts off: 33 for 30 frames per
		// second and 16 for 60. The physics step below keeps the exact fraction.
		EXPECT_EQ(uint32_t(1000 / fps), game.platform->timer->interval);
		EXPECT_FLOAT_EQ(1.0f / float(fps), game.runtime->GetPhysicsWorld().GetFrameInterval());
		EXPECT_EQ(1, game.platform->timer->starts);
		game.runtime->BeginRunLoop();
		EXPECT_EQ(1, game.platform->timer->starts) << "a second call must not start the timer again";
	}
}

TEST(RuntimeConfig, LaunchSizeReplacesTheConfiguredSizeOnlyWhenBothArePositive)
{
	const struct
	{
		// A launch size is taken or dropped as a pair. With 320 and -1 the valid width is not
		// combined with the configured height; the result is 640 by 960.
		int width, height, expectedWidth, expectedHeight;
	} cases[] = {
		{320, 480, 320, 480},
		{320, -1, 640, 960},
		{-1, 480, 640, 960},
		{0, 0, 640, 960},
	};
	for (const auto& c : cases)
	{
		Game game({{"config.lua", "application = { content = { width = 640, height = 960 } }"}});
		ASSERT_EQ(0, game.Load(c.width, c.height));
		EXPECT_EQ(c.expectedWidth, game.runtime->GetDisplay().ContentWidth()) << c.width << "x" << c.height;
		EXPECT_EQ(c.expectedHeight, game.runtime->GetDisplay().ContentHeight()) << c.width << "x" << c.height;
	}
	// Without a config.lua the launch size is used by itself.
	Game noConfig({});
	ASSERT_EQ(0, noConfig.Load(320, 480));
	EXPECT_EQ(320, noConfig.runtime->GetDisplay().ContentWidth());
}

TEST(RuntimeConfig, ApplicationKeysSetTheRuntimeProperties)
{
	using R = Vyr::Runtime;
	// showSet records that showRuntimeErrors was given at all, which tells an explicit false from
	// an absent key. Any truthy value turns it on, as the 1 does, and a content value that is no
	// table is skipped without affecting the other keys.
	const struct
	{
		const char* config;
		bool showSet, show, exitOnError, multisample;
	} cases[] = {
		{"application = { showRuntimeErrors = true, content = { exitOnError = true, multisample = true } }", true, true,
			true, true},
		{"application = { showRuntimeErrors = false }", true, false, false, false},
		{"application = { content = { exitOnError = false } }", false, false, false, false},
		{"application = 'not a table'", false, false, false, false},
		{"application = { content = 5, showRuntimeErrors = 1 }", true, true, false, false},
		{"error('config fails')", false, false, false, false},
		{"this is not Lua", false, false, false, false},
	};
	for (const auto& c : cases)
	{
		Game game({{"config.lua", c.config}});
		// A config.lua that fails to parse or to run does not stop the load; the properties keep
		// their defaults.
		ASSERT_EQ(0, game.Load()) << c.config;
		EXPECT_EQ(c.showSet, game.runtime->IsProperty(R::kShowRuntimeErrorsSetProperty)) << c.config;
		EXPECT_EQ(c.show, game.runtime->IsProperty(R::kShowRuntimeErrorsProperty)) << c.config;
		EXPECT_EQ(c.exitOnError, game.runtime->IsProperty(R::kExitOnErrorProperty)) << c.config;
		EXPECT_EQ(c.multisample, game.runtime->GetDisplay().IsMultisample()) << c.config;
		EXPECT_EQ(0, lua_gettop(game.L())) << c.config;
		// The global is removed after it has been read, so the application's own code does not see
		// it.
		EXPECT_EQ("nil", game.Global("application")) << c.config;
	}
}

TEST(RuntimeConfig, MaxSourcesIsReadAndHandedToTheAudioLayer)
{
	const struct
	{
		const char* config;
		int expected;
	} cases[] = {
		{"application = { content = { maxSources = 16 } }", 16},
		{"application = { content = { maxSources = '8' } }", 8},
		{"application = { content = { maxSources = 'many' } }", 0},
		{"application = { content = {} }", 0},
		{"application = {}", 0},
	};
	for (const auto& c : cases)
	{
		// The audio layer's value is static and carries over between cases. Starting at -1 shows
		// that the load really handed over a value, also where the expected one is 0.
		Vyr::PlatformOpenALPlayer::SetMaxSources(-1);
		Game game({{"config.lua", c.config}});
		ASSERT_EQ(0, game.Load()) << c.config;
		// A numeric string is converted, as '8' is to 8; text that is no number gives 0, the same
		// as an absent key.
		EXPECT_EQ(c.expected, game.runtime->GetMaxSources()) << c.config;
		EXPECT_EQ(c.expected, Vyr::PlatformOpenALPlayer::GetMaxSources()) << c.config;
		EXPECT_EQ(0, lua_gettop(game.L())) << c.config;
	}
}

TEST(RuntimeLoading, DeclinedLoadInitialisesTheDisplayButNeverRunsMain)
{
	Game game(
		{{"main.lua", "ran = 'yes'"}, {"config.lua", "application = { content = { width = 100, height = 200 } }"}});
	// The delegate turns main.lua down. The load then returns its own code, distinct from a
	// failure, after config.lua has been applied.
	game.delegate.shouldLoadMain = false;
	EXPECT_EQ(Vyr::Runtime::kLoadDeclined, game.Load());
	EXPECT_EQ(100, game.runtime->GetDisplay().ContentWidth());
	EXPECT_FALSE(game.runtime->IsProperty(Vyr::Runtime::kSystemEventsProperty));
	// Beginning the run loop after a declined load must not make up for the skipped main.lua.
	game.runtime->BeginRunLoop();
	EXPECT_EQ("nil", game.Global("ran"));
	EXPECT_EQ(0, game.delegate.willLoadMain);
}

TEST(RuntimeLoading, WithoutDelegateLoadingFails)
{
	Game game({{"main.lua", ""}});
	// The delegate has to be set before loading; with none the load fails and system events stay
	// off.
	game.runtime->SetDelegate(nullptr);
	EXPECT_EQ(Vyr::Runtime::kLoadFailed, game.Load());
	EXPECT_FALSE(game.runtime->IsProperty(Vyr::Runtime::kSystemEventsProperty));
}

TEST(RuntimeLoading, MainRunsInTheFirstFrameWithLaunchArgumentsAndStartsTheApplication)
{
	Game game({{"main.lua", R"(
		local args = ...
		got = type(args) .. ":" .. tostring(args and args.level)
		Runtime:addEventListener("system", function(e) started = e.type end)
	)"}});
	ASSERT_EQ(0, game.Load());
	// Pushes the table of launch arguments, made on demand. The same table is handed to main.lua
	// later, so a field set here between Load and the first frame arrives there.
	game.runtime->PushLaunchArgs(true);
	lua_pushstring(game.L(), "seven");
	lua_setfield(game.L(), -2, "level");
	lua_pop(game.L(), 1);
	// Load prepares the application but leaves main.lua for the run loop, which is what gives the
	// host time to add arguments.
	EXPECT_EQ("nil", game.Global("got"));
	game.runtime->BeginRunLoop();
	EXPECT_EQ("table:seven", game.Global("got"));
	EXPECT_TRUE(game.runtime->IsProperty(Vyr::Runtime::kMainLoadedProperty));
	EXPECT_EQ(1, game.delegate.willLoadMain);
	EXPECT_EQ(1, game.delegate.didLoadMain);
	EXPECT_EQ(0, game.CountLogLines("Unbalanced"));
}

TEST(RuntimeLoading, MissingMainStillStartsTheApplication)
{
	Game game({});
	ASSERT_EQ(0, game.Load());
	game.runtime->BeginRunLoop();
	// The delegate is told that main was loaded even without a main.lua, and the absence is not
	// logged as an error.
	EXPECT_EQ(1, game.delegate.didLoadMain);
	EXPECT_EQ(0, game.CountLogLines("ERROR"));
}

TEST(RuntimeLoading, ParserFunctionsAreReplacedUnlessKept)
{
	Game game({{"main.lua", "result = tostring(loadfile('main.lua'))"}});
	game.Run(1);
	// The replacement for loadfile can still be called: it returns nil and logs the reason, so a
	// script that uses it does not stop with an error.
	EXPECT_EQ("nil", game.Global("result"));
	EXPECT_EQ(1, game.CountLogLines("Error: loadfile() is not available because the parser is not loaded"));

	Game kept({{"main.lua", "result = type(loadfile)"}});
	// Has to be set before Run, since the functions are replaced on the way to running main.lua.
	kept.runtime->SetProperty(Vyr::Runtime::kKeepParserFunctionsProperty, true);
	kept.Run(1);
	EXPECT_EQ("function", kept.Global("result"));
}

TEST(RuntimeLoading, CModulesAreNotSearchedInTheWorkingDirectory)
{
	Game game({{"main.lua", "cpath = package.cpath path = package.path"}});
	game.Run(1);
	EXPECT_EQ(std::string::npos, game.Global("cpath").find("./?.so"));
	const std::string path = game.Global("path");
	EXPECT_NE(std::string::npos, path.find("/?.lua;"));
	// Each folder once, however the platform names its resource folders.
	for (std::size_t at = 0, end; (end = path.find(';', at)) != std::string::npos; at = end + 1)
	{
		const std::string entry = path.substr(at, end - at + 1);
		// The first and the last place where the entry occurs are the same exactly when it occurs
		// once.
		EXPECT_EQ(path.find(entry), path.rfind(entry)) << path;
	}
}

TEST(RuntimeLoading, SecondLoadIsRefused)
{
	Game game({{"main.lua", ""}});
	ASSERT_EQ(0, game.Load());
	// A second load is turned away with a log line, and the first load stays in effect.
	EXPECT_EQ(Vyr::Runtime::kLoadFailed, game.Load());
	EXPECT_EQ(1, game.CountLogLines("LoadApplication() was already called"));
}

TEST(RuntimeLoading, LaunchAnalyticsAreNone)
{
	Game game({});
	ASSERT_EQ(0, game.Load());
	EXPECT_STREQ("none", game.runtime->GetLaunchAnalytics());
}

TEST(RuntimeLoading, TheUseSystemLogDefaultReachesTheLogBeforeItsFirstLine)
{
	setenv("_", "/bin/sh", 1); // as if started from a shell
	for (bool useSystemLog : {true, false})
	{
		Game game({{"main.lua", ""}});
		game.platform->preferences["app/useSystemLog"] = Vyr::PreferenceValue(useSystemLog);
		// Sets the opposite of the preference first, so that the expected output can only come
		// from the preference being read during Load.
		Vyr_LogSetUseSystemLog(!useSystemLog);
		// The output mode is settled once and then kept, so it is reset here to be chosen anew for
		// each value.
		Vyr_LogResetOutputMode();
		ASSERT_EQ(0, game.Load());
		Vyr_Log("probe\n");
		EXPECT_EQ(useSystemLog ? kVyr_LogOutputSystemLog : kVyr_LogOutputTerminal, Vyr_LogGetOutputMode());
	}
	// These settings belong to the whole process and would otherwise leak into later tests.
	Vyr_LogSetUseSystemLog(false);
	Vyr_LogResetOutputMode();
}

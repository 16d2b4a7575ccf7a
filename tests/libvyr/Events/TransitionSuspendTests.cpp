// Tweens and timers see no time pass while the runtime is suspended; both transition
// libraries refuse a NaN for a number key.

#include "GameFixture.h"

#include <chrono>
#include <thread>

using VyrTest::Game;

TEST(TransitionSuspend, TheSuspendedTimeIsNotPartOfATween)
{
	Game game({{"main.lua", R"(
		ball = { x = 0 }
		transition.to(ball, { x = 100, time = 1000 })
		fired = false
		timer.performWithDelay(250, function() fired = true end)
	)"}});
	game.Run(2);
	game.runtime->Suspend(true);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	game.runtime->Resume(true);
	(*game.runtime)();
	lua_State* L = game.L();
	lua_getglobal(L, "ball");
	lua_getfield(L, -1, "x");
	double x = lua_tonumber(L, -1);
	lua_pop(L, 2);
	// Without the suspension counted, only the few milliseconds of the frames have passed.
	EXPECT_GE(x, 0.0);
	EXPECT_LT(x, 20.0);
	lua_getglobal(L, "fired");
	EXPECT_FALSE(lua_toboolean(L, -1));
	lua_pop(L, 1);
}

TEST(TransitionKeys, BothLibrariesRefuseANaNForANumberKeyAndTweenNothing)
{
	Game game({{"main.lua", ""}});
	game.Run(1);
	for (const char* library : {"transition", "transition-v1"})
	{
		SCOPED_TRACE(library);
		EXPECT_EQ("false 0", game.Eval(std::string("local ball = { x = 0, y = 0 }\n"
												   "local ok = pcall(require('") +
								 library + "').to, ball, { y = 5, x = 0/0, time = 10 })\n"
										   "result = tostring(ok) .. ' ' .. ball.x"));
	}
	EXPECT_EQ(2, game.CountLogLines("ERROR: Invalid number argument provided. Attempt to set property x to NaN."));
}

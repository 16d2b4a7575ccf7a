// The order of one frame, suspension and resumption, and the engine clock.

#include "GameFixture.h"

#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "Core/Vyr_Scheduler.h"

#include <chrono>
#include <thread>

using VyrTest::Game;

namespace
{

// Suspends the runtime from inside the scheduler, so that the suspension begins partway through a
// frame instead of between two frames. It keeps only a reference, so the runtime must outlive the
// task.
class SuspendingTask : public Vyr::Task
{
public:
	explicit SuspendingTask(Vyr::Runtime& runtime) :
		fRuntime(runtime)
	{
	}
	void Run(Vyr::Scheduler&) override { fRuntime.Suspend(false); }

private:
	Vyr::Runtime& fRuntime;
};

void Sleep(int milliseconds)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

TEST(RuntimeFrame, EnterFrameCarriesTheFrameCountAfterThePhysicsStep)
{
	// The listener sets the box back to y = 0 after looking at it, so a "+" can only come from
	// movement since the previous enterFrame.
	Game game({{"main.lua", R"(
		frames = ""
		local physics = require("physics")
		physics.start()
		local box = display.newRect(0, 0, 10, 10)
		physics.addBody(box)
		Runtime:addEventListener("enterFrame", function(e)
			frames = frames .. e.frame .. (box.y > 0 and "+" or "") .. ","
			box.y = 0
		end)
		Runtime:addEventListener("lateUpdate", function(e) late = e.frame end)
	)"}});
	game.Run(3);
	// The first frame ran main before its update, so its own enterFrame reached the listener.
	EXPECT_EQ("0+,1+,2+,", game.Global("frames")) << "each frame's step moved the box before its enterFrame";
	// In the third frame lateUpdate carries the same number as enterFrame, 2, because numbering
	// starts at 0. GetFrame counts finished frames and so reads 3.
	EXPECT_EQ("2", game.Global("late"));
	EXPECT_EQ(3u, game.runtime->GetFrame());
	EXPECT_EQ(3u, game.runtime->GetDisplay().GetRenderCount());
	EXPECT_EQ(0, game.platform->depth) << "every frame closes its runtime guard";
}

TEST(RuntimeFrame, TaskThatSuspendsSkipsTheUpdateButStillRenders)
{
	Game game({{"main.lua", ""}});
	game.Run(1);
	// After one frame both counters stand at 1. The frame that runs this task leaves the frame
	// count at 1 but takes the render count to 2.
	game.runtime->GetScheduler().Push(new SuspendingTask(*game.runtime));
	(*game.runtime)();
	EXPECT_EQ(Vyr::Runtime::kSuspended, game.runtime->GetSuspendState());
	EXPECT_EQ(1u, game.runtime->GetFrame());
	EXPECT_EQ(2u, game.runtime->GetDisplay().GetRenderCount());
	// A frame forced while suspended still updates.
	(*game.runtime)();
	// The skipped update thus depends on the suspension happening during the frame's tasks, not on
	// the runtime being suspended when the frame begins.
	EXPECT_EQ(2u, game.runtime->GetFrame());
}

TEST(RuntimeFrame, FramesGoOnWhenAScriptRemovesRuntime)
{
	Game game({{"main.lua", "Runtime = nil"}});
	game.Run(3);
	EXPECT_EQ(3u, game.runtime->GetFrame());
	// One line is enough here, so the test does not settle whether the message is repeated in
	// later frames.
	EXPECT_GE(game.CountLogLines("ERROR: 'Runtime' is not valid; the \"enterFrame\" event was not dispatched."), 1);
}

TEST(RuntimeFrame, NoRenderPropertySkipsRendering)
{
	Game game({{"main.lua", ""}});
	game.runtime->SetProperty(Vyr::Runtime::kNoRenderProperty, true);
	game.Run(2);
	EXPECT_EQ(2u, game.runtime->GetFrame());
	EXPECT_EQ(0u, game.runtime->GetDisplay().GetRenderCount());
}

TEST(RuntimeSuspend, ClockStandsStillWhileSuspendedAndExcludesTheSuspension)
{
	Game game({{"main.lua", ""}});
	game.Run(1);
	game.runtime->Suspend(true);
	double atSuspend = game.runtime->GetElapsedMS();
	Sleep(30);
	(*game.runtime)();
	game.runtime->Suspend(true);
	// Exact equality of doubles works because the clock is frozen at the first suspend, even
	// though 30 ms and a whole frame have passed since.
	EXPECT_EQ(atSuspend, game.runtime->GetElapsedMS()) << "a second suspend keeps the first start";
	Sleep(30);
	game.runtime->Resume(true);
	game.runtime->Resume(true);
	double afterResume = game.runtime->GetElapsedMS();
	EXPECT_GE(afterResume, atSuspend);
	// The limit lies below the 60 ms slept, so counting the whole suspension fails. Counting just
	// one 30 ms sleep would stay under it, which is why the equality check after the second
	// Suspend is needed too.
	EXPECT_LT(afterResume - atSuspend, 50.0) << "the 60 ms suspended must not count";
	EXPECT_EQ(1, game.platform->timer->stops);
	// One start came before the suspension and one with the first Resume. The repeated Suspend and
	// Resume add neither a stop nor a start.
	EXPECT_EQ(2, game.platform->timer->starts);
}

TEST(RuntimeSuspend, SystemEventsAndDelegateHooksFollowTheState)
{
	Game game({{"main.lua", R"(
		seen = ""
		Runtime:addEventListener("system", function(e) seen = seen .. e.type .. ";" end)
		Runtime:addEventListener("_internalSystem", function(e) seen = seen .. "internal:" .. e.type .. ";" end)
	)"}});
	game.Run(1);
	game.runtime->Suspend(true);
	game.runtime->Suspend(true);
	game.runtime->Resume(true);
	// The order is mirrored: on suspend the public event comes before the internal one, on resume
	// after it. The second Suspend sends no event.
	EXPECT_EQ("applicationStart;applicationSuspend;internal:applicationSuspend;"
			  "internal:applicationResume;applicationResume;",
		game.Global("seen"));
	// The platform hook is called for the repeated Suspend as well, although scripts see a single
	// suspension.
	EXPECT_EQ(2, game.platform->suspends);
	EXPECT_EQ(1, game.platform->resumes);
}

TEST(RuntimeSuspend, BackgroundAudioKeepsPlayingAndThePlatformRunning)
{
	Game game({{"main.lua", ""}});
	Vyr::Runtime::LoadParameters parameters;
	ASSERT_EQ(0, game.runtime->LoadApplication(parameters));
	game.runtime->BeginRunLoop();
	Vyr::PlatformOpenALPlayer* player = game.runtime->GetAudioPlayer();
	ASSERT_NE(nullptr, player);

	game.runtime->SetSuspendOverrideProperty(Vyr::Runtime::kBackgroundAudioOverride, true);
	game.runtime->Suspend(false);
	EXPECT_FALSE(player->IsSuspended());
	EXPECT_EQ(0, game.platform->suspends);
	game.runtime->Resume(false);
	// Resume clears the overrides, so an override lasts for one suspension. The next Suspend
	// therefore stops both the player and the platform.
	EXPECT_EQ(0u, game.runtime->GetSuspendOverrides());

	game.runtime->Suspend(false);
	EXPECT_TRUE(player->IsSuspended());
	EXPECT_EQ(1, game.platform->suspends);
	game.runtime->Resume(false);
	EXPECT_FALSE(player->IsSuspended());
}

TEST(RuntimeSuspend, SuspendBeforeTheRunLoopNeverStopsTheTimer)
{
	Game game({{"main.lua", ""}});
	ASSERT_EQ(0, game.Load());
	// The application is loaded but its run loop has not begun, so the state changes while the
	// timer is left alone.
	game.runtime->Suspend(true);
	EXPECT_EQ(Vyr::Runtime::kSuspended, game.runtime->GetSuspendState());
	EXPECT_EQ(0, game.platform->timer->stops);
}

TEST(RuntimeLifecycle, ExitEventOnlyAfterTheApplicationLoaded)
{
	std::string marker = testing::TempDir() + "vyr-exit-marker";
	// A marker left by an earlier run would make the first existence check fail.
	std::remove(marker.c_str());
	{
		// The inner block destroys the game at its end, so an exit event would have been sent
		// before the marker is looked for.
		Game failed({{"main.lua", ""}});
		failed.runtime->SetDelegate(nullptr);
		failed.Load();
		lua_State* L = failed.L();
		lua_pushstring(L, marker.c_str());
		lua_setglobal(L, "marker");
		luaL_dostring(L, "Runtime:addEventListener('system', function(e) io.open(marker, 'w'):write(e.type) end)");
	}
	EXPECT_FALSE(std::filesystem::exists(marker));
	{
		Game loaded({{"main.lua", "Runtime:addEventListener('system', function(e) if e.type == 'applicationExit' then "
								  "io.open(marker, 'w'):close() end end)"}});
		ASSERT_EQ(0, loaded.Load());
		// The listener reads the global only when the event arrives, so setting it after main has
		// run is early enough.
		lua_pushstring(loaded.L(), marker.c_str());
		lua_setglobal(loaded.L(), "marker");
		loaded.runtime->BeginRunLoop();
	}
	EXPECT_TRUE(std::filesystem::exists(marker));
	std::remove(marker.c_str());
}

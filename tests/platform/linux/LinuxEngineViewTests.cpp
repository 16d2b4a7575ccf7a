// The engine view's input rules: touches, drags and taps with the tap delay, multitouch
// start positions, keys and characters, counted suspension and resize events.

#include "LinuxHostGame.h"

#include "linux/Vyr_LinuxEngineView.h"
#include "Core/Vyr_Time.h"
#include "Platform/Vyr_MPlatformDevice.h"

#include <chrono>
#include <thread>

using namespace Vyr;
using VyrTest::LinuxHostGame;
using Lines = std::vector<std::string>;

namespace
{

// The view takes its clock as a function returning fNow, in seconds, so a test passes time by
// adding to fNow and calling RunDue, with no waiting. The view is built on the runtime and
// platform that fGame owns, so TearDown resets it before they go.
class LinuxEngineViewTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fGame.Start();
		fView = std::make_unique<LinuxEngineView>(*fGame.runtime, fGame.platform, [this]
			{ return fNow; });
		// Throws away what the game recorded while starting, so a test hears only its own events.
		fGame.Heard();
	}
	void TearDown() override { fView.reset(); }

	LinuxHostGame fGame;
	std::unique_ptr<LinuxEngineView> fView;
	double fNow = 100;
	// Only its address matters: it tells the view which touch an event belongs to.
	const char fMouse = 0;
};

TEST_F(LinuxEngineViewTest, ATapWithoutDelayFollowsItsTouch)
{
	fView->TouchesBegan({{&fMouse, 10, 20}}, 1);
	// The last argument is the tap count; with no tap delay set, the tap is delivered within this
	// call.
	fView->TouchesEnded({{&fMouse, 10, 20}}, 1);
	EXPECT_EQ(fGame.Heard(), (Lines{"touch began 10,20 from 10,20", "touch ended 10,20 from 10,20", "tap 1 10,20"}));
}

TEST_F(LinuxEngineViewTest, AMoveIsFollowedByADragFromTheSameStart)
{
	fView->TouchesBegan({{&fMouse, 10, 20}}, 1);
	fView->TouchesMoved({{&fMouse, 40, 60}});
	fView->TouchesEnded({{&fMouse, 40, 60}}, 0);
	EXPECT_EQ(fGame.Heard(),
		(Lines{"touch began 10,20 from 10,20", "touch moved 40,60 from 10,20", "drag 40,60", "touch ended 40,60 from 10,20"}));
}

TEST_F(LinuxEngineViewTest, ADoubleTapWithATapDelayDeliversOnlyTheSecondTapAfterTheDelay)
{
	fGame.platform.SetTapDelay(0.3f);
	fView->TouchesBegan({{&fMouse, 5, 6}}, 1);
	fView->TouchesEnded({{&fMouse, 5, 6}}, 1);
	// Only 0.1 of the 0.3 seconds have passed, so the first tap is still waiting when the press
	// with count 2 arrives and drops it.
	fNow += 0.1;
	fView->RunDue();
	fView->TouchesBegan({{&fMouse, 5, 6}}, 2);
	fView->TouchesEnded({{&fMouse, 5, 6}}, 2);
	// The clock is now 0.39 past the first tap, which would have come due at 0.3, and 0.01 short
	// of the second, due at 0.1 + 0.3 = 0.4.
	fNow += 0.29;
	fView->RunDue();
	EXPECT_EQ(fGame.Heard(), (Lines{"touch began 5,6 from 5,6", "touch ended 5,6 from 5,6", "touch began 5,6 from 5,6", "touch ended 5,6 from 5,6"}));
	EXPECT_NEAR(fView->SecondsUntilDue(), 0.01, 1e-6);
	fNow += 0.02;
	fView->RunDue();
	EXPECT_EQ(fGame.Heard(), (Lines{"tap 2 5,6"}));
	// A negative answer means that no tap is waiting.
	EXPECT_LT(fView->SecondsUntilDue(), 0);
}

TEST_F(LinuxEngineViewTest, ASinglePressDoesNotCancelTheTapBeforeIt)
{
	fGame.platform.SetTapDelay(0.3f);
	fView->TouchesBegan({{&fMouse, 1, 1}}, 1);
	fView->TouchesEnded({{&fMouse, 1, 1}}, 1);
	// This press carries count 1 again, so it starts a tap of its own and the waiting one stays
	// queued ahead of it.
	fView->TouchesBegan({{&fMouse, 50, 50}}, 1);
	fView->TouchesEnded({{&fMouse, 50, 50}}, 1);
	fGame.Heard();
	fNow += 0.31;
	fView->RunDue();
	EXPECT_EQ(fGame.Heard(), (Lines{"tap 1 1,1", "tap 1 50,50"}));
}

TEST_F(LinuxEngineViewTest, MultitouchKeepsAStartPerTouchUntilItEnds)
{
	fGame.platform.GetDevice().BeginNotifications(MPlatformDevice::kMultitouchEvent);
	const char one = 1;
	const char two = 2;
	fView->TouchesBegan({{&one, 10, 10}, {&two, 200, 300}}, 0);
	// Both touches move in one call, yet a single drag follows, at the first touch's position.
	fView->TouchesMoved({{&one, 15, 12}, {&two, 210, 310}});
	fView->TouchesEnded({{&two, 220, 320}}, 0);
	// The touch has ended and its start is forgotten, so this move becomes its own start.
	fView->TouchesMoved({{&two, 230, 330}});
	EXPECT_EQ(fGame.Heard(), (Lines{"touch began 10,10 from 10,10", "touch began 200,300 from 200,300", "touch moved 15,12 from 10,10", "touch moved 210,310 from 200,300", "drag 15,12", "touch ended 220,320 from 200,300", "touch moved 230,330 from 230,330", "drag 230,330"}));
}

TEST_F(LinuxEngineViewTest, InhibitedTouchesAreDropped)
{
	fView->SetInhibitCount(1);
	fView->TouchesBegan({{&fMouse, 1, 2}}, 1);
	fView->TouchesMoved({{&fMouse, 3, 4}});
	fView->TouchesEnded({{&fMouse, 3, 4}}, 1);
	fView->TouchesCancelled({{&fMouse, 3, 4}});
	EXPECT_TRUE(fGame.Heard().empty());
}

TEST_F(LinuxEngineViewTest, ShiftAGivesTheKeyThenTheCharacter)
{
	// The first argument is the phase, 0 for down and 1 for up; the second is a USB HID usage, 4
	// for the A key and 79 for the right arrow.
	fView->Key(0, 4, true, false, false, false);
	fView->Characters("A");
	fView->Key(1, 4, true, false, false, false);
	fView->Key(0, 79, false, false, false, false);
	fView->Characters("\x1b");
	fView->Characters("");
	fView->Key(1, 79, false, false, false, false);
	// A code without a name still gives a key event, with name and descriptor empty.
	fView->Key(0, 0x1234, false, false, false, false);
	EXPECT_EQ(fGame.Heard(), (Lines{"key down a shift a", "character A", "key up a shift a", "key down right right", "key up right right", "key down  "}));
}

TEST_F(LinuxEngineViewTest, ContentPointsStayPutWhenTheWindowIsTheContentsSize)
{
	float x = 12.5f;
	float y = 7;
	fView->ContentToWindowPoint(x, y);
	EXPECT_EQ(x, 12.5f);
	EXPECT_EQ(y, 7);
}

TEST_F(LinuxEngineViewTest, TwoSuspendsAndOneResumeStaySuspended)
{
	fView->Suspend();
	fView->Suspend();
	fView->Resume();
	EXPECT_EQ(fGame.runtime->GetSuspendState(), Runtime::kSuspended);
	int frames = fGame.Frames();
	fView->Draw();
	EXPECT_EQ(fGame.Frames(), frames);
	fView->Resume();
	EXPECT_EQ(fGame.runtime->GetSuspendState(), Runtime::kRunning);
	// A Resume too many leaves the count at 0, so the next Suspend still takes effect, and it
	// sends no second resume event.
	fView->Resume();
	EXPECT_EQ(fView->GetSuspendCount(), 0);
	fView->Draw();
	EXPECT_EQ(fGame.Frames(), frames + 1);
	EXPECT_EQ(fGame.Heard(), (Lines{"system applicationSuspend", "system applicationResume"}));
}

TEST_F(LinuxEngineViewTest, TheFrameClockStandsStillWhileSuspended)
{
	fView->Suspend();
	uint64_t atSuspend = fGame.runtime->GetElapsedTime();
	// Sleeps longer than the 50 ms allowed below: had the pause counted, the clock would have
	// moved on by at least 60 ms.
	std::this_thread::sleep_for(std::chrono::milliseconds(60));
	EXPECT_EQ(fGame.runtime->GetElapsedTime(), atSuspend);
	fView->Resume();
	uint64_t afterResume = fGame.runtime->GetElapsedTime();
	EXPECT_LT(Vyr_AbsoluteToMilliseconds(afterResume - atSuspend), 50u);
}

TEST(LinuxEngineViewResizeTest, ASizeChangeAfterTheFirstCheckIsAResize)
{
	LinuxHostGame game;
	game.Start();
	LinuxEngineView view(*game.runtime, game.platform);
	game.Heard();
	view.SizeChanged();
	view.SizeChanged();
	EXPECT_TRUE(game.Heard().empty());
	// The surface reads its size through a pointer into the game, so the view finds the new size
	// at its next check.
	game.SetWindowSize(400, 600);
	view.SizeChanged();
	EXPECT_EQ(game.Heard(), (Lines{"resize"}));
}

} // namespace

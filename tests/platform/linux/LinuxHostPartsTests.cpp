// The Linux host's small parts: the key-name table, the frame timers, the device
// profiles and how controllers are matched to the devices they were bound to.

#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_LinuxDisplayLinkTimer.h"
#include "linux/Vyr_LinuxFramePacer.h"
#include "linux/Vyr_LinuxInputDeviceManager.h"
#include "linux/Vyr_LinuxViewTimer.h"
#include "Lua/Vyr_RuntimeInterfaces.h"

#include <gtest/gtest.h>

using namespace Vyr;

namespace
{

class CountingCallback : public MCallback
{
public:
	void operator()() override { ++calls; }
	int calls = 0;
};

TEST(LinuxViewTimerTest, TheIntervalBecomesTheLoopsFrameRate)
{
	// The rate is 1000 / interval, cut to a whole number: 1000 / 16 = 62.5 gives 62, and 2000 ms
	// gives 0. An interval of 0 also gives 0 instead of dividing by it.
	const std::pair<uint32_t, int> cases[] = {{33, 30}, {16, 62}, {66, 15}, {1000, 1}, {2000, 0}, {0, 0}};
	for (const auto& [interval, fps] : cases)
	{
		EXPECT_EQ(LinuxViewTimer::FramesPerSecondForInterval(interval), fps) << interval << " ms";
	}
}

TEST(LinuxViewTimerTest, StartAppliesTheRateOnlyWhenPausedAndSameIntervalChangesNothing)
{
	CountingCallback callback;
	LinuxFramePacer pacer;
	LinuxViewTimer timer(callback, pacer);
	// Start applies the timer's rate only to a paused pacer, so the pause has to come first.
	pacer.SetPaused(true);
	EXPECT_FALSE(timer.IsRunning());
	timer.Start();
	// Before any interval the rate is 0, which pauses the loop rather than spinning it.
	EXPECT_EQ(pacer.GetPreferredFramesPerSecond(), 0);
	EXPECT_FALSE(pacer.IsRunning());

	pacer.SetPaused(false);
	timer.SetInterval(33);
	EXPECT_EQ(pacer.GetPreferredFramesPerSecond(), 30);
	// A rate the timer would not choose serves as a marker: if the repeated SetInterval or the
	// Start on a running loop applied the rate again, 7 would turn back into 30.
	pacer.SetPreferredFramesPerSecond(7);
	timer.SetInterval(33);
	timer.Start();
	EXPECT_EQ(pacer.GetPreferredFramesPerSecond(), 7);
	timer.Stop();
	// The timer's running state is that of the pacer's loop, which Stop leaves going.
	EXPECT_TRUE(timer.IsRunning());
	EXPECT_EQ(callback.calls, 0);
}

TEST(LinuxFramePacerTest, AnUnpacedLoopRunsFramesBackToBackButStillPauses)
{
	LinuxFramePacer pacer;
	pacer.SetPreferredFramesPerSecond(62);
	EXPECT_DOUBLE_EQ(pacer.GetFrameInterval(), 1.0 / 62);
	pacer.SetUnpaced(true);
	// An interval of 0 means no wait between frames, while a preferred rate of 0 means no frames;
	// the two must not be confused.
	EXPECT_EQ(pacer.GetFrameInterval(), 0.0);
	EXPECT_TRUE(pacer.IsRunning());
	// The game's own pause (and a timer that never started) still stops an unpaced loop.
	pacer.SetPaused(true);
	EXPECT_FALSE(pacer.IsRunning());
	pacer.SetPaused(false);
	pacer.SetPreferredFramesPerSecond(0);
	EXPECT_FALSE(pacer.IsRunning());
}

TEST(LinuxDisplayLinkTimerTest, ThirtyThreeMillisecondsFireEverySecondRefresh)
{
	// 33 ms is the shortest interval that skips a refresh; one millisecond less already fires on
	// each of them.
	EXPECT_EQ(LinuxDisplayLinkTimer::FrameIntervalFor(33), 2);
	EXPECT_EQ(LinuxDisplayLinkTimer::FrameIntervalFor(32), 1);
	CountingCallback callback;
	LinuxDisplayLinkTimer timer(callback, true);
	timer.SetInterval(33);
	// A refresh before Start is ignored and does not count towards the first interval.
	timer.OnDisplayRefresh();
	EXPECT_EQ(callback.calls, 0);
	timer.Start();
	EXPECT_TRUE(timer.IsDisplayLinkMode());
	// Six refreshes at one call for every two make 3 calls.
	for (int i = 0; i < 6; ++i)
	{
		timer.OnDisplayRefresh();
	}
	EXPECT_EQ(callback.calls, 3);
	// The new interval applies without a restart: 16 ms fires on each refresh, so four more make 3
	// + 4 = 7.
	timer.SetInterval(16);
	for (int i = 0; i < 4; ++i)
	{
		timer.OnDisplayRefresh();
	}
	EXPECT_EQ(callback.calls, 7);
	timer.Stop();
	EXPECT_FALSE(timer.IsRunning());
}

TEST(LinuxDisplayLinkTimerTest, TheFastTimerRunsOnTimeAndGivesBackTheIntervalSetBefore)
{
	CountingCallback callback;
	LinuxDisplayLinkTimer timer(callback, true);
	timer.SetInterval(16);
	timer.Start();
	timer.UseFastTimer();
	EXPECT_TRUE(timer.IsRunning());
	EXPECT_FALSE(timer.IsDisplayLinkMode());
	EXPECT_EQ(timer.GetInterval(), 3u);
	// In fast mode refreshes no longer drive the timer; only OnTime does, with a time in
	// milliseconds.
	timer.OnDisplayRefresh();
	// The first call only sets the starting point. With an interval of 3, time 102 is too early
	// and 103 is due.
	timer.OnTime(100);
	timer.OnTime(102);
	EXPECT_EQ(callback.calls, 0);
	timer.OnTime(103);
	EXPECT_EQ(callback.calls, 1);
	timer.UseDisplayLink();
	// The fast timer's 3 ms replaced the interval only for a while; the 16 set before it returns.
	EXPECT_EQ(timer.GetInterval(), 16u);
	EXPECT_TRUE(timer.IsDisplayLinkMode());

	// Without a display link the timer still runs, just not in display link mode.
	LinuxDisplayLinkTimer withoutLink(callback, false);
	withoutLink.SetInterval(16);
	withoutLink.Start();
	EXPECT_FALSE(withoutLink.IsDisplayLinkMode());
	EXPECT_TRUE(withoutLink.IsRunning());
}

TEST(LinuxDeviceProfileTest, PhoneAndTabletAreTheOnlyProfiles)
{
	ASSERT_NE(LinuxDeviceProfile::FromName("phone"), nullptr);
	EXPECT_FALSE(LinuxDeviceProfile::FromName("phone")->isTablet);
	ASSERT_NE(LinuxDeviceProfile::FromName("tablet"), nullptr);
	EXPECT_TRUE(LinuxDeviceProfile::FromName("tablet")->isTablet);
	// Unknown names give null, and the match is case-sensitive, so a caller has to check before
	// using the profile.
	EXPECT_EQ(LinuxDeviceProfile::FromName("watch"), nullptr);
	EXPECT_EQ(LinuxDeviceProfile::FromName("Phone"), nullptr);
	EXPECT_EQ(LinuxDeviceProfile::FromName(nullptr), nullptr);
}

class ControllerMatchingTest : public testing::Test
{
protected:
	void SetUp() override { fAllocator = Vyr_AllocatorCreate(); }
	void TearDown() override
	{
		fManager.reset();
		Vyr_AllocatorDestroy(fAllocator);
	}

	// Adds a controller as if it were connected and bound, filling in the three things matching
	// looks at: id, product name and profile bits. The manager keeps the device, so tests only
	// borrow the pointer.
	LinuxInputDevice* Bind(LinuxInputDevice::ControllerId id, const char* name, uint32_t bits)
	{
		LinuxInputDevice* device = fManager->AddDevice(InputDeviceType::Gamepad(), LinuxInputDevice::kControllerDriver);
		device->SetController(id);
		device->SetProductName(name);
		device->SetProfileBits(bits);
		return device;
	}
	// Clears the id, so the device can no longer match by it, but leaves name and bits in place
	// for a later match.
	static void Disconnect(LinuxInputDevice* device)
	{
		device->SetController(0);
		device->SetConnectionState(InputDeviceConnectionState::FromCode(InputDeviceConnectionState::kDisconnected));
	}

	Vyr_Allocator* fAllocator = nullptr;
	std::unique_ptr<LinuxInputDeviceManager> fManager = std::make_unique<LinuxInputDeviceManager>(nullptr);
};

TEST_F(ControllerMatchingTest, AControllerThatLacksAProfileIsKnownAgainAfterADisconnect)
{
	LinuxInputDevice* pad = Bind(1, "Pad", LinuxInputDevice::kNoMotion);
	// An equal id is enough, even though name and bits differ here.
	EXPECT_EQ(fManager->FindDeviceForController({1, "Other name", 0}), pad);
	// The device is still connected under id 1, so a second controller with the same name and bits
	// must not take it over.
	EXPECT_EQ(fManager->FindDeviceForController({2, "Pad", LinuxInputDevice::kNoMotion}), nullptr);
	Disconnect(pad);
	EXPECT_EQ(fManager->FindDeviceForController({2, "Pad", LinuxInputDevice::kNoMotion}), pad);
	EXPECT_EQ(fManager->FindDeviceForController({2, "", LinuxInputDevice::kNoMotion}), pad);
	// The bits have to be equal as well; the same name does not make up for a different set.
	EXPECT_EQ(fManager->FindDeviceForController({2, "Pad", LinuxInputDevice::kNoGamepad}), nullptr);
	EXPECT_EQ(fManager->FindDeviceForController({2, "Other", LinuxInputDevice::kNoMotion}), nullptr);
}

TEST_F(ControllerMatchingTest, AControllerWithEveryProfileCannotBeToldApartAfterADisconnect)
{
	// Bits of 0 mean that no profile is lacking, which sets the pad apart from no other full
	// controller, so name alone does not bring it back.
	LinuxInputDevice* pad = Bind(1, "Pad", 0);
	Disconnect(pad);
	EXPECT_EQ(fManager->FindDeviceForController({2, "Pad", 0}), nullptr);
}

TEST_F(ControllerMatchingTest, HIDDevicesMatchByAContainedName)
{
	LinuxInputDevice* hid = fManager->AddDevice(InputDeviceType::Gamepad(), LinuxInputDevice::kHIDDriver);
	hid->SetProductName("Acme Wireless Pad");
	// Containment works both ways: here the product name contains the controller's name, and on
	// the next line the controller's name contains the product name.
	EXPECT_EQ(fManager->FindDeviceForController({3, "Wireless Pad", 0}), hid);
	EXPECT_EQ(fManager->FindDeviceForController({3, "Acme Wireless Pad Pro", 0}), hid);
	EXPECT_EQ(fManager->FindDeviceForController({3, "Keyboard", 0}), nullptr);
	EXPECT_EQ(fManager->FindDeviceForController({3, "", 0}), nullptr);
	// This name identifies nothing, so it is refused even when both sides are equal.
	hid->SetProductName("Unknown");
	EXPECT_EQ(fManager->FindDeviceForController({3, "Unknown", 0}), nullptr);
	EXPECT_EQ(fManager->FindDeviceByProductName("", LinuxInputDevice::kHIDDriver), nullptr);
	EXPECT_EQ(fManager->FindDeviceByPermanentId(""), nullptr);
}

TEST_F(ControllerMatchingTest, PlayerIndicesAreGivenOnceUpToFour)
{
	EXPECT_EQ(fManager->NextPlayerIndex(), 0);
	EXPECT_EQ(fManager->NextPlayerIndex(), 1);
	EXPECT_EQ(fManager->NextPlayerIndex(), 2);
	EXPECT_EQ(fManager->NextPlayerIndex(), 3);
	// Indices run from 0 to 3; after that the answer stays -1 instead of starting over.
	EXPECT_EQ(fManager->NextPlayerIndex(), -1);
	EXPECT_EQ(fManager->NextPlayerIndex(), -1);
	// A manager makes no device without a driver.
	EXPECT_EQ(fManager->Add(InputDeviceType::Keyboard()), nullptr);
}

} // namespace

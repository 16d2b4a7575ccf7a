// The Linux audio services: the session's flags, categories and interruptions, the AIFF
// recorder over a capture device that the test feeds, and the streamed player and event
// sounds on the loopback mixer.
#include "../../kits/mixer/TestSounds.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_Scheduler.h"
#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "linux/Audio/Vyr_AudioCaptureDevice.h"
#include "linux/Audio/Vyr_LinuxAudioRecorder.h"
#include "linux/Audio/Vyr_LinuxAudioSessionManager.h"
#include "linux/Audio/Vyr_LinuxEventSound.h"
#include "linux/Audio/Vyr_LinuxStreamSoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace
{

using Vyr::FourCharCode;
using Vyr::LinuxAudioSessionManager;
using Vyr::PlatformAudioSessionManager;
using VyrTest::Level;
using VyrTest::Render;

// Checks the audio session, the recorder and the two players without sound hardware. The session
// tests set properties and step through an interruption on a scheduler that they run by hand. The
// recorder tests pass in a RampDevice, whose known samples are then compared with the finished
// file. The player tests open the mixer on its loopback device, render a stretch of sound and
// measure its level in chosen windows. The session manager, the log sink and the mixer are shared
// by the whole process, so tests that set them up also put them back.
std::vector<std::string> sLog;

void Capture(void*, Vyr_LogOutputMode, const char* text)
{
	// The text is copied into a string, so the entry does not depend on the logger's buffer after
	// the call.
	sLog.push_back(text);
}

TEST(LinuxAudioSession, ActiveFlagCategoriesAndRecordingMode)
{
	LinuxAudioSessionManager session;
	EXPECT_EQ('B', session.GetPropertyType(FourCharCode("wxyz")));
	EXPECT_EQ('d', session.GetPropertyType(FourCharCode("hwsr")));
	EXPECT_EQ('f', session.GetPropertyType(FourCharCode("iobd")));
	EXPECT_EQ('I', session.GetPropertyType(FourCharCode("acat")));

	session.SetPropertyBool(FourCharCode("wxyz"), true);
	EXPECT_TRUE(session.GetPropertyBool(FourCharCode("wxyz")));
	session.SetPropertyBool(FourCharCode("wxyz"), false);
	// The property and this query read the same flag. It is left off here so that the recording
	// mode further down can be seen to turn it on.
	EXPECT_FALSE(session.IsAudioSessionActive());

	session.SetPropertyFloat64(FourCharCode("hwsr"), 48000.0);
	EXPECT_EQ(48000.0, session.GetPropertyFloat64(FourCharCode("hwsr")));

	// A script's own category, then a recording: the category switches and comes back.
	session.SetPropertyUInt32(FourCharCode("acat"), FourCharCode("ambi"));
	// Setting the category through the property is what marks it as managed by hand, and that mark
	// leads to the logged message below.
	EXPECT_TRUE(session.IsManagingCategoryManually());
	// The list outlives a single test, so it is emptied first, and the sink is installed around
	// one call only. The single line expected below therefore belongs to that call.
	sLog.clear();
	Vyr_LogSetSink(Capture, nullptr);
	session.SetImplicitRecordingModeIfNecessary();
	// Removed before the ASSERT, which leaves the test on failure and would otherwise leave the
	// sink installed for later tests.
	Vyr_LogSetSink(nullptr, nullptr);
	ASSERT_EQ(1u, sLog.size());
	EXPECT_NE(std::string::npos, sLog[0].find("AudioSession categories are being managed manually"));
	// Managing the category by hand brings a message but does not prevent the switch: the category
	// still becomes "plar" and the session is activated.
	EXPECT_EQ(FourCharCode("plar"), session.GetCategory());
	EXPECT_TRUE(session.IsAudioSessionActive());
	session.RestoreAudioSessionCategoryIfNecessary();
	EXPECT_EQ(FourCharCode("ambi"), session.GetCategory());
	EXPECT_FALSE(session.AllowsAudioDuringScreenLock());
}

TEST(LinuxAudioSession, TheEndOfAnInterruptionWaitsOnTheMainQueueWithoutBlockingIt)
{
	// The factory has to be in place before the first GetInstance, since the static_cast below is
	// valid only if the instance is the Linux class.
	LinuxAudioSessionManager::InstallFactory();
	Vyr::PlatformOpenALPlayer::GetInstance();
	auto& session = static_cast<LinuxAudioSessionManager&>(*PlatformAudioSessionManager::GetInstance());
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	{
		// The inner block ends the scheduler's life before the allocator it was built with is
		// destroyed.
		Vyr::Scheduler mainQueue(allocator);
		session.BeginInterruption();
		EXPECT_TRUE(session.InInterruption());
		auto start = std::chrono::steady_clock::now();
		session.EndInterruption(mainQueue);
		// Runs the queue while the end of the interruption is still waiting. A wait inside the
		// queue would take about a second and exceed the 500 ms limit.
		mainQueue.RunPending();
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
		EXPECT_TRUE(session.InInterruption()) << "still within its second";
		// 50 ms more than the one-second wait, so the next run of the queue finds the end due.
		std::this_thread::sleep_for(std::chrono::milliseconds(1050));
		mainQueue.RunPending();
		EXPECT_FALSE(session.InInterruption());
		EXPECT_TRUE(session.IsAudioSessionActive());
	}
	Vyr_AllocatorDestroy(allocator);
	// These instances would outlast the test, so they are released here. Clearing the factory last
	// keeps later tests from getting their session through it.
	Vyr::PlatformOpenALPlayer::ReleaseInstance();
	PlatformAudioSessionManager::DestroyInstance();
	PlatformAudioSessionManager::SetFactory(nullptr);
}

// Hands out a ramp of samples, a slice per read, up to a total.
class RampDevice : public Vyr::AudioCaptureDevice
{
public:
	explicit RampDevice(int total) :
		fTotal(total)
	{
	}
	bool Open(uint32_t rate) override
	{
		// The rate is noted even when the device then refuses to open.
		openedAt = rate;
		return openable;
	}
	int Read(int16_t* frames, int capacity) override
	{
		// The recorder reads on a thread of its own while the test polls Given(), so both take the
		// lock.
		std::lock_guard<std::mutex> guard(fLock);
		// With a total of 5000 and room for 1000 frames or more, five reads give 1000 each. Every
		// later read gives 0, which means no data and not an error.
		int count = std::min({capacity, 1000, fTotal - fGiven});
		for (int i = 0; i < count; ++i)
		{
			// Wrapping at 30000 keeps the ramp within 16 bits, whose largest value is 32767.
			frames[i] = int16_t((fGiven + i) % 30000);
		}
		fGiven += count;
		return count;
	}
	void Close() override {}
	int Given()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fGiven;
	}

	bool openable = true;
	uint32_t openedAt = 0;

private:
	std::mutex fLock;
	int fTotal;
	int fGiven = 0;
};

TEST(LinuxAudioRecorder, BuffersHoldHalfASecondUpTo64KiB)
{
	// Half a second is rate × 2 bytes / 2: 44100 for the first case and 8000 for the last. 96000
	// would exceed the limit and is cut to 65536.
	EXPECT_EQ(44100u, Vyr::LinuxAudioRecorder::BufferBytes(44100, 2));
	EXPECT_EQ(65536u, Vyr::LinuxAudioRecorder::BufferBytes(96000, 2));
	EXPECT_EQ(8000u, Vyr::LinuxAudioRecorder::BufferBytes(8000, 2));
}

TEST(LinuxAudioRecorder, RecordsSixteenBitMonoIntoAnAiffFile)
{
	VyrTest::SoundFolder folder;
	std::string path = folder.Path() + "/take.aiff";
	auto device = std::make_unique<RampDevice>(5000);
	// The recorder takes ownership of the device, so this reference is good only while the
	// recorder lives, which is inside the block below.
	RampDevice& ramp = *device;
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	{
		Vyr::LinuxAudioRecorder recorder(Vyr::LuaStateHandle{}, allocator, path.c_str(), std::move(device));
		recorder.SetSampleRate(22050);
		recorder.StartRecording();
		ASSERT_TRUE(recorder.IsRecording());
		EXPECT_EQ(22050u, ramp.openedAt);
		// Given() counts samples handed out, not samples written. Stopping right afterwards thus
		// also checks that the recorder writes what it still holds.
		while (ramp.Given() < 5000)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		recorder.StopRecording();
		EXPECT_FALSE(recorder.IsRecording());
	}
	Vyr_AllocatorDestroy(allocator);

	// The file is read only after the recorder is gone, when its header and data must be complete.
	SF_INFO info = {};
	SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
	ASSERT_NE(nullptr, file);
	EXPECT_EQ(SF_FORMAT_AIFF, info.format & SF_FORMAT_TYPEMASK);
	EXPECT_EQ(SF_FORMAT_PCM_16, info.format & SF_FORMAT_SUBMASK);
	EXPECT_EQ(1, info.channels);
	EXPECT_EQ(22050, info.samplerate);
	ASSERT_EQ(5000, info.frames);
	std::vector<short> samples(5000);
	sf_readf_short(file, samples.data(), 5000);
	sf_close(file);
	for (int i = 0; i < 5000; ++i)
	{
		ASSERT_EQ(short(i), samples[size_t(i)]) << "sample " << i;
	}
	PlatformAudioSessionManager::DestroyInstance();
}

TEST(LinuxAudioRecorder, ARecorderThatCannotOpenItsFileOrDeviceNeverStarts)
{
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	{
		Vyr::LinuxAudioRecorder noFolder(Vyr::LuaStateHandle{}, allocator, "/no/such/folder/take.aiff",
			std::make_unique<RampDevice>(100));
		noFolder.StartRecording();
		EXPECT_FALSE(noFolder.IsRecording());

		auto device = std::make_unique<RampDevice>(100);
		device->openable = false;
		Vyr::LinuxAudioRecorder noDevice(Vyr::LuaStateHandle{}, allocator, nullptr, std::move(device));
		noDevice.StartRecording();
		EXPECT_FALSE(noDevice.IsRecording());
		// Stopping a recorder that never started is allowed, and the request is still noted.
		noDevice.StopRecording();
		EXPECT_TRUE(noDevice.IsStopRequested());
	}
	Vyr_AllocatorDestroy(allocator);
	PlatformAudioSessionManager::DestroyInstance();
}

class LinuxPlayers : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The device is chosen before Init opens the kit, and TearDown goes the other way: it
		// quits first and then switches loopback off.
		Vyr::MixerKit::UseLoopbackDevice(true);
		// The players share the kit; this user keeps it open across them.
		kit = Vyr::MixerKit::Init(VyrTest::kRate, 0);
		ASSERT_NE(nullptr, kit);
	}
	void TearDown() override
	{
		Vyr::MixerKit::Quit();
		Vyr::MixerKit::UseLoopbackDevice(false);
	}

	VyrTest::SoundFolder sounds;
	Vyr::MixerKit* kit = nullptr;
};

TEST_F(LinuxPlayers, TheStreamedPlayerLoopsStopsAndKeepsItsVolume)
{
	Vyr::LinuxStreamSoundPlayer player{Vyr::LuaStateHandle{}};
	ASSERT_TRUE(player.Load(sounds.Level("music.wav", 300, 8000).c_str()));
	player.SetLooping(true);
	player.Play();
	// 700 of a 300-long sound passes the loop point at 300 and at 600, both inside the measured
	// window.
	std::vector<float> looped = Render(*kit, 700);
	EXPECT_GT(Level(looped, 20, 680), 1000.0) << "no gap at the loop";
	player.SetVolume(0.5f);
	EXPECT_FLOAT_EQ(0.5f, player.GetVolume());
	// The reference window 20 to 280 lies within the first pass. Half the volume must give half
	// that level, within 3 per cent.
	EXPECT_NEAR(Level(looped, 20, 280) * 0.5, Level(Render(*kit, 100), 20, 100), Level(looped, 20, 280) * 0.03);
	player.Stop();
	EXPECT_EQ(0.0, Level(Render(*kit, 50), 0, 50));
	EXPECT_FALSE(player.IsPlaying());

	// The same player is loaded again, and looping is turned off because it was switched on above.
	ASSERT_TRUE(player.Load(sounds.Level("other.wav", 100, 8000).c_str()));
	player.SetLooping(false);
	player.Play();
	std::vector<float> once = Render(*kit, 200);
	EXPECT_GT(Level(once, 10, 90), 1000.0);
	EXPECT_EQ(0.0, Level(once, 130, 200));
	EXPECT_FALSE(player.IsPlaying());
}

TEST_F(LinuxPlayers, AnEventSoundPlaysWholeAndIsReleasedWhenDone)
{
	// There is no delete here: after ReleaseOnComplete the sound frees itself once it has
	// finished, so the pointer must not be used after the rendering below.
	auto* sound = new Vyr::LinuxEventSound(Vyr::LuaStateHandle{});
	EXPECT_FALSE(sound->Load((sounds.Path() + "/missing.wav").c_str()));
	// The failed load just before must leave the object able to load another file.
	ASSERT_TRUE(sound->Load(sounds.Level("beep.wav", 100, 8000).c_str()));
	sound->Play();
	EXPECT_TRUE(sound->IsPlaying());
	sound->ReleaseOnComplete();
	std::vector<float> samples = Render(*kit, 200);
	EXPECT_GT(Level(samples, 10, 90), 1000.0);
	EXPECT_EQ(0.0, Level(samples, 130, 200));
}

} // namespace

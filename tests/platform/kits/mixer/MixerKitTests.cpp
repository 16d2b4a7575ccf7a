// The mixing kit on the loopback device: what the channels render, their numbering, fades,
// loops, time limits, streams and the files it refuses.
#include "TestSounds.h"

#include "kits/mixer/Vyr_MixerKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// A real device for the test that runs in real time: OpenAL Soft's null output, chosen before
// the library reads its settings.
const int kNullDriver = setenv("ALSOFT_DRIVERS", "null", 1);

using Vyr::MixerKit;
using Vyr::MixerSound;
using VyrTest::Level;
using VyrTest::Render;

// One call of the finished callback. natural is true when a sound runs out or reaches its play
// duration, and false after a halt, a fade-out or ExpireChannel.
struct FinishedRecord
{
	int channel;
	MixerSound* sound;
	bool natural;
};

class MixerKitTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Has to come before Init, which opens the device. On the loopback device sound advances
		// only when a test renders it, so the tests count in rendered milliseconds and not in real
		// time.
		MixerKit::UseLoopbackDevice(true);
		kit = MixerKit::Init(VyrTest::kRate, 32);
		ASSERT_NE(nullptr, kit);
		// The lambda captures nothing and finds the fixture through userData, so the fixture must
		// outlive the kit. TearDown sees to that by quitting before the members are destroyed.
		kit->SetFinishedCallback(
			[](int channel, ALuint, MixerSound* sound, bool natural, void* userData)
			{
				static_cast<MixerKitTest*>(userData)->finished.push_back({channel, sound, natural});
			},
			this);
	}
	void TearDown() override
	{
		// The kit goes first and the loopback choice after it, so the next kit opens a real device
		// unless it asks for loopback again.
		MixerKit::Quit();
		MixerKit::UseLoopbackDevice(false);
	}

	// The level of one channel playing the full-scale tone alone, as the mixer pans it.
	double Reference()
	{
		MixerSound* tone = kit->LoadSound(sounds.Level("reference.wav", 200, 8000).c_str());
		// Channel 0 must be free, so tests call this before they play anything there.
		EXPECT_EQ(0, kit->PlayChannelTimed(0, tone, 0, -1));
		// Half of the 200 ms tone is rendered, and the first 20 ms are left out of the
		// measurement.
		double level = Level(Render(*kit, 100), 20, 100);
		// The tone is still playing here. Freeing it also gives channel 0 back, which the tests
		// then use again.
		kit->FreeSound(tone);
		// Done last, so that a test counts only the reports of its own channels.
		finished.clear();
		return level;
	}

	VyrTest::SoundFolder sounds;
	MixerKit* kit = nullptr;
	std::vector<FinishedRecord> finished;
};

TEST_F(MixerKitTest, ChannelsRenderTheirSoundAtTheirVolumeAndAStoppedChannelIsSilent)
{
	double full = Reference();
	// Guards the comparisons below: if the reference were silent, they would all pass on silence.
	ASSERT_GT(full, 1000.0);
	// Long enough for all the rendering in this test, 50 + 60 + 60 + 30 = 200 ms, so only the halt
	// can end it.
	MixerSound* tone = kit->LoadSound(sounds.Level("tone.wav", 1000, 8000).c_str());
	ASSERT_NE(nullptr, tone);

	ASSERT_EQ(3, kit->PlayChannelTimed(3, tone, 0, -1));
	EXPECT_NEAR(full, Level(Render(*kit, 50), 10, 50), full * 0.02);

	ASSERT_TRUE(kit->SetVolume(3, 0.5f));
	EXPECT_NEAR(full * 0.5, Level(Render(*kit, 60), 25, 60), full * 0.02) << "after the gain settles";

	ASSERT_TRUE(kit->SetMasterVolume(0.5f));
	// The two volumes multiply: 0.5 for the channel times 0.5 for the master gives a quarter.
	EXPECT_NEAR(full * 0.25, Level(Render(*kit, 60), 25, 60), full * 0.02);
	EXPECT_FALSE(kit->SetMasterVolume(-1.0f));
	EXPECT_FALSE(kit->SetVolume(3, -0.5f));
	// A refused volume changes nothing, so the earlier 0.5 is still there.
	EXPECT_FLOAT_EQ(0.5f, kit->GetVolume(3));

	EXPECT_EQ(1, kit->HaltChannel(3));
	// Measured from the first millisecond and against exactly zero: a halt leaves no tail.
	EXPECT_EQ(0.0, Level(Render(*kit, 30), 0, 30));
	ASSERT_EQ(1u, finished.size());
	EXPECT_EQ(3, finished[0].channel);
	EXPECT_FALSE(finished[0].natural);
}

TEST_F(MixerKitTest, ChannelNumbersAnyFreeChannelAndReservedChannels)
{
	// Nothing is rendered in this test, so no time passes on the loopback device and each channel
	// stays busy until it is halted.
	MixerSound* tone = kit->LoadSound(sounds.Level("tone.wav", 500, 4000).c_str());
	// An argument of -1 asks for the number of channels without changing it.
	EXPECT_EQ(32, kit->AllocateChannels(-1));
	EXPECT_EQ(0, kit->PlayChannelTimed(-1, tone, 0, -1));
	EXPECT_EQ(-1, kit->PlayChannelTimed(0, tone, 0, -1)) << "a busy channel is refused";
	EXPECT_EQ(-1, kit->PlayChannelTimed(32, tone, 0, -1)) << "there is no 33rd channel";
	EXPECT_EQ(-1, kit->PlayChannelTimed(-1, nullptr, 0, -1));

	EXPECT_EQ(4, kit->ReserveChannels(4));
	// Channels 0 to 3 are now reserved and left out of the automatic choice, though 1 to 3 are
	// free, so 4 is the first to be had.
	EXPECT_EQ(4, kit->FindFreeChannel(-1));
	EXPECT_EQ(4, kit->PlayChannelTimed(-1, tone, 0, -1));
	EXPECT_EQ(1, kit->PlayChannelTimed(1, tone, 0, -1)) << "a reserved channel plays when named";
	// Channels 0, 1 and 4 are busy, which leaves 32 - 3 = 29. With true only the 28 unreserved
	// channels count, and of those just channel 4 is busy, which leaves 27.
	EXPECT_EQ(29, kit->CountFreeChannels(false));
	EXPECT_EQ(27, kit->CountFreeChannels(true));
	EXPECT_EQ(3, kit->CountUsedChannels(false));
	EXPECT_EQ(1, kit->CountUsedChannels(true));
	EXPECT_EQ(3, kit->IsChannelActive(-1));
	// A channel out of range gives -1, which differs from 0, an idle channel.
	EXPECT_EQ(-1, kit->IsChannelActive(40));

	ALuint source = kit->GetSource(4);
	EXPECT_NE(0u, source);
	EXPECT_EQ(4, kit->GetChannel(source));
	EXPECT_EQ(-1, kit->GetChannel(0));
	EXPECT_EQ(3, kit->HaltChannel(-1));
	EXPECT_EQ(0, kit->CountUsedChannels(false));
}

TEST_F(MixerKitTest, FadesAreRampsAndAFadeOutEndsTheChannel)
{
	double full = Reference();
	MixerSound* tone = kit->LoadSound(sounds.Level("tone.wav", 2000, 8000).c_str());
	ASSERT_EQ(0, kit->FadeInChannelTimed(0, tone, 0, 200, -1));
	std::vector<float> in = Render(*kit, 300);
	// Below any level, so the first window passes even if it is nearly silent.
	double previous = -1;
	// Eight windows of 25 ms cover the 200 ms fade, and each must be louder than the one before. A
	// jump to full volume would fail at the second window.
	for (int ms = 0; ms < 200; ms += 25)
	{
		double level = Level(in, ms, ms + 25);
		EXPECT_GT(level, previous) << "fading in at " << ms << " ms";
		previous = level;
	}
	EXPECT_NEAR(full, Level(in, 220, 300), full * 0.02);

	ASSERT_EQ(1, kit->FadeOutChannel(0, 200));
	std::vector<float> out = Render(*kit, 300);
	// Above any level the fade can have, so the first window has something to fall from.
	previous = full * 2;
	for (int ms = 0; ms < 200; ms += 25)
	{
		double level = Level(out, ms, ms + 25);
		EXPECT_LT(level, previous) << "fading out at " << ms << " ms";
		previous = level;
	}
	// The tone lasts 2000 ms and only 600 have been rendered, so this silence comes from the fade
	// and not from the end of the sound.
	EXPECT_EQ(0.0, Level(out, 220, 300));
	ASSERT_EQ(1u, finished.size());
	EXPECT_FALSE(finished[0].natural);

	ASSERT_EQ(0, kit->PlayChannelTimed(0, tone, 0, -1));
	EXPECT_NEAR(full, Level(Render(*kit, 50), 10, 50), full * 0.02) << "a fade-out leaves the volume as it was";
	// Unlike FadeOutChannel, this ends at a volume and not in a stop. GetVolume reports the new
	// 0.25 afterwards.
	ASSERT_EQ(1, kit->FadeChannel(0, 100, 0.25f));
	std::vector<float> toQuarter = Render(*kit, 200);
	EXPECT_NEAR(full * 0.25, Level(toQuarter, 120, 200), full * 0.02);
	EXPECT_EQ(1, kit->IsChannelPlaying(0)) << "a fade to a volume keeps playing";
	EXPECT_FLOAT_EQ(0.25f, kit->GetVolume(0));
}

TEST_F(MixerKitTest, LoopsAndTimeLimitsEndWhereTheyShould)
{
	MixerSound* tone = kit->LoadSound(sounds.Level("short.wav", 100, 8000).c_str());
	// The count is of repeats: 2 means three passes of 100 ms, so sound until 300 ms and silence
	// after it.
	ASSERT_EQ(0, kit->PlayChannelTimed(0, tone, 2, -1));
	std::vector<float> looped = Render(*kit, 400);
	EXPECT_GT(Level(looped, 250, 290), 1000.0) << "the third pass still plays";
	EXPECT_EQ(0.0, Level(looped, 320, 400));
	ASSERT_EQ(1u, finished.size());
	EXPECT_TRUE(finished[0].natural);

	// -1 repeats without end, so only the 250 ms limit can stop it, halfway through the third
	// pass. Reaching the limit counts as a natural end.
	ASSERT_EQ(0, kit->PlayChannelTimed(0, tone, -1, 250));
	std::vector<float> limited = Render(*kit, 400);
	EXPECT_GT(Level(limited, 200, 240), 1000.0) << "endless loops keep going";
	EXPECT_EQ(0.0, Level(limited, 270, 400)) << "until the duration ends them";
	ASSERT_EQ(2u, finished.size());
	EXPECT_TRUE(finished[1].natural);

	ASSERT_EQ(0, kit->PlayChannelTimed(0, tone, -1, -1));
	// Sets a stop 50 ms ahead on a channel that has no limit of its own.
	EXPECT_EQ(1, kit->ExpireChannel(0, 50));
	EXPECT_EQ(0.0, Level(Render(*kit, 150), 70, 150));
	ASSERT_EQ(3u, finished.size());
	EXPECT_FALSE(finished[2].natural) << "stopping with a delay is a stop";
}

TEST_F(MixerKitTest, PausedChannelsAreSilentAndResumeWhereTheyStopped)
{
	MixerSound* tone = kit->LoadSound(sounds.Level("tone.wav", 300, 8000).c_str());
	ASSERT_EQ(0, kit->PlayChannelTimed(0, tone, 0, -1));
	Render(*kit, 100);
	EXPECT_EQ(1, kit->PauseChannel(-1));
	EXPECT_EQ(1, kit->IsChannelPaused(0));
	// The pause is longer than the 200 ms still to play, so a channel whose time ran on while
	// paused would have ended and been reported.
	EXPECT_EQ(0.0, Level(Render(*kit, 500), 20, 500));
	EXPECT_TRUE(finished.empty());
	EXPECT_EQ(1, kit->ResumeChannel(0));
	std::vector<float> rest = Render(*kit, 300);
	EXPECT_GT(Level(rest, 20, 180), 1000.0);
	EXPECT_EQ(0.0, Level(rest, 220, 300)) << "the remaining 200 ms, then the end";
	EXPECT_EQ(1u, finished.size());
}

TEST_F(MixerKitTest, StreamsPlayLikeWholeSoundsOnOneChannelAtATime)
{
	double full = Reference();
	std::string path = sounds.Level("long.wav", 1500, 8000);
	// Streams are decoded as they play, so the test is long enough for the queue to be refilled
	// many times.
	MixerSound* stream = kit->LoadStream(path.c_str(), {4096, 6, 3, 2});
	ASSERT_NE(nullptr, stream) << kit->GetLastError();
	EXPECT_FALSE(stream->IsPredecoded());
	EXPECT_EQ(1500, stream->GetDurationMs());
	ASSERT_EQ(0, kit->PlayChannelTimed(0, stream, 0, -1));
	// Channel 1 is free; the refusal is for the stream, which is still playing on channel 0.
	EXPECT_EQ(-1, kit->PlayChannelTimed(1, stream, 0, -1));
	std::vector<float> samples = Render(*kit, 1700);
	// The window covers nearly the whole sound and leaves out 20 ms at each end.
	EXPECT_NEAR(full, Level(samples, 20, 1480), full * 0.02) << "no gaps while the queue refills";
	EXPECT_EQ(0.0, Level(samples, 1520, 1700));
	ASSERT_EQ(1u, finished.size());
	EXPECT_TRUE(finished[0].natural);

	ASSERT_EQ(2, kit->PlayChannelTimed(2, stream, 1, -1));
	// Seeking to 1000 leaves 500 ms of the first pass. The one repeat starts from the beginning
	// and adds 1500, so the sound ends at 2000 ms.
	EXPECT_EQ(1, kit->SeekChannel(2, 1000));
	std::vector<float> sought = Render(*kit, 2200);
	EXPECT_GT(Level(sought, 520, 1980), 1000.0) << "a loop follows the seek";
	EXPECT_EQ(0.0, Level(sought, 2030, 2200));
}

TEST_F(MixerKitTest, FilesThatAreNotSoundsAreRefusedWithAReason)
{
	std::string good = sounds.Level("good.wav", 100, 1000);
	struct Case
	{
		const char* what;
		std::string path;
	};
	// Cut to 30 bytes, the file ends inside its header; 44 bytes is the length of a plain PCM WAV
	// header, so no samples follow. The three-channel file is well formed and is refused only for
	// its channel count.
	const Case cases[] = {
		{"missing", sounds.Path() + "/missing.wav"},
		{"empty", sounds.Text("empty.wav", "")},
		{"truncated", sounds.Truncated("truncated.wav", good, 30)},
		{"header only", sounds.Truncated("header.wav", good, 44)},
		{"not audio", sounds.Text("notes.wav", "these are not samples at all, only words")},
		{"three channels", sounds.Level("three.wav", 100, 1000, 3)},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(nullptr, kit->LoadSound(c.path.c_str())) << c.what;
		// Read before LoadStream runs, so that it is not that call's reason which is tested.
		EXPECT_STRNE("", kit->GetLastError()) << c.what;
		EXPECT_EQ(nullptr, kit->LoadStream(c.path.c_str(), {4096, 4, 2, 1})) << c.what;
	}
	EXPECT_EQ(nullptr, kit->LoadSound(nullptr));
}

TEST_F(MixerKitTest, FormatsThatDecode)
{
	struct Case
	{
		const char* name;
		int format;
	};
	const Case cases[] = {
		{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
		{"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
		{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
		{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
		{"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
	};
	for (const Case& c : cases)
	{
		SF_INFO probe = {0, VyrTest::kRate, 1, c.format, 0, 0};
		// Which formats libsndfile can write depends on how it was built, so one that it lacks is
		// skipped and not failed.
		if (!sf_format_check(&probe))
		{
			continue;
		}
		std::string path = sounds.Level(c.name, 300, 4000, 1, c.format);
		MixerSound* sound = kit->LoadSound(path.c_str());
		ASSERT_NE(nullptr, sound) << c.name << ": " << kit->GetLastError();
		// Wide, 220 to 380 ms, because lossy formats such as MP3 work in whole frames and may pad
		// the sound.
		EXPECT_NEAR(300, sound->GetDurationMs(), 80) << c.name;
		kit->FreeSound(sound);
	}
}

TEST(MixerKitDevice, TheUpdateThreadReportsASoundThatEndsByItself)
{
	// setenv returns 0 on success. It ran while the program's static objects were initialised,
	// before any test could open a device.
	ASSERT_EQ(0, kNullDriver);
	VyrTest::SoundFolder sounds;
	MixerKit* kit = MixerKit::Init(0, 4);
	ASSERT_NE(nullptr, kit);
	EXPECT_FALSE(kit->IsLoopback());
	// Static because the callback captures nothing and so cannot reach local variables. Atomic
	// because it runs on the kit's thread while the test reads.
	static std::atomic<int> finished{0};
	static std::atomic<bool> natural{false};
	static std::thread::id caller;
	static std::atomic<bool> onOtherThread{false};
	// Set before the callback is installed, so the other thread never sees it half written.
	caller = std::this_thread::get_id();
	kit->SetFinishedCallback(
		[](int, ALuint, MixerSound*, bool finishedNaturally, void*)
		{
			natural = finishedNaturally;
			onOtherThread = std::this_thread::get_id() != caller;
			// Raised last: once the waiting loop sees a count, natural and onOtherThread have
			// already been stored.
			++finished;
		},
		nullptr);
	MixerSound* tone = kit->LoadStream(sounds.Level("tone.wav", 100, 4000).c_str(), {4096, 4, 2, 1});
	ASSERT_NE(nullptr, tone);
	ASSERT_EQ(0, kit->PlayChannelTimed(-1, tone, 0, -1));
	// Waits at most 200 × 10 ms, two seconds for a 100 ms sound, and stops at the first report.
	for (int i = 0; i < 200 && finished == 0; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_EQ(1, finished.load());
	EXPECT_TRUE(natural.load());
	EXPECT_TRUE(onOtherThread.load());
	// By the time the end is reported the channel is already free again, with no halt from the
	// test.
	EXPECT_EQ(0, kit->CountUsedChannels(false));
	MixerKit::Quit();
}

} // namespace

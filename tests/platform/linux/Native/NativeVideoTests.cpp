// The Linux host's video: a generated clip (15 red frames, then 15 blue, at 30 frames a
// second) plays into the native video object's picture with its events once each, seeks at
// the timescale's precision, and the full-screen player completes exactly once. Bad files
// fail with the "failed" phase or a completion, never a crash. A clip with a tone plays its
// sound on the mixing kit's loopback device, in step with the picture.
#include "NativeGame.h"

#include "../../kits/mixer/TestSounds.h"
#include "Vyr_TestVideoWriter.h"
#include "kits/mixer/Vyr_MixerKit.h"
#include "linux/Video/Vyr_LinuxVideoObject.h"
#include "linux/Video/Vyr_LinuxVideoPlayer.h"
#include "linux/Video/Vyr_LinuxVideoSound.h"

#include <fstream>

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

class NativeVideoTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		folder = game.Run("return system.pathForFile(nil, system.ResourceDirectory)");
		Vyr::TestVideo clip;
		clip.colorOfFrame = [](int i)
		{ return i < 15 ? 0x0000ffu : 0xff0000u; };
		std::string error;
		ASSERT_TRUE(Vyr::WriteTestVideo(folder + "/clip.mp4", clip, error)) << error;
		// An MP4 box header followed by nonsense.
		static const char kCorrupt[] = "\0\0\0\x18"
									   "ftypmp42 this is not a video";
		std::ofstream(folder + "/corrupt.mp4") << std::string(kCorrupt, sizeof(kCorrupt) - 1);
		std::ofstream(folder + "/notes.mp4") << "plain text, no container at all";
		game.Run("video = native.newVideo(160, 240, 64, 48)\nvideo:addEventListener('video', record)\n");
		video = static_cast<Vyr::LinuxVideoObject*>(game.game.platform.GetNativeViews().GetViews().back());
	}

	void Advance(double seconds, int steps)
	{
		for (int i = 0; i < steps; ++i)
		{
			game.game.platform.AdvanceMedia(seconds);
		}
	}

	// The red and blue of the picture's centre pixel.
	std::pair<int, int> Centre() const
	{
		const auto& frame = video->GetFrame();
		const size_t at = (size_t(video->GetFrameHeight() / 2) * size_t(video->GetFrameWidth()) +
							  size_t(video->GetFrameWidth() / 2)) *
			4;
		return frame.size() > at ? std::make_pair(int(frame[at]), int(frame[at + 2])) : std::make_pair(-1, -1);
	}

	NativeGame game;
	std::string folder;
	Vyr::LinuxVideoObject* video = nullptr;
};

TEST_F(NativeVideoTest, AClipPlaysIntoThePictureWithReadyAndEndedOnce)
{
	EXPECT_EQ("letterbox", game.Run("return video.fillMode"));
	game.Run("video:load('clip.mp4')");
	Advance(0.0, 1);
	EXPECT_EQ(game.Events(), (Lines{"video phase=ready"}));
	EXPECT_EQ(64, video->GetFrameWidth());
	EXPECT_EQ(48, video->GetFrameHeight());
	EXPECT_NEAR(1.0, std::stod(game.Run("return video.totalTime")), 0.05);
	EXPECT_EQ("true", game.Run("return video.isPaused"));
	auto [red, blue] = Centre();
	EXPECT_GT(red, 200);
	EXPECT_LT(blue, 60);

	game.Run("video:play()");
	EXPECT_EQ("false", game.Run("return video.isPaused"));
	Advance(0.1, 7);
	std::tie(red, blue) = Centre();
	EXPECT_LT(red, 60);
	EXPECT_GT(blue, 200);
	Advance(0.1, 10);
	EXPECT_EQ(game.Events(), (Lines{"video phase=ended"}));
	EXPECT_EQ("true", game.Run("return video.isPaused"));
	// Neither the end nor a second load of the same file repeats an event.
	Advance(0.1, 5);
	game.Run("video:play(); video:load('clip.mp4')");
	Advance(0.1, 5);
	EXPECT_TRUE(game.Events().empty());
}

TEST_F(NativeVideoTest, SeeksUseTheTimescaleAndNoArgumentMeansTheStart)
{
	game.Run("video:load('clip.mp4')");
	Advance(0.0, 1);
	const struct
	{
		const char* seek;
		double time;
	} kCases[] = {
		{"video:seek(0.6)", 0.6},
		{"video:seek(0.1234)", 74.0 / 600.0},
		{"video:seek()", 0.0},
		{"video:seek('soon')", 0.0},
		{"video:seek(-3)", 0.0},
	};
	for (const auto& c : kCases)
	{
		game.Run("video:seek(0.3)");
		game.Run(c.seek);
		EXPECT_DOUBLE_EQ(c.time, video->GetCurrentTime()) << c.seek;
	}
	game.Run("video:seek(0.6)");
	auto [red, blue] = Centre();
	EXPECT_GT(blue, 200);
	EXPECT_LT(red, 60);
	game.Run("video:seek(5)");
	EXPECT_NEAR(1.0, video->GetCurrentTime(), 0.05);
}

TEST_F(NativeVideoTest, PlayFromTheEndedListenerStartsAgain)
{
	game.Run("video:addEventListener('video', function(e) if e.phase == 'ended' and not again then again = true "
			 "video:play() end end)");
	game.Run("video:load('clip.mp4'); video:play()");
	Advance(0.1, 12);
	EXPECT_EQ("false", game.Run("return video.isPaused"));
	EXPECT_LT(video->GetCurrentTime(), 0.3);
	Advance(0.1, 12);
	EXPECT_EQ(game.Events(), (Lines{"video phase=ready", "video phase=ended", "video phase=ended"}));
}

TEST_F(NativeVideoTest, PropertiesReadBackWhatWasWritten)
{
	const struct
	{
		const char* write;
		const char* read;
		const char* expected;
	} kCases[] = {
		{"video.fillMode = 'zoomEven'", "video.fillMode", "zoomEven"},
		{"video.fillMode = 'zoomStretch'", "video.fillMode", "zoomStretch"},
		{"video.fillMode = 'sideways'", "video.fillMode", "letterbox"},
		{"video.fillMode = 3", "video.fillMode", "letterbox"},
		{"video.isMuted = true", "video.isMuted", "true"},
		{"video.isToggleEnabled = true", "video.isToggleEnabled", "true"},
		{"video.isPaused = false", "video.isPaused", "true"},
		{"", "video.currentTime", "0"},
		{"", "video.totalTime", "0"},
		{"", "type(video.seek)", "function"},
	};
	for (const auto& c : kCases)
	{
		game.Run(c.write);
		EXPECT_EQ(c.expected, game.Run(std::string("return ") + c.read)) << c.write;
	}
	EXPECT_EQ("nil", game.Run("return video.play({})"));
}

TEST_F(NativeVideoTest, BadFilesFailWithoutACrash)
{
	for (const char* name : {"missing.mp4", "corrupt.mp4", "notes.mp4"})
	{
		game.Run("video:removeSelf() video = native.newVideo(160, 240, 64, 48)\n"
				 "video:addEventListener('video', record)");
		game.Run(std::string("video:load('") + name + "'); video:play()");
		Advance(0.1, 3);
		EXPECT_EQ(game.Events(), (Lines{"video phase=failed"})) << name;
		EXPECT_EQ("true", game.Run("return video.isPaused")) << name;
	}
	EXPECT_TRUE(game.Logged("cannot be played"));
}

// The converter writes whole vector blocks: at widths that are not a multiple of its block, a
// frame sized exactly to the picture used to be overrun.
TEST_F(NativeVideoTest, OddWidthsPlayWholePictures)
{
	for (auto [width, height] : {std::pair{170, 66}, std::pair{13, 64}})
	{
		Vyr::TestVideo clip;
		clip.width = width;
		clip.height = height;
		clip.frameCount = 6;
		std::string error;
		const std::string name = "odd" + std::to_string(width) + ".mp4";
		ASSERT_TRUE(Vyr::WriteTestVideo(folder + "/" + name, clip, error)) << error;
		game.Run("video:removeSelf() video = native.newVideo(160, 240, 64, 48)\n"
				 "video:addEventListener('video', record)");
		video = static_cast<Vyr::LinuxVideoObject*>(game.game.platform.GetNativeViews().GetViews().back());
		game.Run("video:load('" + name + "'); video:play()");
		Advance(0.05, 10);
		EXPECT_EQ(game.Events(), (Lines{"video phase=ready", "video phase=ended"})) << width;
		EXPECT_EQ(width, video->GetFrameWidth());
		EXPECT_EQ(size_t(width) * size_t(height) * 4, video->GetFrame().size());
		auto [red, blue] = Centre();
		EXPECT_GT(red, 200) << width;
		EXPECT_LT(blue, 60) << width;
	}
}

TEST_F(NativeVideoTest, TheFullScreenPlayerCompletesExactlyOnce)
{
	game.Run("media.playVideo('clip.mp4', system.ResourceDirectory, true, record)");
	Vyr::LinuxVideoPlayer* player = game.game.platform.GetLinuxVideoPlayer();
	ASSERT_NE(nullptr, player);
	EXPECT_TRUE(player->IsPresented());
	EXPECT_TRUE(player->ShowsControls());
	Advance(0.1, 5);
	EXPECT_FALSE(player->GetFrame().empty());
	Advance(0.1, 10);
	player->Dismiss();
	Advance(0.1, 3);
	EXPECT_EQ(game.Events(), (Lines{"completion"}));

	game.Run("media.playVideo('clip.mp4', system.ResourceDirectory, false, record)");
	Advance(0.1, 2);
	player = game.game.platform.GetLinuxVideoPlayer();
	player->Dismiss();
	player->Dismiss();
	Advance(0.1, 12);
	EXPECT_EQ(game.Events(), (Lines{"completion"}));

	game.Run("media.playVideo('corrupt.mp4', system.ResourceDirectory, false, record)");
	Advance(0.1, 3);
	EXPECT_EQ(game.Events(), (Lines{"completion"}));
	EXPECT_FALSE(game.game.platform.GetLinuxVideoPlayer()->IsPresented());
}

} // namespace

namespace
{

using VyrTest::NativeGame;

// The mixing kit on its loopback device, kept open by the test so that what the video's
// sound queues can be rendered and measured.
class NativeVideoSoundTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Vyr::MixerKit::UseLoopbackDevice(true);
		kit = Vyr::MixerKit::Init(44100, 0);
		ASSERT_NE(nullptr, kit);
		game = std::make_unique<NativeGame>();
		folder = game->Run("return system.pathForFile(nil, system.ResourceDirectory)");
		Vyr::TestVideo clip;
		clip.frameCount = 60;
		clip.toneHz = 440;
		std::string error;
		ASSERT_TRUE(Vyr::WriteTestVideo(folder + "/tone.mp4", clip, error)) << error;
		clip.toneHz = 0;
		ASSERT_TRUE(Vyr::WriteTestVideo(folder + "/silent.mp4", clip, error)) << error;
	}
	void TearDown() override
	{
		game.reset();
		Vyr::MixerKit::Quit();
		Vyr::MixerKit::UseLoopbackDevice(false);
	}

	// The mean level of the left channel over ms rendered now.
	double Heard(int ms)
	{
		return VyrTest::Level(VyrTest::Render(*kit, ms), 0, ms, kit->GetFrequency());
	}
	// The picture and the device move on together.
	void Play(int steps, int ms = 40)
	{
		for (int i = 0; i < steps; ++i)
		{
			VyrTest::Render(*kit, ms);
			game->game.platform.AdvanceMedia(ms / 1000.0);
		}
	}

	Vyr::MixerKit* kit = nullptr;
	std::unique_ptr<NativeGame> game;
	std::string folder;
};

TEST_F(NativeVideoSoundTest, TheSoundPlaysInStepWithThePictureAndFollowsMutePauseAndSeek)
{
	// Muted before the video is loaded: the sound starts muted.
	game->Run("video = native.newVideo(160, 240, 64, 48); video.isMuted = true; video:load('tone.mp4')");
	auto* video = static_cast<Vyr::LinuxVideoObject*>(game->game.platform.GetNativeViews().GetViews().back());
	const Vyr::LinuxVideoSound* sound = video->GetSound();
	ASSERT_NE(nullptr, sound);
	EXPECT_EQ(22050, sound->GetSampleRate());
	EXPECT_EQ(0.0f, sound->GetGain());
	EXPECT_EQ(0, sound->GetQueuedFrames()) << "nothing is queued before play";

	game->Run("video.isMuted = false; video:play()");
	EXPECT_EQ(1.0f, sound->GetGain());
	EXPECT_TRUE(sound->IsSounding());
	EXPECT_GE(sound->GetQueuedFrames(), int64_t(22050 * Vyr::LinuxVideoSound::kLead));
	// The tone at half full scale: a mean level of about 10000 on the 16-bit scale.
	Play(10);
	EXPECT_GT(Heard(100), 5000.0);
	game->game.platform.AdvanceMedia(0.1);
	EXPECT_EQ(0, sound->GetResyncCount());
	EXPECT_NEAR(video->GetCurrentTime(), sound->GetPosition(), 0.05);
	// Sound stays queued ahead of the picture as it moves on.
	Play(20);
	EXPECT_GE(sound->GetQueuedFrames(), int64_t(22050 * (video->GetCurrentTime() + Vyr::LinuxVideoSound::kLead)) - 2205);

	// The device fades a change of gain in over its next mix; after that, silence.
	game->Run("video.isMuted = true");
	Heard(20);
	EXPECT_EQ(0.0, Heard(50));
	game->Run("video.isMuted = false; video:pause()");
	EXPECT_FALSE(sound->IsSounding());
	Heard(20);
	EXPECT_EQ(0.0, Heard(50));

	game->Run("video:seek(1.5); video:play()");
	EXPECT_NEAR(1.5, sound->GetPosition(), 0.03);
	Play(5);
	EXPECT_GT(Heard(50), 5000.0);

	// A picture that runs away from the sound takes it along.
	const int resyncs = sound->GetResyncCount();
	game->Run("video:seek(0.2)");
	game->game.platform.AdvanceMedia(0.5);
	EXPECT_EQ(resyncs + 1, sound->GetResyncCount());
	EXPECT_NEAR(video->GetCurrentTime(), sound->GetPosition(), 0.03);

	// At the end the sound stops with the picture.
	Play(60);
	EXPECT_EQ("true", game->Run("return video.isPaused"));
	EXPECT_FALSE(sound->IsSounding());
	Heard(20);
	EXPECT_EQ(0.0, Heard(50));

	game->Run("video:load('silent.mp4')");
	EXPECT_EQ(nullptr, video->GetSound()) << "a video without sound has none";
}

TEST_F(NativeVideoSoundTest, TheFullScreenPlayerPlaysTheSoundUntilItIsDone)
{
	game->Run("media.playVideo('tone.mp4', system.ResourceDirectory, false, record)");
	Vyr::LinuxVideoPlayer* player = game->game.platform.GetLinuxVideoPlayer();
	ASSERT_NE(nullptr, player);
	ASSERT_NE(nullptr, player->GetSound());
	Play(5);
	EXPECT_TRUE(player->GetSound()->IsSounding());
	EXPECT_GT(Heard(50), 5000.0);
	player->Dismiss();
	EXPECT_EQ(nullptr, player->GetSound());
	Heard(20);
	EXPECT_EQ(0.0, Heard(50)) << "the sound goes with the player";
	EXPECT_EQ(game->Events(), (VyrTest::Lines{"completion"}));
}

} // namespace

// The audio library as scripts use it: the sound cache and disposed handles, channels and
// completion events, volumes and queries, bad files, and interruptions.
#include "AudioGame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using VyrTest::AudioGame;
using VyrTest::Level;

// Loading a file twice gives equal handles that need two disposals. After the first the sound
// still plays; after the second, disposing or playing it raises an error, which the script catches
// with pcall.
TEST(AudioLibrary, TheSameFileGivesOneHandleFreedOnTheSecondDispose)
{
	AudioGame game(R"(
		local a = audio.loadSound("tone.wav")
		local b = audio.loadSound("tone.wav")
		same = tostring(a == b and a ~= nil)
		audio.dispose(a)
		keptAfterFirst = tostring((audio.play(b)))
		audio.stop()
		audio.dispose(b)
		local ok, err = pcall(audio.dispose, b)
		disposedAgain = tostring(ok) .. " " .. tostring(err)
		local played, playError = pcall(audio.play, b)
		playedDisposed = tostring(played) .. " " .. tostring(playError)
		duration = audio.getDuration(audio.loadSound("short.wav"))
	)");
	// The script runs inside Start, so the globals read below exist only from here on.
	game.Start();
	EXPECT_EQ("true", game.game.Global("same"));
	// The extra parentheses around audio.play in the script keep only its first result, the
	// channel number.
	EXPECT_EQ("1", game.game.Global("keptAfterFirst"));
	EXPECT_THAT(game.game.Global("disposedAgain"),
		::testing::MatchesRegex("false .*audio.dispose: invalid sound object 0x[0-9a-f]+ \\(previously disposed\\?\\)\n"));
	// The message names audio.playChannelTimed although the script called audio.play.
	EXPECT_THAT(game.game.Global("playedDisposed"),
		::testing::MatchesRegex("false .*audio.playChannelTimed: invalid sound object .*"));
	// The fixture writes short.wav with a length of 100, and the duration comes back as that same
	// number.
	EXPECT_EQ("100", game.game.Global("duration"));
}

TEST(AudioLibrary, BadFilesWarnAndGiveNil)
{
	AudioGame game(R"(
		missing = tostring(audio.loadSound("missing.wav"))
		notAudio = tostring(audio.loadSound("notes.wav"))
		empty = tostring(audio.loadStream("empty.wav"))
		notAName = tostring(audio.loadSound({}))
		local ok = pcall(audio.dispose, "not a handle")
		disposeString = tostring(ok)
	)");
	game.Start();
	EXPECT_EQ("nil", game.game.Global("missing"));
	EXPECT_EQ("nil", game.game.Global("notAudio"));
	EXPECT_EQ("nil", game.game.Global("empty"));
	EXPECT_EQ("nil", game.game.Global("notAName"));
	// Disposing a string passes without an error, unlike disposing a handle that has already been
	// freed.
	EXPECT_EQ("true", game.game.Global("disposeString"));
	// Each warning says why: a missing file is not a file that is not a sound.
	EXPECT_EQ(1, game.game.CountLogLines("main.lua:2:audio.loadSound() failed to create sound 'missing.wav': there is no such file"));
	EXPECT_EQ(1, game.game.CountLogLines("audio.loadSound() failed to create sound 'notes.wav': it is not a sound file ("));
	EXPECT_EQ(1, game.game.CountLogLines("audio.loadStream() failed to create stream 'empty.wav': it is not a sound file ("));
}

// Follows one script through its channels. Channel 0 means a free one and gives 1; channel 33 is
// beyond the 32 that exist and is refused with 0 for both results; 5 and 6 are asked for by
// number. That makes 3 in use when the script counts them, just before it stops channel 1.
TEST(AudioLibrary, ChannelsAndCompletionEvents)
{
	AudioGame game(R"(
		tone = audio.loadSound("tone.wav")
		short = audio.loadStream("short.wav")
		events = {}
		local function note(event)
			events[#events + 1] = table.concat({event.name, event.channel, tostring(event.completed),
				tostring(event.handle == tone or event.handle == short), event.phase,
				tostring(event.source == audio.getSourceFromChannel(event.channel))}, ":")
		end
		anyChannel = audio.play(tone, {channel = 0, onComplete = note})
		local c33, s33 = audio.play(tone, {channel = 33})
		refused = c33 .. "," .. s33
		audio.play(short, {channel = 5, onComplete = note})
		audio.play(tone, {channel = 6, onComplete = {}})
		used = audio.usedChannels
		stoppedOne = audio.stop(1)
	)");
	game.Start();
	EXPECT_EQ("1", game.game.Global("anyChannel"));
	EXPECT_EQ("0,0", game.game.Global("refused"));
	EXPECT_EQ("3", game.game.Global("used"));
	EXPECT_EQ("1", game.game.Global("stoppedOne"));
	// The stop happened in the script, but its event is only expected after a further frame.
	game.Frame();
	// The parts are the event name, channel, completed flag, whether the handle is one of the two
	// loaded, the phase, and whether the source matches the channel. Completed is false because
	// the channel was stopped.
	EXPECT_EQ("audio:1:false:true:stopped:true", game.Eval("result = table.concat(events, ';')"));
	// 200 ms outlasts the short sound but not the tone, so channel 5 ends by itself with completed
	// true while channel 6 plays on.
	game.RenderAndFrame(200);
	EXPECT_EQ("audio:1:false:true:stopped:true;audio:5:true:true:stopped:true",
		game.Eval("result = table.concat(events, ';')"));
	EXPECT_EQ("1", game.Eval("result = audio.stop()")) << "channel 6 still plays";
	game.RenderAndFrame(20);
	EXPECT_EQ("audio:1:false:true:stopped:true;audio:5:true:true:stopped:true",
		game.Eval("result = table.concat(events, ';')"))
		<< "a channel without a listener reports nothing";
}

// The two looping tones on channels 2 and 3 account for the counts below, and stay on for the
// rendering at the end.
TEST(AudioLibrary, VolumesQueriesAndTheirWarnings)
{
	AudioGame game(R"(
		tone = audio.loadSound("tone.wav")
		audio.setVolume(0)
		masterZero = audio.getVolume()
		audio.setVolume(1)
		audio.play(tone, {channel = 2, loops = -1})
		audio.play(tone, {channel = 3, loops = -1})
		setOne = tostring(audio.setVolume(0.5, {channel = 2}))
		channelVolume = audio.getVolume({channel = 2})
		negative = tostring(audio.setVolume(-1))
		stopZero = audio.stop(0)
		pausedAll = audio.pause(0)
		activeZero = tostring(audio.isChannelActive(0))
		pausedTwo = tostring(audio.isChannelPaused(2))
		resumedAll = audio.resume()
		free = audio.freeChannels
		total = audio.totalChannels .. "/" .. audio.countTotalChannels()
		unknown = tostring(audio.noSuchKey)
		audio.setSessionProperty(1)
		reserved = audio.reserveChannels(2)
		firstFree = audio.findFreeChannel()
		supports = tostring(audio.supportsSessionProperty)
	)");
	game.Start();
	EXPECT_EQ("0", game.game.Global("masterZero"));
	EXPECT_EQ("true", game.game.Global("setOne"));
	EXPECT_EQ("0.5", game.game.Global("channelVolume"));
	EXPECT_EQ("false", game.game.Global("negative"));
	// Zero means different things to the calls: stop refuses it with a warning, while pause takes
	// it as all channels and answers 2.
	EXPECT_EQ("0", game.game.Global("stopZero"));
	EXPECT_EQ("2", game.game.Global("pausedAll"));
	EXPECT_EQ("false", game.game.Global("activeZero"));
	EXPECT_EQ("true", game.game.Global("pausedTwo"));
	EXPECT_EQ("2", game.game.Global("resumedAll"));
	// 32 channels less the two that play.
	EXPECT_EQ("30", game.game.Global("free"));
	EXPECT_EQ("32/32", game.game.Global("total"));
	EXPECT_EQ("nil", game.game.Global("unknown"));
	EXPECT_EQ("2", game.game.Global("reserved"));
	// Channels 1 and 2 are reserved and 3 is playing, so 4 is the first free one.
	EXPECT_EQ("4", game.game.Global("firstFree"));
	EXPECT_EQ("true", game.game.Global("supports"));
	EXPECT_EQ(1, game.game.CountLogLines("audio.stop() called with 0, negative, or no channel/source."));
	EXPECT_EQ(1, game.game.CountLogLines("main.lua:18:Unsupported key: noSuchKey in audio library"));
	EXPECT_EQ(1, game.game.CountLogLines("audio.setSessionProperty() called with incorrect number of arguments"));
	EXPECT_EQ(1, game.game.CountLogLines("main.lua:10:audio.setVolume() called with a negative volume"));

	// The render: channel 2 at half the level of channel 3; then nothing once stopped.
	std::vector<float> both = game.RenderAndFrame(60);
	// The first 20 ms are left out of the measurement.
	EXPECT_GT(Level(both, 20, 60), 1000.0);
	game.Eval("audio.stop(3)");
	std::vector<float> half = game.RenderAndFrame(60);
	// Together the channels give 1 + 0.5 = 1.5 of the tone's level. With channel 3 stopped 0.5
	// remains, a third of that; the tolerance is 2% of the combined level.
	EXPECT_NEAR(Level(both, 20, 60) / 3.0, Level(half, 20, 60), Level(both, 20, 60) * 0.02);
	game.Eval("audio.stop()");
	EXPECT_EQ(0.0, Level(game.RenderAndFrame(60), 0, 60));
}

// Scripts number channels from 1 and the player from 0, so the script's paused channel 2 is
// channel 1 here.
TEST(AudioLibrary, AnInterruptionResumesOnlyTheChannelsThatWerePlaying)
{
	AudioGame game(R"(
		tone = audio.loadSound("tone.wav")
		audio.play(tone, {channel = 1, loops = -1})
		audio.play(tone, {channel = 2, loops = -1})
		audio.pause(2)
	)");
	game.Start();
	Vyr::PlatformOpenALPlayer& player = game.Player();
	player.BeginInterruption();
	EXPECT_TRUE(player.IsInInterruption());
	// Passing -1 asks about all channels together and gives a count.
	EXPECT_EQ(0, player.IsChannelPlaying(-1));
	EXPECT_EQ(0.0, Level(game.RenderAndFrame(50), 0, 50));
	player.EndInterruption();
	EXPECT_FALSE(player.IsInInterruption());
	EXPECT_EQ(1, player.IsChannelPlaying(0));
	// The script paused this channel before the interruption, so ending the interruption must not
	// start it.
	EXPECT_EQ(1, player.IsChannelPaused(1));

	// Suspending the runtime must follow the same rule: the playing channel falls silent and comes
	// back, and the paused one stays paused.
	game.game.runtime->Suspend(false);
	EXPECT_TRUE(player.IsSuspended());
	EXPECT_EQ(0, player.IsChannelPlaying(0));
	game.game.runtime->Resume(false);
	EXPECT_EQ(1, player.IsChannelPlaying(0));
	EXPECT_EQ(1, player.IsChannelPaused(1));
}

} // namespace

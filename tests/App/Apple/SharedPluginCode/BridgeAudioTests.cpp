/*
 * Tests sounds that Lua loads and plays through the bridge, on a loopback device. The fixture
 * opens the mixer before a test and closes it afterwards. A test starts playback from Lua,
 * advances it with Render, and drains the main queue before it looks for completion events.
 */
#include "BridgeFixture.h"

#include "TestSounds.h"

namespace VyrTest
{
namespace
{

class BridgeAudio : public BridgeFixture
{
protected:
	BridgeAudio()
	{
		// The device is chosen before Init and switched back only after Quit.
		Vyr::MixerKit::UseLoopbackDevice(true);
		fKeep = Vyr::MixerKit::Init(0, 0);
	}
	~BridgeAudio() override
	{
		// Sounds that Lua no longer refers to are finalized while the mixer is still open.
		host.Run("collectgarbage()");
		Vyr::MixerKit::Quit();
		Vyr::MixerKit::UseLoopbackDevice(false);
	}

	std::string Run(const std::string& chunk) { return host.Run(chunk); }

	SoundFolder sounds;
	Vyr::MixerKit* fKeep = nullptr;
};

TEST_F(BridgeAudio, APlayedFileReportsCompletionToItsListener)
{
	std::string path = sounds.Level("short.wav", 50, 8000);
	ASSERT_NE(fKeep, nullptr);
	ASSERT_EQ(Run("done = {} sound = bridge.loadAudio('" + path +
				  "', {onComplete = function(e) done[#done + 1] = e.name .. tostring(e.completed) end})\n"
				  "assert(getmetatable(sound) == audioLib and not sound:isPlaying())\n"
				  "sound:setVolume(0.5) assert(math.abs(sound:getVolume() - 0.5) < 1e-6)\n"
				  "sound:play() assert(sound:isPlaying())"),
		"");
	Render(*fKeep, 200);
	Drain();
	// One entry means one completion, made of the event's name and its completed flag. A volume
	// that is not a number counts as 0.
	ASSERT_EQ(Run("assert(#done == 1 and done[1] == 'audioLibtrue', table.concat(done, ','))\n"
				  "assert(not sound:isPlaying())\n"
				  "sound:setVolume('loud') assert(sound:getVolume() == 0)\n"
				  "assert(sound:dispose() == nil)"),
		"");
}

TEST_F(BridgeAudio, BadFilesListenersAndArgumentsNeverEndTheProcess)
{
	std::string path = sounds.Level("ok.wav", 30, 8000);
	std::string text = sounds.Text("bad.wav", "not a sound");
	// Files that cannot be loaded give nil, while a listener of the wrong type still leaves a
	// sound that plays.
	ASSERT_EQ(Run("assert(bridge.loadAudio('" + host.bundle + "/missing.wav') == nil)\n"
															  "assert(bridge.loadAudio('" +
				  text + "') == nil)\n"
						 "local s = bridge.loadAudio('" +
				  path + "', {onComplete = 5}) assert(s)\n"
						 "s:play()"),
		"");
	EXPECT_NE(host.log.find("Error loading audio: "), std::string::npos);
	Render(*fKeep, 100);
	Drain();
	// A userdata of another type and a plain table must each raise a Lua error when passed as the
	// sound.
	EXPECT_NE(Run("audioLib.play(io.stdout)"), "");
	EXPECT_NE(Run("audioLib.play({})"), "");
}

// The 150 even sounds go through dispose and the 150 odd ones through a full collection. If a load
// fails, the assert reports its index.
TEST_F(BridgeAudio, DisposedAndCollectedSoundsGiveTheirSourcesBack)
{
	std::string path = sounds.Level("many.wav", 20, 8000);
	// Far more sounds than the device has sources: each one is released by dispose or the collector.
	ASSERT_EQ(Run("for i = 1, 300 do\n"
				  "  local s = assert(bridge.loadAudio('" +
				  path + "', {onComplete = function() end}), i)\n"
						 "  if i % 2 == 0 then s:dispose() else s = nil collectgarbage() end\n"
						 "end"),
		"");
	ASSERT_EQ(Run("local s = bridge.loadAudio('" + path + "') s:dispose() s:play() assert(not s:isPlaying())"), "");
}

} // namespace
} // namespace VyrTest

// The media library and the notifier behind its objects: listeners are called on the main
// thread at the next frame, once; completions from other threads, or for objects and states
// that have gone, are dropped safely.
#include "../Runtime/GameFixture.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_Scheduler.h"
#include "Lua/Vyr_LuaContext.h"
#include "Media/Vyr_PlatformAudioRecorder.h"
#include "Media/Vyr_PlatformEventSound.h"
#include "Media/Vyr_PlatformStreamSoundPlayer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace
{

// Counts the fake sounds alive across all tests, so an expected value of 1 or 0 also relies on
// earlier tests having released theirs.
int sLiveSounds = 0;

class FakeEventSound : public Vyr::PlatformEventSound
{
public:
	explicit FakeEventSound(const Vyr::LuaStateHandle& state) :
		PlatformEventSound(state)
	{
		++sLiveSounds;
	}
	~FakeEventSound() override { --sLiveSounds; }
	bool Load(const char*) override { return true; }
	void Play() override { playing = true; }
	void Stop() override {}
	void Pause() override {}
	void Resume() override {}
	void SetVolume(float) override {}
	float GetVolume() const override { return 1.0f; }
	// An idle sound deletes itself at once, so the caller must not touch it afterwards. A playing
	// one only sets the inherited flag, which leaves the deletion until its completion has been
	// handled.
	void ReleaseOnComplete() override
	{
		if (!playing)
		{
			delete this;
			return;
		}
		fReleaseWhenDone = true;
	}
	// As the platform's sound thread finishes it.
	void FinishOnAnotherThread()
	{
		// The join makes the call return only after the callback has run on the other thread, so a
		// test knows the completion is already in when it goes on to the next frame.
		std::thread([this]()
			{
			playing = false;
			NotificationCallback(); })
			.join();
	}

	bool playing = false;
};

class FakeStreamPlayer : public Vyr::PlatformStreamSoundPlayer
{
public:
	using PlatformStreamSoundPlayer::PlatformStreamSoundPlayer;
	// Accepts any path and records it, so a test can see what the library passed even when no such
	// file exists.
	bool Load(const char* path) override
	{
		loaded = path;
		return true;
	}
	void Play() override { ++plays; }
	void Stop() override {}
	void Pause() override {}
	void Resume() override {}
	void SetVolume(float volume) override { fVolume = volume; }
	float GetVolume() const override { return fVolume; }

	std::string loaded;
	int plays = 0;
};

class FakeRecorder : public Vyr::PlatformAudioRecorder
{
public:
	using PlatformAudioRecorder::PlatformAudioRecorder;
	void StartRecording() override { fRecording = true; }
	void StopRecording() override { fRecording = false; }
};

// Hands out the fakes in place of real media objects and records what the library asked for, so
// tests can drive a sound's end and count the plays.
class MediaPlatform : public VyrTest::TestPlatform
{
public:
	using TestPlatform::TestPlatform;

	Vyr::PlatformEventSound* CreateEventSound(const Vyr::LuaStateHandle& state, const char* path) override
	{
		if (!std::filesystem::exists(path))
		{
			// Null is how a missing file is reported; the script then gets nil and the log a
			// warning.
			return nullptr;
		}
		// lastSound does not own the sound: the pointer dangles once ReleaseOnComplete or the
		// completion has deleted it.
		lastSound = new FakeEventSound(state);
		return lastSound;
	}
	void ReleaseEventSound(Vyr::PlatformEventSound* sound) override { sound->ReleaseOnComplete(); }
	void PlayEventSound(Vyr::PlatformEventSound* sound) override
	{
		++eventSoundPlays;
		sound->Play();
	}
	Vyr::PlatformAudioRecorder* CreateAudioRecorder(const Vyr::LuaStateHandle& state, const char* path) override
	{
		// A std::string cannot be built from a null pointer, so a recording without a path is
		// noted as "(none)".
		recorderPath = path ? path : "(none)";
		return new FakeRecorder(state, GetAllocator(), path);
	}
	Vyr::PlatformStreamSoundPlayer* GetAudioPlayer(const Vyr::LuaStateHandle& state) override
	{
		// The player is made on the first request and kept by the platform. Later calls return the
		// same one, whatever state they pass.
		if (!streamPlayer)
		{
			streamPlayer = std::make_unique<FakeStreamPlayer>(state);
		}
		return streamPlayer.get();
	}

	FakeEventSound* lastSound = nullptr;
	int eventSoundPlays = 0;
	std::string recorderPath;
	std::unique_ptr<FakeStreamPlayer> streamPlayer;
};

// Loads the game with one sound file beside main.lua and runs the first frame.
class MediaGame : public VyrTest::BasicGame<MediaPlatform>
{
public:
	explicit MediaGame(const std::string& main) :
		BasicGame({{"main.lua", main}, {"beep.wav", "a sound as far as the fake platform cares"}})
	{
		Run(1);
	}
};

TEST(MediaLibrary, AnEventSoundCompletesOnTheMainThreadAtTheNextFrameAndOnlyOnce)
{
	MediaGame game(R"(
		calls = 0
		sound = media.playEventSound("beep.wav", function(event) calls = calls + 1; name = event.name end)
	)");
	ASSERT_NE(nullptr, game.platform->lastSound);
	EXPECT_EQ(1, game.platform->eventSoundPlays);
	// The script keeps the sound in a global, so it is not collected and this pointer stays valid
	// for the second finish further down.
	game.platform->lastSound->FinishOnAnotherThread();
	EXPECT_EQ("0", game.Eval("result = calls")) << "nothing runs before the frame";
	game.Frame();
	EXPECT_EQ("1 completion", game.Eval("result = calls .. ' ' .. name"));
	// The sound finishes again, but its listener went with the first completion, so the count
	// stays at 1.
	game.platform->lastSound->FinishOnAnotherThread();
	game.Frame();
	EXPECT_EQ("1", game.Eval("result = calls")) << "the listener was one-shot";
}

// A table listener is called through its method named after the event, with the table itself as
// self.
TEST(MediaLibrary, ATableListenerGetsItsCompletionMethodWithItself)
{
	MediaGame game(R"(
		listener = {}
		function listener:completion(event) result = tostring(self == listener) .. " " .. event.name end
		sound = media.newEventSound("beep.wav")
		media.playEventSound(sound, listener)
	)");
	game.platform->lastSound->FinishOnAnotherThread();
	game.Frame();
	// The empty chunk changes nothing, so this reads the result that the listener stored during
	// the frame.
	EXPECT_EQ("true completion", game.Eval(""));
	EXPECT_EQ(1, game.platform->eventSoundPlays);
}

// io.stdout is a userdata too, so being a userdata is not enough: the check has to tell an event
// sound from other kinds, and must raise before the platform is asked to play.
TEST(MediaLibrary, PlayEventSoundTakesOnlyEventSounds)
{
	MediaGame game(R"(
		local ok, err = pcall(media.playEventSound, io.stdout)
		result = tostring(ok) .. " " .. tostring(err)
		missing = tostring(media.newEventSound("missing.wav"))
	)");
	EXPECT_NE(std::string::npos, game.Eval("").find("false")) << game.Eval("");
	EXPECT_NE(std::string::npos, game.Eval("").find("media.EventSound expected")) << game.Eval("");
	EXPECT_EQ(0, game.platform->eventSoundPlays);
	EXPECT_EQ("nil", game.Eval("result = missing"));
	EXPECT_EQ(1, game.CountLogLines("failed to create event sound 'missing.wav'"));
}

// The script keeps no reference to the sound, so the collection finalises it while it is still
// playing.
TEST(MediaLibrary, ASoundCollectedWhilePlayingIsDeletedAfterItsCompletion)
{
	MediaGame game(R"(
		media.playEventSound("beep.wav")
		collectgarbage("collect")
	)");
	// This must stop the test on failure, since the next line uses a pointer that would be
	// dangling if the sound had already been deleted.
	ASSERT_EQ(1, sLiveSounds) << "still playing";
	game.platform->lastSound->FinishOnAnotherThread();
	game.Frame();
	EXPECT_EQ(0, sLiveSounds);
}

TEST(MediaLibrary, CompletionsForGoneObjectsAndStatesAreDropped)
{
	MediaGame game("sound = media.newEventSound('beep.wav', function() result = 'called' end)");
	FakeEventSound* sound = game.platform->lastSound;
	// The sound never played, but its completion is now queued and waits for a frame that comes
	// only after the sound has been collected.
	sound->FinishOnAnotherThread();
	game.Eval("sound = nil; collectgarbage('collect')");
	EXPECT_EQ(0, sLiveSounds) << "not playing: deleted by its finaliser at once";
	game.Frame();
	EXPECT_EQ("nil", game.Eval("")) << "the queued completion found its sound gone";

	// The platform owns the player, so the pointer survives the runtime's reset. The player holds
	// only a handle to the Lua state, which must answer null once the state is gone.
	Vyr::PlatformStreamSoundPlayer* player = game.platform->GetAudioPlayer(game.runtime->GetLuaContext()->GetWeakStateHandle());
	game.runtime.reset();
	EXPECT_EQ(nullptr, player->GetLuaState());
	// Both ways of sending a completion are tried after the state has closed; neither may reach
	// into it.
	player->NotificationCallback();
	player->QueueNotification(new Vyr::CompletionEvent());
}

// Checks that playback settings belong to the latest playSound call, that volumes are held between
// 0 and 1, and that recorder methods work from scripts.
TEST(MediaLibrary, StreamedSoundLoopsVolumesAndRecorders)
{
	MediaGame game(R"(
		media.playSound("beep.wav", true)
		media.setSoundVolume(2)
		high = media.getSoundVolume()
		media.setSoundVolume(-1)
		low = media.getSoundVolume()
		recorder = media.newRecording()
		recorder:startRecording()
		recording = tostring(recorder:isRecording())
		recorder:setSampleRate(22050)
		rate = recorder:getSampleRate()
		unknownMethod = tostring(recorder.noSuchThing)
	)");
	// The player exists by now because the script's first playSound call asked the platform for
	// it.
	FakeStreamPlayer& player = *game.platform->streamPlayer;
	EXPECT_TRUE(player.IsLooping());
	EXPECT_FALSE(player.HasListener());
	EXPECT_EQ(1, player.plays);
	// The second call passes a listener and no loop flag, so it must clear the looping left by the
	// first call as well as set the listener.
	game.Eval("media.playSound('nothing-here.wav', function() end)");
	EXPECT_NE(std::string::npos, player.loaded.find("nothing-here.wav")) << "the path is the platform's to judge";
	EXPECT_FALSE(player.IsLooping());
	EXPECT_TRUE(player.HasListener());
	// The script set 2 and then -1, and reads back 1 and 0.
	EXPECT_EQ("1", game.Eval("result = high"));
	EXPECT_EQ("0", game.Eval("result = low"));
	EXPECT_EQ("(none)", game.platform->recorderPath);
	EXPECT_EQ("true", game.Eval("result = recording"));
	EXPECT_EQ("22050", game.Eval("result = rate"));
	// An unknown name on a recorder reads as nil and raises no error, otherwise the script would
	// have stopped there.
	EXPECT_EQ("nil", game.Eval("result = unknownMethod"));
}

} // namespace

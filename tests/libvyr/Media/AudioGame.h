// A game with sounds in its folder, run by a runtime with the channel player on the kit's
// loopback device, so that a test decides when samples are mixed.
#pragma once

#include "../Runtime/GameFixture.h"
#include "../../platform/kits/mixer/TestSounds.h"

#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "kits/mixer/Vyr_MixerKit.h"

namespace VyrTest
{

class AudioGame
{
public:
	explicit AudioGame(const std::string& main) :
		fLoopback(),
		game({{"main.lua", main}}),
		sounds(game.Folder())
	{
		sounds.Level("tone.wav", 1000, 8000);
		sounds.Level("short.wav", 100, 8000);
		sounds.Text("notes.wav", "not a sound, only words");
		sounds.Text("empty.wav", "");
	}

	// Loads with the channel player and runs the first frame, which runs main.
	void Start()
	{
		Vyr::Runtime::LoadParameters parameters;
		ASSERT_EQ(0, game.runtime->LoadApplication(parameters));
		game.runtime->SetProperty(Vyr::Runtime::kNoInitialFrameProperty, true);
		game.runtime->BeginRunLoop();
		Frame();
	}

	void Frame() { game.Frame(); }

	// Mixes ms of samples and then runs a frame, which delivers what finished meanwhile.
	std::vector<float> RenderAndFrame(int ms)
	{
		std::vector<float> samples;
		if (Vyr::MixerKit* kit = Vyr::MixerKit::Get())
		{
			samples = Render(*kit, ms);
		}
		Frame();
		return samples;
	}

	// Runs a chunk in the game's state and answers the global "result" as text.
	std::string Eval(const std::string& chunk) { return game.Eval(chunk); }

	Vyr::PlatformOpenALPlayer& Player() { return *game.runtime->GetAudioPlayer(); }

private:
	// Set before the game and cleared after it: the kit closes with the game's player.
	struct Loopback
	{
		Loopback() { Vyr::MixerKit::UseLoopbackDevice(true); }
		~Loopback() { Vyr::MixerKit::UseLoopbackDevice(false); }
	} fLoopback;

public:
	Game game;
	SoundFolder sounds;
};

} // namespace VyrTest

// Vyr::LinuxStreamSoundPlayer: the platform's one streamed sound (media.playSound), played
// on a voice of the mixing kit outside the audio library's channels.
#pragma once

#include "Core/Vyr_String.h"
#include "Media/Vyr_PlatformStreamSoundPlayer.h"

namespace Vyr
{

class MixerKit;
class MixerSound;
class MixerVoice;

class LinuxStreamSoundPlayer : public PlatformStreamSoundPlayer
{
public:
	explicit LinuxStreamSoundPlayer(const LuaStateHandle& state);
	~LinuxStreamSoundPlayer() override;

	bool Load(const char* path) override;
	void Play() override;
	void Stop() override;
	void Pause() override;
	void Resume() override;
	void SetVolume(float volume) override;
	float GetVolume() const override;

	bool IsPlaying() const;

private:
	static void Finished(MixerVoice& voice, void* userData);
	void Unload();

	String fPath;
	MixerKit* fKit;
	MixerVoice* fVoice;
	MixerSound* fSound;
};

} // namespace Vyr

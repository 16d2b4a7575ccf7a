// Vyr::LinuxEventSound: a short sound decoded whole and played on a voice of the mixing kit.
#pragma once

#include "Media/Vyr_PlatformEventSound.h"

#include <atomic>

namespace Vyr
{

class MixerKit;
class MixerSound;
class MixerVoice;

class LinuxEventSound : public PlatformEventSound
{
public:
	explicit LinuxEventSound(const LuaStateHandle& state);
	~LinuxEventSound() override;

	bool Load(const char* path) override;
	void Play() override;
	void Stop() override {}
	void Pause() override {}
	void Resume() override {}
	void SetVolume(float) override {}
	float GetVolume() const override { return 1.0f; }
	void ReleaseOnComplete() override;

	bool IsPlaying() const { return fPlaying.load(std::memory_order_acquire); }

private:
	static void Finished(MixerVoice& voice, void* userData);

	MixerKit* fKit;
	MixerVoice* fVoice;
	MixerSound* fSound;
	std::atomic<bool> fPlaying;
};

} // namespace Vyr

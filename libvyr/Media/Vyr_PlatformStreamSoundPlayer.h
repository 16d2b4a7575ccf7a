// Vyr::PlatformStreamSoundPlayer: the platform's one streamed sound (media.playSound); it
// reports the end of the file to its listener as a "completion" event.
#pragma once

#include "Media/Vyr_PlatformNotifier.h"

namespace Vyr
{

class PlatformStreamSoundPlayer : public PlatformNotifier
{
public:
	explicit PlatformStreamSoundPlayer(const LuaStateHandle& state) :
		PlatformNotifier(state, 0)
	{
	}
	~PlatformStreamSoundPlayer() override = default;

	virtual bool Load(const char* path) = 0;
	virtual void Play() = 0;
	virtual void Stop() = 0;
	virtual void Pause() = 0;
	virtual void Resume() = 0;
	virtual void SetVolume(float volume) = 0;
	virtual float GetVolume() const = 0;
	// Any thread: queues the completion event while the state lives.
	virtual void NotificationCallback();

	void SetLooping(bool loop) { fLoop = loop; }
	bool IsLooping() const { return fLoop; }

protected:
	float fVolume = 1.0f;
	bool fLoop = false;
};

} // namespace Vyr

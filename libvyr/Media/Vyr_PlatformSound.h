// Vyr::PlatformSound: what the platform's streamed sound and its event sounds share, a sound
// file under play controls with a volume, reporting its end through the notifier.
#pragma once

#include "Media/Vyr_PlatformNotifier.h"

namespace Vyr
{

class PlatformSound : public PlatformNotifier
{
public:
	explicit PlatformSound(const LuaStateHandle& state) :
		PlatformNotifier(state, 0)
	{
	}
	~PlatformSound() override = default;

	virtual bool Load(const char* path) = 0;
	virtual void Play() = 0;
	virtual void Stop() = 0;
	virtual void Pause() = 0;
	virtual void Resume() = 0;
	virtual void SetVolume(float volume) = 0;
	virtual float GetVolume() const = 0;
	// Any thread: queues the completion event.
	virtual void NotificationCallback() = 0;

protected:
	float fVolume = 1.0f;
	bool fLoop = false;
};

} // namespace Vyr

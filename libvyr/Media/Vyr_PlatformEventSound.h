// Vyr::PlatformEventSound: a short sound played whole (media.playEventSound). A sound whose
// userdata is collected while it plays is deleted after its completion instead.
#pragma once

#include "Events/Vyr_ServiceEvent.h"
#include "Media/Vyr_PlatformNotifier.h"

namespace Vyr
{

class PlatformEventSound : public PlatformNotifier
{
public:
	explicit PlatformEventSound(const LuaStateHandle& state) :
		PlatformNotifier(state, 0)
	{
	}
	~PlatformEventSound() override = default;

	virtual bool Load(const char* path) = 0;
	virtual void Play() = 0;
	virtual void Stop() = 0;
	virtual void Pause() = 0;
	virtual void Resume() = 0;
	virtual void SetVolume(float volume) = 0;
	virtual float GetVolume() const = 0;
	// Any thread: queues the completion event, which carries the sound.
	virtual void NotificationCallback();
	// Deletes the sound now, or after it finishes playing.
	virtual void ReleaseOnComplete() = 0;

	bool IsReleaseWhenDone() const { return fReleaseWhenDone; }

protected:
	float fVolume = 1.0f;
	bool fLoop = false;
	bool fReleaseWhenDone = false;
};

// The completion of an event sound; deleting it after delivery deletes a sound whose release
// was asked for while it played.
class EventSoundCompletionEvent : public CompletionEvent
{
public:
	explicit EventSoundCompletionEvent(PlatformEventSound& sound) :
		fSound(sound),
		fSoundAlive(sound.GetAliveMarker())
	{
	}
	~EventSoundCompletionEvent() override;

private:
	PlatformEventSound& fSound;
	AliveMarker fSoundAlive;
};

} // namespace Vyr

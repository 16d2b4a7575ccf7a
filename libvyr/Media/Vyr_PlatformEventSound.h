// Vyr::PlatformEventSound: a short sound played whole (media.playEventSound). A sound whose
// userdata is collected while it plays is deleted after its completion instead.
#pragma once

#include "Events/Vyr_ServiceEvent.h"
#include "Media/Vyr_PlatformSound.h"

namespace Vyr
{

class PlatformEventSound : public PlatformSound
{
public:
	explicit PlatformEventSound(const LuaStateHandle& state) :
		PlatformSound(state)
	{
	}
	~PlatformEventSound() override = default;

	// Any thread: queues the completion event, which carries the sound.
	void NotificationCallback() override;
	// Deletes the sound now, or after it finishes playing.
	virtual void ReleaseOnComplete() = 0;

	bool IsReleaseWhenDone() const { return fReleaseWhenDone; }

protected:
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

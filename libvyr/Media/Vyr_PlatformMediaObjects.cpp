// The completions of the streamed player and event sounds, and provider sessions.
#include "Media/Vyr_PlatformEventSound.h"
#include "Media/Vyr_PlatformMediaProvider.h"
#include "Media/Vyr_PlatformStreamSoundPlayer.h"
#include "Lua/Vyr_MRuntime.h"

namespace Vyr
{

void PlatformStreamSoundPlayer::NotificationCallback()
{
	if (GetLuaState())
	{
		QueueNotification(new CompletionEvent());
	}
}

void PlatformEventSound::NotificationCallback()
{
	if (GetLuaState())
	{
		QueueNotification(new EventSoundCompletionEvent(*this));
	}
}

EventSoundCompletionEvent::~EventSoundCompletionEvent()
{
	// The reference may outlive its sound, so the marker is asked first. Deleting here rather than
	// in NotificationCallback keeps the sound alive until its event has been delivered.
	if (fSoundAlive.IsAlive() && fSound.IsReleaseWhenDone())
	{
		delete &fSound;
	}
}

void PlatformMediaProvider::BeginSession(MRuntime& runtime)
{
	if (!IsFlag(kDoNotSuspend))
	{
		runtime.Suspend(true);
	}
	fRuntime = &runtime;
}

void PlatformMediaProvider::EndSession()
{
	// fRuntime is null before a session begins and after it ends, so a second EndSession does not
	// resume the runtime again.
	if (!IsFlag(kDoNotSuspend) && fRuntime)
	{
		fRuntime->Resume(true);
	}
	fRuntime = nullptr;
	ReleaseListener();
}

} // namespace Vyr

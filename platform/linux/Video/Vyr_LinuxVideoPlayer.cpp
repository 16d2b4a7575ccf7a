/*
 * Runs one video session from Load through Play to Done. Advance drives it: it adds the elapsed
 * time to fTime, keeps the sound at that time and decodes until the next picture lies ahead. The
 * end of the stream, a failed load and Dismiss all lead to Done, which frees the media and closes
 * the session.
 */
#include "linux/Video/Vyr_LinuxVideoPlayer.h"

#include "Core/Vyr_Log.h"
#include "Events/Vyr_ServiceEvent.h"
#include "linux/Video/Vyr_LinuxVideoDecoder.h"
#include "linux/Video/Vyr_LinuxVideoSound.h"

namespace Vyr
{

LinuxVideoPlayer::LinuxVideoPlayer(const LuaStateHandle& state) :
	PlatformVideoPlayer(state)
{
}

LinuxVideoPlayer::~LinuxVideoPlayer() = default;

int LinuxVideoPlayer::GetFrameWidth() const
{
	return fDecoder ? fDecoder->GetWidth() : 0;
}

int LinuxVideoPlayer::GetFrameHeight() const
{
	return fDecoder ? fDecoder->GetHeight() : 0;
}

bool LinuxVideoPlayer::Load(const char* path, bool isRemote)
{
	// A new video ends the one shown without a completion event.
	fPresented = false;
	fPendingDone = false;
	fFrame.clear();
	fNextFrameTime = -1.0;
	fTime = 0.0;
	fSound.reset();
	fDecoder = std::make_unique<LinuxVideoDecoder>();
	std::string error;
	if (!fDecoder->Open(path ? path : "", error, isRemote))
	{
		Vyr_Log("WARNING: media.playVideo() cannot play %s: %s\n", path ? path : "", error.c_str());
		fDecoder.reset();
		// Held until Play has been called and Advance runs, so a video that does not open still
		// completes like one that ended.
		fPendingDone = true;
		return false;
	}
	if (fDecoder->HasAudio())
	{
		fSound = std::make_unique<LinuxVideoSound>();
		if (!fSound->Open(path, isRemote, error))
		{
			Vyr_Log("WARNING: media.playVideo() plays %s without sound: %s\n", path, error.c_str());
			fSound.reset();
		}
	}
	return true;
}

void LinuxVideoPlayer::Play()
{
	fPresented = true;
	if (fSound && fDecoder)
	{
		fSound->Update(fTime, true);
	}
}

void LinuxVideoPlayer::Advance(double seconds)
{
	if (!fPresented)
	{
		return;
	}
	if (fPendingDone || !fDecoder)
	{
		Done();
		return;
	}
	fTime += seconds;
	if (fSound)
	{
		fSound->Update(fTime, true);
	}
	for (;;)
	{
		if (fNextFrameTime < 0.0)
		{
			double frameTime = 0.0;
			if (!fDecoder->NextFrame(fNextFrame, frameTime))
			{
				Done();
				return;
			}
			fNextFrameTime = frameTime;
		}
		if (fNextFrameTime > fTime && !fFrame.empty())
		{
			return;
		}
		// After a long step this passes over the late pictures and leaves the newest due one in
		// fFrame.
		fFrame.swap(fNextFrame);
		fNextFrameTime = -1.0;
	}
}

void LinuxVideoPlayer::Dismiss()
{
	Done();
}

void LinuxVideoPlayer::Done()
{
	if (!fPresented)
	{
		return;
	}
	// Cleared first, so a listener that calls Dismiss gets no second event.
	fPresented = false;
	fPendingDone = false;
	fDecoder.reset();
	fSound.reset();
	if (GetLuaState() && HasListener())
	{
		Notify("completion", CompletionEvent());
	}
	EndSession();
	SetFlag(kDoNotSuspend, false);
}

} // namespace Vyr

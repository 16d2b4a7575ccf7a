/*
 * Plays one video as a display object and exposes it to Lua. Load opens a decoder, takes the first
 * picture and leaves a pending status, which the next Advance turns into an event. While playing,
 * Advance moves fTime on, DecodeUntil brings fFrame up to it and the sound is given the same time;
 * End closes the run. fPlaying, fAtEnd and fDidEnd together decide whether Play starts, stays
 * paused or rewinds. The static Lua methods check their arguments and forward to the same C++
 * calls.
 */
#include "linux/Video/Vyr_LinuxVideoObject.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Media/Vyr_LuaLibMedia.h"
#include "Platform/Vyr_MPlatform.h"
#include "linux/Video/Vyr_LinuxVideoDecoder.h"
#include "linux/Video/Vyr_LinuxVideoSound.h"

#include "lua.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// Indexed by fFillMode, so the order must match the FillMode enum.
const char* const kFillModes[] = {"letterbox", "zoomEven", "zoomStretch"};

} // namespace

LinuxVideoObject::LinuxVideoObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform,
	const Rect& bounds) :
	LinuxDisplayObject(allocator, views, bounds),
	fPlatform(platform)
{
	SetClassName("Video");
}

// Defined here because the unique_ptr members need the complete decoder and sound classes to
// delete them.
LinuxVideoObject::~LinuxVideoObject() = default;

const LuaProxyVTable& LinuxVideoObject::GetProxyVTable() const
{
	return LuaNativeObjectProxyVTable::Video();
}

int LinuxVideoObject::GetFrameWidth() const
{
	return fDecoder ? fDecoder->GetWidth() : 0;
}

int LinuxVideoObject::GetFrameHeight() const
{
	return fDecoder ? fDecoder->GetHeight() : 0;
}

double LinuxVideoObject::GetTotalTime() const
{
	return fDecoder ? fDecoder->GetDuration() : 0.0;
}

void LinuxVideoObject::Load(const std::string& source, bool isRemote)
{
	if (source == fSource && !source.empty())
	{
		return;
	}
	fSource = source;
	fSound.reset();
	fDecoder = std::make_unique<LinuxVideoDecoder>();
	fFrame.clear();
	// A negative time means that no picture waits in fNextFrame.
	fNextFrameTime = -1.0;
	fTime = 0.0;
	fPlaying = false;
	fAtEnd = false;
	fDidEnd = false;
	std::string error;
	if (!fDecoder->Open(source, error, isRemote))
	{
		Vyr_Log("WARNING: the video %s cannot be played: %s\n", source.c_str(), error.c_str());
		fDecoder.reset();
		fPendingStatus = kFailedStatus;
		return;
	}
	// The first picture is shown before play, as a paused player shows it.
	if (!DecodeUntil(0.0))
	{
		Vyr_Log("WARNING: the video %s has no picture that can be decoded\n", source.c_str());
		fDecoder.reset();
		fPendingStatus = kFailedStatus;
		return;
	}
	if (fDecoder->HasAudio())
	{
		fSound = std::make_unique<LinuxVideoSound>();
		if (!fSound->Open(source, isRemote, error))
		{
			Vyr_Log("WARNING: the video %s plays without sound: %s\n", source.c_str(), error.c_str());
			fSound.reset();
		}
		else
		{
			fSound->SetMuted(fMuted);
		}
	}
	fPendingStatus = kReadyStatus;
}

// Shows the due pictures in turn and keeps the first later one waiting in fNextFrame. At 30
// pictures a second and time 0.1 it passes 0, 0.033, 0.067 and 0.1 and holds 0.133. On false,
// fFrame keeps the last picture taken, if there was one.
bool LinuxVideoObject::DecodeUntil(double time)
{
	for (;;)
	{
		if (fNextFrameTime < 0.0)
		{
			double frameTime = 0.0;
			if (!fDecoder || !fDecoder->NextFrame(fNextFrame, frameTime))
			{
				return false;
			}
			fNextFrameTime = frameTime;
		}
		// The small tolerance lets a picture due right at the clock's time through despite
		// rounding. An empty fFrame takes a picture even before its time.
		if (fNextFrameTime > time + 1e-6 && !fFrame.empty())
		{
			return true;
		}
		// Swapping avoids a copy of the pixels and gives the old buffer back for the next picture.
		fFrame.swap(fNextFrame);
		fNextFrameTime = -1.0;
		++fFrameSerial;
		Changed();
	}
}

void LinuxVideoObject::Advance(double seconds)
{
	if (fPendingStatus != kNoStatus)
	{
		const Status status = fPendingStatus;
		// Cleared before the dispatch, so the status set by a listener that calls Load is kept for
		// the next Advance.
		fPendingStatus = kNoStatus;
		if (status == kFailedStatus)
		{
			DispatchEvent(VideoEvent(VideoEvent::kFailed));
		}
		else if (!fReadyToPlay)
		{
			// Sent once per object: a later load into it sends no second "ready".
			fReadyToPlay = true;
			DispatchEvent(VideoEvent(VideoEvent::kReady));
		}
	}
	// Tested after the event, so a listener that calls Play on "ready" starts the video within
	// this same step.
	if (!fPlaying || !fDecoder || seconds <= 0.0)
	{
		return;
	}
	fTime += seconds;
	if (!DecodeUntil(fTime))
	{
		End();
		return;
	}
	if (fSound)
	{
		fSound->Update(fTime, true);
	}
}

void LinuxVideoObject::End()
{
	const double total = GetTotalTime();
	// A clock that ran past the end goes back to the duration, 5.016 to 5.0 for a five-second
	// video; without a known duration it stays.
	fTime = total > 0.0 ? total : fTime;
	fPlaying = false;
	if (fSound)
	{
		fSound->Stop();
	}
	if (fAtEnd || fInEnded)
	{
		return;
	}
	fAtEnd = true;
	fInEnded = true;
	// Set only around the dispatch: a listener that calls Play now rewinds, while a later Play
	// finds fAtEnd and stays paused until a Seek. fInEnded keeps a nested End from sending the
	// event again.
	fDidEnd = true;
	DispatchEvent(VideoEvent(VideoEvent::kEnded));
	fDidEnd = false;
	fInEnded = false;
}

void LinuxVideoObject::Play()
{
	if (fDidEnd)
	{
		fDidEnd = false;
		Seek(0.0);
	}
	fPlaying = fDecoder != nullptr && !fAtEnd;
	if (fSound)
	{
		fSound->Update(fTime, fPlaying);
	}
}

void LinuxVideoObject::Pause()
{
	fPlaying = false;
	if (fSound)
	{
		fSound->Update(fTime, false);
	}
}

void LinuxVideoObject::Seek(double seconds)
{
	fDidEnd = false;
	if (!fDecoder)
	{
		return;
	}
	const double total = GetTotalTime();
	// Rounds to 1/600 of a second: 1.2345 becomes 741/600, or 1.235. Negative and NaN input
	// becomes 0.
	double time = std::round((seconds > 0.0 ? seconds : 0.0) * kTimescale) / kTimescale;
	if (total > 0.0 && time > total)
	{
		time = total;
	}
	if (!fDecoder->Seek(time))
	{
		return;
	}
	fTime = time;
	fAtEnd = false;
	// The waiting picture belongs to the old position, and the emptied fFrame makes DecodeUntil
	// accept the first one after the jump.
	fNextFrameTime = -1.0;
	fFrame.clear();
	if (!DecodeUntil(time))
	{
		fAtEnd = true;
	}
	if (fSound)
	{
		fSound->Restart(time);
		fSound->Update(fTime, fPlaying);
	}
}

int LinuxVideoObject::ValueForKey(lua_State* L, const char* key) const
{
	static const struct
	{
		const char* name;
		lua_CFunction method;
	} kMethods[] = {{"load", LoadMethod}, {"play", PlayMethod}, {"pause", PauseMethod}, {"seek", SeekMethod}};
	for (const auto& method : kMethods)
	{
		if (std::strcmp(key, method.name) == 0)
		{
			Lua::PushCachedFunction(L, method.method);
			return 1;
		}
	}
	if (std::strcmp(key, "currentTime") == 0)
	{
		lua_pushnumber(L, fTime);
	}
	else if (std::strcmp(key, "totalTime") == 0)
	{
		lua_pushnumber(L, GetTotalTime());
	}
	else if (std::strcmp(key, "isMuted") == 0)
	{
		lua_pushboolean(L, fMuted);
	}
	else if (std::strcmp(key, "isPaused") == 0)
	{
		lua_pushboolean(L, !fPlaying);
	}
	else if (std::strcmp(key, "fillMode") == 0)
	{
		lua_pushstring(L, kFillModes[fFillMode]);
	}
	else if (std::strcmp(key, "isToggleEnabled") == 0)
	{
		lua_pushboolean(L, fToggleEnabled);
	}
	else
	{
		return LinuxDisplayObject::ValueForKey(L, key);
	}
	return 1;
}

bool LinuxVideoObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	if (std::strcmp(key, "isMuted") == 0)
	{
		// Kept for a video loaded later, too.
		fMuted = lua_toboolean(L, valueIndex) != 0;
		if (fSound)
		{
			fSound->SetMuted(fMuted);
		}
	}
	else if (std::strcmp(key, "fillMode") == 0)
	{
		// Tested by type because lua_tostring would also take a number and convert it in place.
		// Other types leave the mode alone; an unknown name means letterbox.
		if (lua_type(L, valueIndex) == LUA_TSTRING)
		{
			const char* name = lua_tostring(L, valueIndex);
			fFillMode = std::strcmp(name, "zoomEven") == 0 ? kZoomEven
				: std::strcmp(name, "zoomStretch") == 0    ? kZoomStretch
														   : kLetterbox;
			Changed();
		}
	}
	else if (std::strcmp(key, "isToggleEnabled") == 0)
	{
		fToggleEnabled = lua_toboolean(L, valueIndex) != 0;
	}
	else if (std::strcmp(key, "isPaused") == 0 || std::strcmp(key, "load") == 0 || std::strcmp(key, "play") == 0 ||
		std::strcmp(key, "pause") == 0 || std::strcmp(key, "seek") == 0)
	{
	}
	else
	{
		return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
	}
	return true;
}

LinuxVideoObject* LinuxVideoObject::Receiver(lua_State* L)
{
	return static_cast<LinuxVideoObject*>(Lua::GetDisplayObjectWithVTable(L, 1, &LuaNativeObjectProxyVTable::Video()));
}

// video:load(path [, baseDir or media.RemoteSource])
int LinuxVideoObject::LoadMethod(lua_State* L)
{
	LinuxVideoObject* video = Receiver(L);
	if (!video || lua_type(L, 2) != LUA_TSTRING)
	{
		return 0;
	}
	const char* name = lua_tostring(L, 2);
	const bool remote = lua_touserdata(L, 3) == LuaLibMedia::RemoteSourceConstant();
	if (remote)
	{
		video->Load(name, true);
		return 0;
	}
	// Without a directory constant the name is looked up in the resource directory.
	const int kind = lua_islightuserdata(L, 3)
		? EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, 3), MPlatform::kDirectoryKindCount,
			  MPlatform::kResourceDirectory)
		: MPlatform::kResourceDirectory;
	String path(video->fPlatform.GetAllocator());
	video->fPlatform.PathForFile(name, kind, 0, path);
	video->Load(path.IsEmpty() ? std::string(name) : std::string(path.GetString()), false);
	return 0;
}

int LinuxVideoObject::PlayMethod(lua_State* L)
{
	if (LinuxVideoObject* video = Receiver(L))
	{
		video->Play();
	}
	return 0;
}

int LinuxVideoObject::PauseMethod(lua_State* L)
{
	if (LinuxVideoObject* video = Receiver(L))
	{
		video->Pause();
	}
	return 0;
}

int LinuxVideoObject::SeekMethod(lua_State* L)
{
	if (LinuxVideoObject* video = Receiver(L))
	{
		// A string such as "5" is not a number by type, so it seeks to 0, as a missing argument
		// does.
		video->Seek(lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : 0.0);
	}
	return 0;
}

} // namespace Vyr

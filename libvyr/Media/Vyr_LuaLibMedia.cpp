// The media library: event sounds and the streamed sound, recorders, then the platform's
// pickers and video player, which report through their providers' "completion" events.
#include "Media/Vyr_LuaLibMedia.h"

#include "Core/Vyr_String.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Media/Vyr_PlatformAudioRecorder.h"
#include "Media/Vyr_PlatformEventSound.h"
#include "Media/Vyr_PlatformMediaProvider.h"
#include "Media/Vyr_PlatformStreamSoundPlayer.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Initialize registers the metatables under these names, and the checks of userdata arguments look
// them up again, so both must use the same constant.
const char kEventSoundMetatable[] = "media.EventSound";
const char kRecorderMetatable[] = "media.AudioRecorder";

// Must agree with the characters of SourceConstantsBase and the indices in Initialize, where
// Camera is 1 of 0 to 2.
constexpr int kSourceCount = 3;
constexpr int kCameraSource = 1;

// Points into the context, which keeps ownership. Null when the state has no context, and the
// callers then create nothing.
const LuaStateHandle* StateHandle(lua_State* L)
{
	LuaContext* context = LuaContext::GetContext(L);
	return context ? &context->GetWeakStateHandle() : nullptr;
}

// Anything but a light userdata, nil included, counts as source 0, PhotoLibrary.
int ReadSource(lua_State* L, int index)
{
	return lua_islightuserdata(L, index) ? EnumForUserdata(LuaLibMedia::SourceConstantsBase(),
											   lua_touserdata(L, index), kSourceCount, 0)
										 : 0;
}

// The path of (file name, optional directory constant) at index; next is the index after them.
bool ReadPath(lua_State* L, int index, String& path, int& next)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	if (!platform || lua_type(L, index) != LUA_TSTRING)
	{
		// Set on failure as well, so next is defined whichever way the function returns. Numbers
		// are refused here, unlike in audio.loadSound.
		next = index + 1;
		return false;
	}
	next = Lua::PathForFileArgs(L, *platform, index, path);
	return !path.IsEmpty();
}

// Leaves exactly one value on the stack, the new userdata or nil, which both callers return to
// Lua.
PlatformEventSound* NewEventSound(lua_State* L)
{
	String path(LuaContext::GetAllocator(L));
	int next = 2;
	PlatformEventSound* sound = nullptr;
	const LuaStateHandle* state = StateHandle(L);
	if (state && ReadPath(L, 1, path, next))
	{
		sound = LuaContext::GetPlatform(L)->CreateEventSound(*state, path.GetString());
	}
	if (!sound)
	{
		OrvaneLuaWarning(L, "failed to create event sound '%s'", lua_tostring(L, 1) ? lua_tostring(L, 1) : "");
		lua_pushnil(L);
		return nullptr;
	}
	// Must come before the push. With a file name alone next is 2, the slot the new userdata will
	// take, and the sound itself would then be read as its listener.
	sound->SetListener(next);
	Lua::PushUserdata(L, sound, kEventSoundMetatable);
	return sound;
}

int NewEventSoundFunction(lua_State* L)
{
	NewEventSound(L);
	return 1;
}

int PlayEventSound(lua_State* L)
{
	PlatformEventSound* sound = nullptr;
	// lua_isuserdata is true for light userdata as well, which has no metatable of its own kind
	// and cannot be an event sound, so it is sent to the other branch.
	if (lua_isuserdata(L, 1) && !lua_islightuserdata(L, 1))
	{
		// Only an event sound is played; any other userdata is an argument error.
		sound = static_cast<PlatformEventSound*>(Lua::CheckUserdata(L, 1, kEventSoundMetatable));
		if (sound)
		{
			sound->SetListener(2);
		}
		// Gives this branch one result on top, as NewEventSound does in the other, so
		// playEventSound returns the sound in both cases.
		lua_pushvalue(L, 1);
	}
	else
	{
		sound = NewEventSound(L);
	}
	if (sound)
	{
		LuaContext::GetPlatform(L)->PlayEventSound(sound);
	}
	return 1;
}

int EventSoundFinalizer(lua_State* L)
{
	// The sound goes back to the platform that created it and is not deleted here. The box is
	// emptied afterwards, so a second call does nothing.
	void** box = static_cast<void**>(luaL_checkudata(L, 1, kEventSoundMetatable));
	if (*box)
	{
		if (MPlatform* platform = LuaContext::GetPlatform(L))
		{
			platform->ReleaseEventSound(static_cast<PlatformEventSound*>(*box));
		}
		*box = nullptr;
	}
	return 0;
}

PlatformStreamSoundPlayer* StreamPlayer(lua_State* L)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	const LuaStateHandle* state = StateHandle(L);
	return platform && state ? platform->GetAudioPlayer(*state) : nullptr;
}

int PlaySound(lua_State* L)
{
	PlatformStreamSoundPlayer* player = StreamPlayer(L);
	if (!player)
	{
		return 0;
	}
	// Without a file name nothing is loaded and the player goes on with the sound it has; the loop
	// flag or listener is still looked for at index 2.
	int next = 2;
	if (lua_type(L, 1) == LUA_TSTRING)
	{
		String path(LuaContext::GetAllocator(L));
		if (!ReadPath(L, 1, path, next))
		{
			OrvaneLuaWarning(L, "media.playSound() could not load sound from path '%s'", lua_tostring(L, 1));
			return 0;
		}
		player->Load(path.GetString());
	}
	// Looping and a listener exclude each other. playSound("a.mp3", true) drops the listener and
	// loops, while a function in that place turns looping off and is set as the listener.
	if (lua_isboolean(L, next))
	{
		player->ReleaseListener();
		player->SetLooping(lua_toboolean(L, next) != 0);
	}
	else
	{
		player->SetLooping(false);
		// A call with a file name alone has no listener argument, so SetListener is not called.
		if (lua_gettop(L) > 1)
		{
			player->SetListener(next);
		}
	}
	player->Play();
	return 0;
}

int PauseSound(lua_State* L)
{
	if (PlatformStreamSoundPlayer* player = StreamPlayer(L))
	{
		player->Pause();
	}
	return 0;
}

int StopSound(lua_State* L)
{
	if (PlatformStreamSoundPlayer* player = StreamPlayer(L))
	{
		player->Stop();
	}
	return 0;
}

int GetSoundVolume(lua_State* L)
{
	PlatformStreamSoundPlayer* player = StreamPlayer(L);
	lua_pushnumber(L, player ? player->GetVolume() : 0.0);
	return 1;
}

int SetSoundVolume(lua_State* L)
{
	float volume = float(luaL_checknumber(L, 1));
	// Clamps to 0 to 1: 1.5 is set as 1 and -0.2 as 0, without a warning.
	volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
	if (PlatformStreamSoundPlayer* player = StreamPlayer(L))
	{
		player->SetVolume(volume);
	}
	return 0;
}

// Called after the listener is set and before the provider is shown or played. Without a runtime
// the flag is still set but no session begins.
void OpenSession(lua_State* L, PlatformMediaProvider& provider)
{
	provider.SetFlag(PlatformMediaProvider::kDoNotSuspend, true);
	if (MRuntime* runtime = LuaContext::GetRuntime(L))
	{
		provider.BeginSession(*runtime);
	}
}

int PlayVideo(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		return 0;
	}
	MPlatform* platform = LuaContext::GetPlatform(L);
	const LuaStateHandle* state = StateHandle(L);
	PlatformVideoPlayer* player = platform && state ? platform->GetVideoPlayer(*state) : nullptr;
	if (!player)
	{
		return 0;
	}
	const char* name = lua_tostring(L, 1);
	// The constant is recognised by its address, not its content. A remote name is used as it
	// stands, without a directory being looked up for it.
	bool remote = lua_touserdata(L, 2) == LuaLibMedia::RemoteSourceConstant();
	String path(LuaContext::GetAllocator(L));
	if (remote)
	{
		path.Set(name);
	}
	else
	{
		int kind = lua_islightuserdata(L, 2) ? EnumForUserdata(Lua::DirectoryConstantsBase(),
												   lua_touserdata(L, 2), MPlatform::kDirectoryKindCount, 0)
											 : MPlatform::kResourceDirectory;
		platform->PathForFile(name, kind, 0, path);
	}
	// A directory or remote constant moves the later arguments by one: the controls flag is at 3
	// and the listener at 4 with it, at 2 and 3 without.
	int next = lua_islightuserdata(L, 2) ? 3 : 2;
	if (path.IsEmpty())
	{
		OrvaneLuaWarning(L, "media.playVideo() could not load video from path '%s'", name);
		return 0;
	}
	// Source, controls, listener and session are all set up before Play, so that playback starts
	// with its listener in place.
	player->Load(path.GetString(), remote);
	player->SetFlag(PlatformMediaProvider::kShowControls, lua_toboolean(L, next) != 0);
	player->SetListener(next + 1);
	OpenSession(L, *player);
	player->Play();
	return 0;
}

PlatformImageProvider* ImageProvider(lua_State* L)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	const LuaStateHandle* state = StateHandle(L);
	return platform && state ? platform->GetImageProvider(*state) : nullptr;
}

PlatformVideoProvider* VideoProvider(lua_State* L)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	const LuaStateHandle* state = StateHandle(L);
	return platform && state ? platform->GetVideoProvider(*state) : nullptr;
}

// A destination file table {filename, baseDir}: its path, or empty.
void ReadDestination(lua_State* L, int index, String& path)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	if (!platform || !lua_istable(L, index))
	{
		return;
	}
	// Pushed in this order, the two fields lie at -2 and -1 like a file name and directory passed
	// as arguments, which lets PathForFileArgs read them. The index must be absolute: after the
	// first push a negative one would point at another value.
	lua_getfield(L, index, "filename");
	lua_getfield(L, index, "baseDir");
	if (lua_type(L, -2) == LUA_TSTRING)
	{
		Lua::PathForFileArgs(L, *platform, -2, path);
	}
	lua_pop(L, 2);
}

// Shows the image provider with the listener at listenerIndex (or none found there).
void ShowImages(lua_State* L, int source, int listenerIndex, const String& destination)
{
	PlatformImageProvider* provider = ImageProvider(L);
	if (!provider)
	{
		return;
	}
	// 0 is no valid stack index, so it can mean that no listener was given.
	if (listenerIndex != 0)
	{
		provider->SetListener(listenerIndex);
	}
	OpenSession(L, *provider);
	// An empty path becomes null, so the provider can tell that no destination file was asked for.
	provider->Show(source, destination.IsEmpty() ? nullptr : destination.GetString(), L);
}

int Show(lua_State* L)
{
	int top = lua_gettop(L);
	int source = ReadSource(L, 1);
	String destination(LuaContext::GetAllocator(L));
	ReadDestination(L, 3, destination);
	int listener = 0;
	// Tested before the plain table case, because a table can itself be a listener; otherwise its
	// "listener" field would be looked up instead.
	if (Lua::IsListener(L, 2, "completion"))
	{
		listener = 2;
	}
	else if (lua_istable(L, 2))
	{
		lua_getfield(L, 2, "listener");
		// The field stays on the stack, since its index is what ShowImages needs; the lua_settop
		// at the end removes it.
		listener = lua_isnil(L, -1) ? 0 : lua_gettop(L);
	}
	ShowImages(L, source, listener, destination);
	lua_settop(L, top);
	return 0;
}

// Returns the absolute index of the listener, or 0. The field is left on the stack even when it is
// nil, so callers must restore the top themselves.
int OptionListener(lua_State* L, int index)
{
	if (!lua_istable(L, index))
	{
		return 0;
	}
	lua_getfield(L, index, "listener");
	return lua_isnil(L, -1) ? 0 : lua_gettop(L);
}

int SelectPhoto(lua_State* L)
{
	int top = lua_gettop(L);
	int source = 0;
	String destination(LuaContext::GetAllocator(L));
	if (lua_istable(L, 1))
	{
		lua_getfield(L, 1, "mediaSource");
		source = ReadSource(L, -1);
		lua_getfield(L, 1, "destination");
		// The absolute index of the value just pushed, as ReadDestination cannot work with -1.
		ReadDestination(L, lua_gettop(L), destination);
	}
	ShowImages(L, source, OptionListener(L, 1), destination);
	lua_settop(L, top);
	return 0;
}

int CapturePhoto(lua_State* L)
{
	int top = lua_gettop(L);
	String destination(LuaContext::GetAllocator(L));
	// The options are taken from the last argument, wherever it stands, and 0 means that there are
	// none.
	int options = top > 0 && lua_istable(L, top) ? top : 0;
	if (options)
	{
		lua_getfield(L, options, "destination");
		ReadDestination(L, lua_gettop(L), destination);
	}
	ShowImages(L, kCameraSource, options ? OptionListener(L, options) : 0, destination);
	lua_settop(L, top);
	return 0;
}

void ShowVideos(lua_State* L, int source, int listener, int maxDuration, int quality)
{
	PlatformVideoProvider* provider = VideoProvider(L);
	if (!provider)
	{
		return;
	}
	if (listener != 0)
	{
		provider->SetListener(listener);
	}
	OpenSession(L, *provider);
	provider->Show(source, L, maxDuration, quality);
}

int SelectVideo(lua_State* L)
{
	int top = lua_gettop(L);
	int source = 0;
	if (lua_istable(L, 1))
	{
		lua_getfield(L, 1, "mediaSource");
		source = ReadSource(L, -1);
	}
	// No duration limit and quality 0, the same values CaptureVideo starts from when its options
	// are left out.
	ShowVideos(L, source, OptionListener(L, 1), -1, 0);
	lua_settop(L, top);
	return 0;
}

int CaptureVideo(lua_State* L)
{
	int top = lua_gettop(L);
	int maxDuration = -1;
	int quality = 0;
	if (lua_istable(L, 1))
	{
		lua_getfield(L, 1, "preferredMaxDuration");
		maxDuration = lua_type(L, -1) == LUA_TNUMBER ? int(lua_tointeger(L, -1)) : -1;
		lua_getfield(L, 1, "preferredQuality");
		// "high" is 2, "medium" 1 and "low" 0. Another name draws a warning and stays at 0, while
		// a value that is not a string is passed over in silence.
		if (const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr)
		{
			if (strcmp(name, "high") == 0)
			{
				quality = 2;
			}
			else if (strcmp(name, "medium") == 0)
			{
				quality = 1;
			}
			else if (strcmp(name, "low") != 0)
			{
				OrvaneLuaWarning(L, "media.captureVideo() quality '%s' is not recognized.  Defaulting to 'low'", name);
			}
		}
	}
	ShowVideos(L, kCameraSource, OptionListener(L, 1), maxDuration, quality);
	lua_settop(L, top);
	return 0;
}

int Save(lua_State* L)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	const char* name = lua_tostring(L, 1);
	if (!platform || !name)
	{
		OrvaneLuaError(L, "media.save() file '%s' does not exist", name ? name : "");
		return 0;
	}
	int kind = lua_islightuserdata(L, 2) ? EnumForUserdata(Lua::DirectoryConstantsBase(),
											   lua_touserdata(L, 2), MPlatform::kDirectoryKindCount, 0)
										 : MPlatform::kResourceDirectory;
	String path(LuaContext::GetAllocator(L));
	// With kTestFileExists an empty path stands for a missing file too, which is why the error
	// below can say so; PlayVideo passes 0 and does not ask for that test.
	platform->PathForFile(name, kind, MPlatform::kTestFileExists, path);
	if (path.IsEmpty())
	{
		OrvaneLuaError(L, "media.save() file '%s' does not exist", name);
		return 0;
	}
	platform->SaveImageToPhotoLibrary(path.GetString());
	return 0;
}

int HasSource(lua_State* L)
{
	int source = ReadSource(L, 1);
	PlatformImageProvider* provider = ImageProvider(L);
	// Two results, access first and support second, and both are false when there is no provider.
	lua_pushboolean(L, provider && provider->CanAccess(source));
	lua_pushboolean(L, provider && provider->Supports(source));
	return 2;
}

int NewRecording(lua_State* L)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	const LuaStateHandle* state = StateHandle(L);
	// The string goes to the platform as given, without a directory lookup, and anything else
	// becomes null.
	const char* path = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
	PlatformAudioRecorder* recorder = platform && state ? platform->CreateAudioRecorder(*state, path) : nullptr;
	if (!recorder)
	{
		OrvaneLuaWarning(L, "failed to create audio recorder '%s'", path ? path : "");
		lua_pushnil(L);
		return 1;
	}
	Lua::PushUserdata(L, recorder, kRecorderMetatable);
	return 1;
}

PlatformAudioRecorder* CheckRecorder(lua_State* L)
{
	void** box = static_cast<void**>(luaL_checkudata(L, 1, kRecorderMetatable));
	// The box is empty once the finalizer has run. luaL_argerror does not return, so the recorder
	// methods get a pointer that is not null.
	if (!*box)
	{
		luaL_argerror(L, 1, "the recorder has been released");
	}
	return static_cast<PlatformAudioRecorder*>(*box);
}

int StartRecording(lua_State* L)
{
	CheckRecorder(L)->StartRecording();
	return 0;
}

int StopRecording(lua_State* L)
{
	CheckRecorder(L)->StopRecording();
	return 0;
}

int GetSampleRate(lua_State* L)
{
	lua_pushinteger(L, lua_Integer(CheckRecorder(L)->GetSampleRate()));
	return 1;
}

int SetSampleRate(lua_State* L)
{
	PlatformAudioRecorder* recorder = CheckRecorder(L);
	float rate = float(luaL_checknumber(L, 2));
	// Written as a negated range so that NaN, which fails both comparisons, is refused too. A rate
	// out of range leaves the recorder as it was.
	if (!(rate > 0.0f && rate <= 384000.0f))
	{
		OrvaneLuaWarning(L, "setSampleRate() needs a rate between 1 and 384000 Hz, not %g", rate);
		return 0;
	}
	recorder->SetSampleRate(uint32_t(rate));
	return 0;
}

int IsRecording(lua_State* L)
{
	lua_pushboolean(L, CheckRecorder(L)->IsRecording());
	return 1;
}

int RecorderIndex(lua_State* L)
{
	void** box = static_cast<void**>(luaL_checkudata(L, 1, kRecorderMetatable));
	const char* key = lua_tostring(L, 2);
	if (!*box || !key)
	{
		return 0;
	}
	// Has no closing null entry, unlike the tables for luaL_register: the loop runs over the
	// array's own length, and a null name would end up in strcmp.
	static const luaL_Reg kMethods[] = {
		{"startRecording", StartRecording},
		{"stopRecording", StopRecording},
		{"getSampleRate", GetSampleRate},
		{"setSampleRate", SetSampleRate},
		{"isRecording", IsRecording},
	};
	for (const luaL_Reg& method : kMethods)
	{
		if (strcmp(key, method.name) == 0)
		{
			Lua::PushCachedFunction(L, method.func);
			return 1;
		}
	}
	return 0;
}

int RecorderFinalizer(lua_State* L)
{
	void** box = static_cast<void**>(luaL_checkudata(L, 1, kRecorderMetatable));
	// The userdata owns its recorder, so it is deleted here, unlike an event sound. Deleting null
	// does nothing, and the box is emptied, so a second call has no effect.
	delete static_cast<PlatformAudioRecorder*>(*box);
	*box = nullptr;
	return 0;
}

} // namespace

const char* LuaLibMedia::SourceConstantsBase()
{
	// One character for each source. The array is static because scripts hold addresses into it
	// for as long as the Lua state lives.
	static const char kBase[] = "012";
	return kBase;
}

const char* LuaLibMedia::RemoteSourceConstant()
{
	// An array of its own, so that its address differs from those of the picture sources even
	// though the characters repeat.
	static const char kRemote[] = "0";
	return kRemote;
}

void LuaLibMedia::Initialize(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"playEventSound", PlayEventSound},
		{"newEventSound", NewEventSoundFunction},
		{"playSound", PlaySound},
		{"pauseSound", PauseSound},
		{"stopSound", StopSound},
		{"getSoundVolume", GetSoundVolume},
		{"setSoundVolume", SetSoundVolume},
		{"playVideo", PlayVideo},
		{"show", Show},
		{"save", Save},
		{"hasSource", HasSource},
		{"capturePhoto", CapturePhoto},
		{"captureVideo", CaptureVideo},
		{"selectPhoto", SelectPhoto},
		{"selectVideo", SelectVideo},
		{"newRecording", NewRecording},
		{nullptr, nullptr},
	};
	int top = lua_gettop(L);
	luaL_register(L, "media", kFunctions);
	const char* sources = SourceConstantsBase();
	lua_pushlightuserdata(L, UserdataForEnum(sources, 0));
	lua_setfield(L, -2, "PhotoLibrary");
	lua_pushlightuserdata(L, UserdataForEnum(sources, 1));
	lua_setfield(L, -2, "Camera");
	lua_pushlightuserdata(L, UserdataForEnum(sources, 2));
	lua_setfield(L, -2, "SavedPhotosAlbum");
	lua_pushlightuserdata(L, const_cast<char*>(RemoteSourceConstant()));
	lua_setfield(L, -2, "RemoteSource");
	lua_settop(L, top);

	// Event sounds have no methods and need just a finalizer. Recorders also need __index, through
	// which recorder:startRecording() finds its function.
	Lua::InitializeGCMetatable(L, kEventSoundMetatable, EventSoundFinalizer);
	static const luaL_Reg kRecorder[] = {
		{"__gc", RecorderFinalizer},
		{"__index", RecorderIndex},
		{nullptr, nullptr},
	};
	Lua::InitializeMetatable(L, kRecorderMetatable, kRecorder);
}

} // namespace Vyr

// The audio library: loading and disposing sounds, playing them on channels, channel
// queries and volumes, the count properties of the audio table and the session properties.
// Lua channels are 1 to 32; channel 0 or none is the player's -1 (any or all channels).
#include "Media/Vyr_LuaLibAudio.h"

#include "Core/Vyr_String.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Media/Vyr_LuaLibOpenAL.h"
#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformAudioSessionManager.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <unistd.h>

#include <cstring>
#include <strings.h>

namespace Vyr
{

namespace
{

// Takes the function name, then the pointer. CheckHandle raises it for a handle the player does
// not know, and GetDuration for a wrong argument.
const char kInvalidHandle[] = "Warning: %s: invalid sound object %p (previously disposed?)\n";

PlatformOpenALPlayer* GetPlayer(lua_State* L)
{
	// Null both for a state without a runtime and for a runtime without a player, so callers need
	// one test for the two cases.
	MRuntime* runtime = LuaContext::GetRuntime(L);
	return runtime ? runtime->GetAudioPlayer() : nullptr;
}

// Functions that need the player answer as a refusing kit would when there is none.
#define VYR_PLAYER_OR(L, result) \
	PlatformOpenALPlayer* player = GetPlayer(L); \
	if (!player) \
	{ \
		return result; \
	}

// Pushes the value and returns the result count, so that a call can stand as the result expression
// of VYR_PLAYER_OR. PushZero works the same way.
int PushFalse(lua_State* L)
{
	lua_pushboolean(L, 0);
	return 1;
}

int PushZero(lua_State* L)
{
	lua_pushinteger(L, 0);
	return 1;
}

// A selector table's channel: "source" wins over "channel"; -1 for neither.
int ChannelFromSelector(lua_State* L, int index, PlatformOpenALPlayer& player)
{
	// Turns the 1-based Lua channel into the player's 0-based one: {channel = 3} gives 2, and
	// {channel = 0} gives -1, the same as an empty table. The type is compared with LUA_TNUMBER,
	// so a numeric string such as "3" is ignored.
	int channel = -1;
	lua_getfield(L, index, "channel");
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		channel = int(lua_tointeger(L, -1)) - 1;
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "source");
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		// Read second, so it overwrites whatever "channel" gave.
		channel = player.GetChannelFromSource(unsigned(lua_tointeger(L, -1)));
	}
	lua_pop(L, 1);
	return channel;
}

// Returns the fallback for a missing field and for one of another type, numeric strings included.
// The stack is left as it was found.
int IntegerField(lua_State* L, int index, const char* key, int fallback)
{
	lua_getfield(L, index, key);
	int value = lua_type(L, -1) == LUA_TNUMBER ? int(lua_tointeger(L, -1)) : fallback;
	lua_pop(L, 1);
	return value;
}

// The handle at index, after the live-handle check; raises the invalid-object error.
void* CheckHandle(lua_State* L, int index, PlatformOpenALPlayer& player, const char* functionName)
{
	void* data = lua_touserdata(L, index);
	if (!player.IsValidHandle(data))
	{
		// luaL_error does not return, so callers can use the result without a test of their own.
		luaL_error(L, kInvalidHandle, functionName, data);
	}
	return data;
}

// Shared body of loadSound and loadStream. Gives one result, a light userdata handle or nil; a
// failed load warns and does not raise an error, so a script can pass the nil on to audio.play.
int Load(lua_State* L, bool stream)
{
	int type = lua_type(L, 1);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
	{
		// Nothing to load: nil rather than whatever the script passed.
		lua_pushnil(L);
		return 1;
	}
	VYR_PLAYER_OR(L, (lua_pushnil(L), 1));
	MPlatform* platform = LuaContext::GetPlatform(L);
	String path(LuaContext::GetAllocator(L));
	// The index after the file arguments, where the stream options may stand. Without a platform
	// the path stays empty, and the load ends in the failure branch below.
	int next = platform ? Lua::PathForFileArgs(L, *platform, 1, path) : 2;
	const char* file = lua_tostring(L, 1);
	void* data = nullptr;
	if (!path.IsEmpty())
	{
		if (!stream)
		{
			data = player->LoadSound(path.GetString());
		}
		else
		{
			// An option that is missing or not a number reaches the player as 0, as do all four
			// when there is no options table.
			int buffer = 0, maxQueue = 0, startup = 0, perUpdate = 0;
			if (lua_istable(L, next))
			{
				buffer = IntegerField(L, next, "bufferSize", 0);
				maxQueue = IntegerField(L, next, "maxQueueBuffers", 0);
				startup = IntegerField(L, next, "startupBuffers", 0);
				perUpdate = IntegerField(L, next, "buffersQueuedPerUpdate", 0);
			}
			data = player->LoadStream(path.GetString(), buffer, maxQueue, startup, perUpdate);
		}
	}
	if (!data)
	{
		// A missing file, a file that is not a sound and a host without sound are told apart.
		const char* what = stream ? "audio.loadStream() failed to create stream" : "audio.loadSound() failed to create sound";
		// The file is tested before the device, so a missing file is reported as missing even on a
		// host without sound. The player's own load error is asked for last, when the file is
		// readable and the player is initialized.
		if (path.IsEmpty() || access(path.GetString(), R_OK) != 0)
		{
			OrvaneLuaWarning(L, "%s '%s': there is no such file", what, file);
		}
		else if (!player->IsInitialized())
		{
			OrvaneLuaWarning(L, "%s '%s': there is no sound device", what, file);
		}
		else
		{
			OrvaneLuaWarning(L, "%s '%s': it is not a sound file (%s)", what, file, player->GetLastLoadError());
		}
		lua_pushnil(L);
		return 1;
	}
	lua_pushlightuserdata(L, data);
	return 1;
}

int LoadSound(lua_State* L)
{
	return Load(L, false);
}

int LoadStream(lua_State* L)
{
	return Load(L, true);
}

int Dispose(lua_State* L)
{
	// Anything but a light userdata is ignored without a word, for example the nil of a failed
	// load. A handle the player no longer knows raises the invalid-object error before FreeSound
	// is reached.
	if (!lua_islightuserdata(L, 1))
	{
		return 0;
	}
	VYR_PLAYER_OR(L, 0);
	player->FreeSound(CheckHandle(L, 1, *player, "audio.dispose"));
	return 0;
}

// Gives two results, the Lua channel and its source, in each path. Without a table the sound goes
// to any channel, with no loops and no listener; with one, the table selects channel, loops,
// duration, fade and onComplete.
int Play(lua_State* L)
{
	VYR_PLAYER_OR(L, (lua_pushinteger(L, 0), lua_pushinteger(L, 0), 2));
	void* data = lua_islightuserdata(L, 1) ? CheckHandle(L, 1, *player, "audio.playChannelTimed") : nullptr;
	if (!data)
	{
		// Mostly the nil of a load that failed, and said why.
		OrvaneLuaWarning(L, "audio.play() called with %s instead of a sound: nothing plays", luaL_typename(L, 1));
	}
	int used;
	if (lua_istable(L, 2))
	{
		int channel = ChannelFromSelector(L, 2, *player);
		int loops = IntegerField(L, 2, "loops", 0);
		int duration = IntegerField(L, 2, "duration", -1);
		// The inner call is evaluated first and serves as the fallback, so "fadeIn" wins over
		// "fadein" when both are numbers.
		int fadeIn = IntegerField(L, 2, "fadeIn", IntegerField(L, 2, "fadein", 0));
		int reference = PlatformOpenALPlayer::kNoReference;
		lua_getfield(L, 2, "onComplete");
		if (lua_isfunction(L, -1))
		{
			// luaL_ref pops the function it stores, and the other branch pops the value itself, so
			// the stack is level again either way. The registry reference keeps the function from
			// being collected while the sound plays.
			reference = luaL_ref(L, LUA_REGISTRYINDEX);
		}
		else
		{
			lua_pop(L, 1);
		}
		// A fade below 1, the default 0 included, starts the sound without a fade.
		used = fadeIn < 1 ? player->PlayChannelTimed(channel, data, loops, duration)
						  : player->FadeInChannelTimed(channel, data, loops, fadeIn, duration);
		// Must follow the play call, which decides the channel. It is made with kNoReference too,
		// when the table has no onComplete function, so the player is told of the lack of a
		// listener as well.
		player->SetChannelListener(L, used, reference);
	}
	else
	{
		used = player->PlayChannelTimed(-1, data, 0, -1);
		player->SetChannelListener(L, used, PlatformOpenALPlayer::kNoReference);
	}
	// A failed play, -1, becomes channel 0 with source 0. A sound on the player's channel 4 is
	// reported as 5, with the source looked up by the unshifted 4.
	lua_pushinteger(L, used + 1);
	lua_pushinteger(L, used >= 0 ? lua_Integer(player->GetSourceFromChannel(used)) : 0);
	return 2;
}

// pause and resume: a selector table, or a Lua channel (0 and nil for all).
int ChannelArgument(lua_State* L, PlatformOpenALPlayer& player)
{
	// lua_tointeger gives 0 for a missing argument, so pause() becomes -1, all channels, while
	// pause(3) becomes the player's channel 2.
	return lua_istable(L, 1) ? ChannelFromSelector(L, 1, player) : int(lua_tointeger(L, 1)) - 1;
}

// Hides the player's negative answers from scripts: -1 is reported as 0 channels affected.
int PushCount(lua_State* L, int count)
{
	lua_pushinteger(L, count < 0 ? 0 : count);
	return 1;
}

int Pause(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	return PushCount(L, player->PauseChannel(ChannelArgument(L, *player)));
}

int Resume(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	return PushCount(L, player->ResumeChannel(ChannelArgument(L, *player)));
}

// What the caller has to do after reading the argument: a refusal answers 0, an error answers with
// no result at all, and kStopChannel means that channel was set.
enum StopTarget
{
	kStopRefused,
	kStopError,
	kStopChannel,
};

// The channel of stop and stopWithDelay, with their warnings.
StopTarget ReadStopChannel(lua_State* L, int index, PlatformOpenALPlayer& player, const char* name,
	const char* nilHint, int& channel)
{
	// A nil is refused, not read as "all": a variable that was never set would otherwise silence
	// the whole program. The caller passes an index that holds an argument, since an absent one
	// would fall to the default case.
	switch (lua_type(L, index))
	{
	case LUA_TTABLE:
		channel = ChannelFromSelector(L, index, player);
		break;
	case LUA_TNUMBER:
		channel = int(lua_tointeger(L, index)) - 1;
		break;
	case LUA_TNIL:
		OrvaneLuaWarning(L, "%s called with nil. To stop all channels, call %s with %s", name, name, nilHint);
		return kStopRefused;
	default:
		OrvaneLuaError(L, "%s called with unexpected %sparameter type", name,
			index == 1 ? "" : "second ");
		return kStopError;
	}
	// The player takes -1 for all channels, so a 0 or a table with neither channel nor source must
	// not get through: stop({}) would otherwise halt everything.
	if (channel < 0)
	{
		OrvaneLuaWarning(L,
			"%s called with 0, negative, or no channel/source. To stop all channels, call %s with no "
			"parameters",
			name, name);
		return kStopRefused;
	}
	return kStopChannel;
}

int Stop(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	int channel = -1;
	// Tells stop() from stop(nil). The first has no arguments and keeps -1, which halts all
	// channels; the second has one and is refused with a warning.
	if (lua_gettop(L) > 0)
	{
		switch (ReadStopChannel(L, 1, *player, "audio.stop()", "no parameters", channel))
		{
		case kStopRefused:
			return PushZero(L);
		case kStopError:
			return 0;
		case kStopChannel:
			break;
		}
	}
	return PushCount(L, player->HaltChannel(channel));
}

int StopWithDelay(lua_State* L)
{
	// Checked before the player is fetched, so a wrong delay raises an error on a host without
	// sound too.
	int ms = int(luaL_checkinteger(L, 1));
	VYR_PLAYER_OR(L, PushZero(L));
	int channel = -1;
	// As in Stop, an explicit nil counts as an argument: stopWithDelay(500) covers all channels,
	// and stopWithDelay(500, nil) is refused.
	if (lua_gettop(L) == 2)
	{
		switch (ReadStopChannel(L, 2, *player, "audio.stopWithDelay()", "no second parameter", channel))
		{
		case kStopRefused:
			return PushZero(L);
		case kStopError:
			return 0;
		case kStopChannel:
			break;
		}
	}
	return PushCount(L, player->StopWithDelay(channel, ms));
}

// A value that is not a number raises an error. A negative one gets just a warning and is returned
// unchanged, and the callers still hand it to the player.
float CheckVolume(lua_State* L, const char* name)
{
	float volume = float(luaL_checknumber(L, 1));
	if (volume < 0.0f)
	{
		OrvaneLuaWarning(L, "%s() called with a negative volume (%g); the volume is unchanged", name, volume);
	}
	return volume;
}

int SetVolume(lua_State* L)
{
	float volume = CheckVolume(L, "audio.setVolume");
	VYR_PLAYER_OR(L, PushFalse(L));
	// A selector table picks one channel: setVolume(0.5, {channel = 2}) sets the player's channel
	// 1. Without a table the master volume is set. A table that names no channel goes to SetVolume
	// with -1, not to the master volume.
	bool done = lua_gettop(L) == 2 && lua_istable(L, 2)
		? player->SetVolume(ChannelFromSelector(L, 2, *player), volume)
		: player->SetMasterVolume(volume);
	lua_pushboolean(L, done);
	return 1;
}

int GetVolume(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	float volume = lua_gettop(L) == 1 && lua_istable(L, 1) ? player->GetVolume(ChannelFromSelector(L, 1, *player))
														   : player->GetMasterVolume();
	lua_pushnumber(L, volume);
	return 1;
}

// Shared body of setMaxVolume and setMinVolume. Unlike SetVolume it has no master value to fall
// back on: without a selector table the bound is set with channel -1.
int SetBound(lua_State* L, bool maximum)
{
	float volume = CheckVolume(L, maximum ? "audio.setMaxVolume" : "audio.setMinVolume");
	VYR_PLAYER_OR(L, PushFalse(L));
	int channel = lua_gettop(L) == 2 && lua_istable(L, 2) ? ChannelFromSelector(L, 2, *player) : -1;
	lua_pushboolean(L, maximum ? player->SetMaxVolume(channel, volume) : player->SetMinVolume(channel, volume));
	return 1;
}

// The selector is the first argument here, as there is no volume before it, hence the count of 1
// where SetBound tests for 2.
int GetBound(lua_State* L, bool maximum)
{
	VYR_PLAYER_OR(L, PushZero(L));
	int channel = lua_gettop(L) == 1 && lua_istable(L, 1) ? ChannelFromSelector(L, 1, *player) : -1;
	lua_pushnumber(L, maximum ? player->GetMaxVolume(channel) : player->GetMinVolume(channel));
	return 1;
}

int SetMaxVolume(lua_State* L)
{
	return SetBound(L, true);
}

int GetMaxVolume(lua_State* L)
{
	return GetBound(L, true);
}

int SetMinVolume(lua_State* L)
{
	return SetBound(L, false);
}

int GetMinVolume(lua_State* L)
{
	return GetBound(L, false);
}

int FadeOut(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	// The defaults hold for a call without a table and for fields left out: all channels, over a
	// time of 1000.
	int channel = -1;
	int time = 1000;
	if (lua_istable(L, 1))
	{
		channel = ChannelFromSelector(L, 1, *player);
		time = IntegerField(L, 1, "time", 1000);
	}
	return PushCount(L, player->FadeOutChannel(channel, time));
}

int Fade(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	int channel = -1;
	int time = 1000;
	float volume = 0.0f;
	if (lua_istable(L, 1))
	{
		channel = ChannelFromSelector(L, 1, *player);
		time = IntegerField(L, 1, "time", 1000);
		lua_getfield(L, 1, "volume");
		// A missing volume is 0, so fade({channel = 2}) fades the player's channel 1 down to
		// silence, as fadeOut would.
		volume = lua_type(L, -1) == LUA_TNUMBER ? float(lua_tonumber(L, -1)) : 0.0f;
		lua_pop(L, 1);
		if (volume < 0.0f)
		{
			OrvaneLuaWarning(L, "audio.fade() called with a negative volume (%g); nothing fades", volume);
		}
	}
	return PushCount(L, player->FadeChannel(channel, time, volume));
}

int ReserveChannels(lua_State* L)
{
	// Written out without VYR_PLAYER_OR because the lack of a player is also warned about, and
	// gives no result instead of 0.
	PlatformOpenALPlayer* player = GetPlayer(L);
	if (!player)
	{
		OrvaneLuaWarning(L, "audio.reserveChannels() called with no valid audio player");
		return 0;
	}
	lua_pushinteger(L, player->ReserveChannels(int(luaL_optinteger(L, 1, -1))));
	return 1;
}

int FindFreeChannel(lua_State* L)
{
	VYR_PLAYER_OR(L, (lua_pushinteger(L, 0), lua_pushinteger(L, 0), 2));
	// findFreeChannel(4) starts the search at the player's channel 3; nil or no argument passes
	// -1. When no channel is free, both results are 0.
	int start = lua_isnoneornil(L, 1) ? -1 : int(luaL_checkinteger(L, 1)) - 1;
	int channel = player->FindFreeChannel(start);
	lua_pushinteger(L, channel + 1 > 0 ? channel + 1 : 0);
	lua_pushinteger(L, channel >= 0 ? lua_Integer(player->GetSourceFromChannel(channel)) : 0);
	return 2;
}

int GetSourceFromChannel(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	lua_pushinteger(L, lua_Integer(player->GetSourceFromChannel(int(luaL_optinteger(L, 1, 0)) - 1)));
	return 1;
}

int GetChannelFromSource(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	int channel = player->GetChannelFromSource(unsigned(luaL_optinteger(L, 1, 0)));
	lua_pushinteger(L, channel >= 0 ? channel + 1 : 0);
	return 1;
}

int GetDuration(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	// CheckHandle does not look at the argument count, so a wrong count or type is raised here
	// with the same message. lua_touserdata gives null for a value that is not userdata, which is
	// what the message then shows.
	if (lua_gettop(L) != 1 || !lua_islightuserdata(L, 1))
	{
		return luaL_error(L, kInvalidHandle, "audio.getDuration", lua_touserdata(L, 1));
	}
	lua_pushinteger(L, player->GetDuration(CheckHandle(L, 1, *player, "audio.getDuration")));
	return 1;
}

// Works on a sound's data when given a handle, and on channels otherwise. The position comes
// first, and the optional second argument is a selector table, a Lua channel or a handle; with the
// position alone all channels are moved.
int Seek(lua_State* L)
{
	int count = lua_gettop(L);
	if (count == 0)
	{
		OrvaneLuaError(L, "audio.seek() requires parameters");
		return 0;
	}
	int ms = int(luaL_checkinteger(L, 1));
	VYR_PLAYER_OR(L, PushFalse(L));
	int channel = -1;
	if (count == 2)
	{
		if (lua_istable(L, 2))
		{
			// A handle in the table wins over its channel and source. It stays on the stack while
			// it is checked, and need not be popped before returning, as Lua takes just the top
			// value as the result.
			lua_getfield(L, 2, "handle");
			if (lua_islightuserdata(L, -1))
			{
				void* data = CheckHandle(L, -1, *player, "audio.seek");
				lua_pushboolean(L, player->SeekData(data, ms));
				return 1;
			}
			lua_pop(L, 1);
			channel = ChannelFromSelector(L, 2, *player);
		}
		else if (lua_type(L, 2) == LUA_TNUMBER)
		{
			channel = int(lua_tointeger(L, 2)) - 1;
		}
		else if (lua_islightuserdata(L, 2) && lua_touserdata(L, 2))
		{
			lua_pushboolean(L, player->SeekData(CheckHandle(L, 2, *player, "audio.seek"), ms));
			return 1;
		}
	}
	// SeekChannel answers with a number, and true needs at least 1.
	lua_pushboolean(L, player->SeekChannel(channel, ms) >= 1);
	return 1;
}

// Takes the same three kinds of target as Seek, but as the first argument, and does raise an error
// report for other types. Without arguments all channels are rewound.
int Rewind(lua_State* L)
{
	VYR_PLAYER_OR(L, PushFalse(L));
	int count = lua_gettop(L);
	int channel = -1;
	if (count == 1)
	{
		if (lua_istable(L, 1))
		{
			lua_getfield(L, 1, "handle");
			if (lua_islightuserdata(L, -1))
			{
				lua_pushboolean(L, player->RewindData(CheckHandle(L, -1, *player, "audio.rewind")));
				return 1;
			}
			lua_pop(L, 1);
			channel = ChannelFromSelector(L, 1, *player);
		}
		else if (lua_type(L, 1) == LUA_TNUMBER)
		{
			channel = int(lua_tointeger(L, 1)) - 1;
		}
		else if (lua_islightuserdata(L, 1))
		{
			lua_pushboolean(L, player->RewindData(CheckHandle(L, 1, *player, "audio.rewind")));
			return 1;
		}
		else
		{
			// Sends an argument of the wrong type into the branch for too many arguments, so both
			// end in the same error.
			count = 2;
		}
	}
	if (count > 1)
	{
		OrvaneLuaError(L, "audio.rewind() called with unexpected parameter type");
		return 0;
	}
	lua_pushboolean(L, player->RewindChannel(channel) >= 1);
	return 1;
}

// The six state queries: a Lua channel (below 1 false) or a source (0 false).
template <int (PlatformOpenALPlayer::*Query)(int)>
int ChannelQuery(lua_State* L)
{
	// The player's method is a template argument, so each query becomes a plain function that can
	// stand in the registration table. Channel 0 is answered here, since channel - 1 would be -1,
	// which means any channel to the player.
	int channel = int(luaL_checkinteger(L, 1));
	VYR_PLAYER_OR(L, PushFalse(L));
	lua_pushboolean(L, channel >= 1 && (player->*Query)(channel - 1) > 0);
	return 1;
}

template <int (PlatformOpenALPlayer::*Query)(unsigned)>
int SourceQuery(lua_State* L)
{
	// A source is passed on without the shift by one that channels need, as it is not counted from
	// 1.
	lua_Integer source = luaL_checkinteger(L, 1);
	VYR_PLAYER_OR(L, PushFalse(L));
	lua_pushboolean(L, source != 0 && (player->*Query)(unsigned(source)) > 0);
	return 1;
}

// The function form of the counts, such as countFreeChannels(). Index serves the same player
// methods as properties, such as audio.freeChannels.
template <int (PlatformOpenALPlayer::*Count)()>
int CountQuery(lua_State* L)
{
	VYR_PLAYER_OR(L, PushZero(L));
	return PushCount(L, (player->*Count)());
}

int SetSessionProperty(lua_State* L)
{
	int count = lua_gettop(L);
	if (count != 2 && count != 3)
	{
		OrvaneLuaError(L, "audio.setSessionProperty() called with incorrect number of arguments");
		return 0;
	}
	uint32_t property = uint32_t(luaL_checkinteger(L, 1));
	PlatformAudioSessionManager* session = PlatformAudioSessionManager::GetInstance();
	// The manager's type for the property is the default; a third argument replaces it. The names
	// are compared without regard to case, and a name that matches none of the three selects 'I',
	// an unsigned integer.
	char type = session->GetPropertyType(property);
	if (count == 3)
	{
		const char* name = luaL_checkstring(L, 3);
		type = strcasecmp(name, "Float32") == 0 ? 'f'
			: strcasecmp(name, "Float64") == 0  ? 'd'
			: strcasecmp(name, "bool") == 0     ? 'B'
												: 'I';
	}
	switch (type)
	{
	case 'B':
		// Scripts pass true and false as often as 1 and 0.
		session->SetPropertyBool(property, lua_isboolean(L, 2) ? lua_toboolean(L, 2) != 0 : lua_tointeger(L, 2) != 0);
		break;
	case 'd':
		session->SetPropertyFloat64(property, double(lua_tonumber(L, 2)));
		break;
	case 'f':
		session->SetPropertyFloat32(property, float(lua_tonumber(L, 2)));
		break;
	// Takes 'I' and any other letter the manager may give, so a property without a special type is
	// written as an unsigned integer. GetSessionProperty reads by the same rule.
	default:
		session->SetPropertyUInt32(property, uint32_t(lua_tointeger(L, 2)));
		break;
	}
	return 0;
}

int GetSessionProperty(lua_State* L)
{
	uint32_t property = uint32_t(luaL_checkinteger(L, 1));
	PlatformAudioSessionManager* session = PlatformAudioSessionManager::GetInstance();
	switch (session->GetPropertyType(property))
	{
	case 'B':
		lua_pushboolean(L, session->GetPropertyBool(property));
		break;
	case 'd':
		lua_pushnumber(L, session->GetPropertyFloat64(property));
		break;
	case 'f':
		lua_pushnumber(L, session->GetPropertyFloat32(property));
		break;
	default:
		lua_pushinteger(L, lua_Integer(session->GetPropertyUInt32(property)));
		break;
	}
	return 1;
}

// Lua calls __index for keys absent from the table, so the registered functions and constants do
// not pass through here. Counts are computed on each read and must not be stored in the table, or
// they would go stale.
int Index(lua_State* L)
{
	const char* key = lua_tostring(L, 2);
	if (!key)
	{
		return 0;
	}
	struct CountKey
	{
		const char* name;
		int (PlatformOpenALPlayer::*count)();
	};
	static const CountKey kCounts[] = {
		{"freeChannels", &PlatformOpenALPlayer::CountFreeChannels},
		{"unreservedFreeChannels", &PlatformOpenALPlayer::CountUnreservedFreeChannels},
		{"usedChannels", &PlatformOpenALPlayer::CountUsedChannels},
		{"unreservedUsedChannels", &PlatformOpenALPlayer::CountUnreservedUsedChannels},
		{"totalChannels", &PlatformOpenALPlayer::CountTotalChannels},
		{"reservedChannels", &PlatformOpenALPlayer::CountReservedChannels},
	};
	for (const CountKey& entry : kCounts)
	{
		if (strcmp(key, entry.name) == 0)
		{
			VYR_PLAYER_OR(L, PushZero(L));
			return PushCount(L, (player->*entry.count)());
		}
	}
	// Answered before any player is asked for, so it is true on a host without sound too.
	if (strcmp(key, "supportsSessionProperty") == 0)
	{
		lua_pushboolean(L, 1);
		return 1;
	}
	OrvaneLuaError(L, "Unsupported key: %s in audio library", key);
	return 0;
}

} // namespace

void LuaLibAudio::Initialize(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"loadSound", LoadSound},
		{"loadStream", LoadStream},
		{"dispose", Dispose},
		{"play", Play},
		{"pause", Pause},
		{"resume", Resume},
		{"stop", Stop},
		{"stopWithDelay", StopWithDelay},
		{"setVolume", SetVolume},
		{"getVolume", GetVolume},
		{"setMaxVolume", SetMaxVolume},
		{"getMaxVolume", GetMaxVolume},
		{"setMinVolume", SetMinVolume},
		{"getMinVolume", GetMinVolume},
		{"fadeOut", FadeOut},
		{"fade", Fade},
		{"reserveChannels", ReserveChannels},
		{"findFreeChannel", FindFreeChannel},
		{"getSourceFromChannel", GetSourceFromChannel},
		{"getChannelFromSource", GetChannelFromSource},
		{"getDuration", GetDuration},
		{"seek", Seek},
		{"rewind", Rewind},
		{"isChannelActive", ChannelQuery<&PlatformOpenALPlayer::IsChannelActive>},
		{"isSourceActive", SourceQuery<&PlatformOpenALPlayer::IsSourceActive>},
		{"isChannelPlaying", ChannelQuery<&PlatformOpenALPlayer::IsChannelPlaying>},
		{"isSourcePlaying", SourceQuery<&PlatformOpenALPlayer::IsSourcePlaying>},
		{"isChannelPaused", ChannelQuery<&PlatformOpenALPlayer::IsChannelPaused>},
		{"isSourcePaused", SourceQuery<&PlatformOpenALPlayer::IsSourcePaused>},
		{"countFreeChannels", CountQuery<&PlatformOpenALPlayer::CountFreeChannels>},
		{"countUnreservedFreeChannels", CountQuery<&PlatformOpenALPlayer::CountUnreservedFreeChannels>},
		{"countUsedChannels", CountQuery<&PlatformOpenALPlayer::CountUsedChannels>},
		{"countUnreservedUsedChannels", CountQuery<&PlatformOpenALPlayer::CountUnreservedUsedChannels>},
		{"countTotalChannels", CountQuery<&PlatformOpenALPlayer::CountTotalChannels>},
		{"countReservedChannels", CountQuery<&PlatformOpenALPlayer::CountReservedChannels>},
		{"setSessionProperty", SetSessionProperty},
		{"getSessionProperty", GetSessionProperty},
		{nullptr, nullptr},
	};
	static const luaL_Reg kMetatable[] = {
		{"__index", Index},
		{nullptr, nullptr},
	};
	// Both register calls and the constants work on the table left on top of the stack; the saved
	// top lets the two lua_settop calls clear up whatever remains.
	int top = lua_gettop(L);
	luaL_register(L, "audio", kFunctions);
	// The dot makes luaL_register put this table in the field "audio" of a global table
	// "metatable". It is then on top, with the audio table below it at -2.
	luaL_register(L, "metatable.audio", kMetatable);
	lua_setmetatable(L, -2);

	struct Constant
	{
		const char* name;
		uint32_t code;
	};
	static const Constant kConstants[] = {
		{"ActiveMode", FourCharCode("wxyz")},
		{"MixMode", FourCharCode("acat")},
		{"OverrideMixWithOthers", FourCharCode("cmix")},
		{"OtherAudioIsPlaying", FourCharCode("othr")},
		{"OtherMixableAudioShouldDuck", FourCharCode("duck")},
		{"AmbientMixMode", FourCharCode("ambi")},
		{"SoloAmbientMixMode", FourCharCode("solo")},
		{"MediaPlaybackMixMode", FourCharCode("medi")},
		{"RecordAudioMixMode", FourCharCode("reca")},
		{"PlayAndRecordMixMode", FourCharCode("plar")},
		{"AudioProcessingMixMode", FourCharCode("proc")},
	};
	for (const Constant& constant : kConstants)
	{
		// Scripts get the code as an integer and hand it back to setSessionProperty and
		// getSessionProperty, which convert it to uint32_t again.
		lua_pushinteger(L, lua_Integer(constant.code));
		lua_setfield(L, -2, constant.name);
	}
	lua_settop(L, top);
	LuaLibOpenAL::Open(L, "al");
	lua_settop(L, top);
}

} // namespace Vyr

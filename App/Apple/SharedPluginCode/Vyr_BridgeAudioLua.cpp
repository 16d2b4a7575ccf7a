// An audio object is a full userdata holding one BridgeMusicPlayer and its completion listener.
// Methods check their first argument against the "audioLib" metatable; dispose and the collector
// release the player and the listener, so sources are not used up by sounds a script dropped.
#include "Vyr_BridgeAudioLua.h"

#include "Vyr_BridgeMusicPlayer.h"
#include "Vyr_BridgeText.h"

#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <new>

namespace Vyr
{

namespace
{

constexpr const char kAudioLib[] = "audioLib";

struct AudioObject
{
	BridgeMusicPlayer* player;
	OrvaneLuaRef listener;
	lua_State* luaState;
};

AudioObject& CheckAudio(lua_State* L)
{
	return *static_cast<AudioObject*>(luaL_checkudata(L, 1, kAudioLib));
}

void Release(lua_State* L, AudioObject& audio)
{
	delete audio.player;
	audio.player = nullptr;
	OrvaneLuaDeleteRef(L, audio.listener);
	audio.listener = nullptr;
}

int Play(lua_State* L)
{
	if (AudioObject& audio = CheckAudio(L); audio.player)
	{
		audio.player->Play();
	}
	return 0;
}

int Pause(lua_State* L)
{
	if (AudioObject& audio = CheckAudio(L); audio.player)
	{
		audio.player->Pause();
	}
	return 0;
}

int Stop(lua_State* L)
{
	if (AudioObject& audio = CheckAudio(L); audio.player)
	{
		audio.player->Stop();
	}
	return 0;
}

int IsPlaying(lua_State* L)
{
	AudioObject& audio = CheckAudio(L);
	lua_pushboolean(L, audio.player && audio.player->IsPlaying());
	return 1;
}

int SetVolume(lua_State* L)
{
	AudioObject& audio = CheckAudio(L);
	// A value that is not a number sets the volume to 0.
	float volume = lua_isnumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 0.0f;
	if (audio.player)
	{
		audio.player->SetVolume(volume);
	}
	return 0;
}

int GetVolume(lua_State* L)
{
	AudioObject& audio = CheckAudio(L);
	lua_pushnumber(L, audio.player ? audio.player->GetVolume() : 0.0);
	return 1;
}

int Dispose(lua_State* L)
{
	Release(L, CheckAudio(L));
	lua_pushnil(L);
	return 1;
}

int Collect(lua_State* L)
{
	Release(L, CheckAudio(L));
	return 0;
}

} // namespace

int LoadAudio(lua_State* L)
{
	std::string path = BridgeArgumentText(L, 1);
	std::string error;
	std::unique_ptr<BridgeMusicPlayer> player = BridgeMusicPlayer::Load(path, error);
	if (!player)
	{
		OrvaneLog("Error loading audio: %s\n", error.c_str());
		return 0;
	}
	AudioObject* audio = static_cast<AudioObject*>(lua_newuserdata(L, sizeof(AudioObject)));
	new (audio) AudioObject{player.release(), nullptr, nullptr};
	if (lua_istable(L, 2))
	{
		lua_getfield(L, 2, "onComplete");
		if (OrvaneLuaIsListener(L, -1, kAudioLib))
		{
			lua_State* main = OrvaneLuaGetOrvaneThread(L);
			audio->luaState = main ? main : L;
			audio->listener = OrvaneLuaNewRef(L, -1);
			OrvaneLuaRef listener = audio->listener;
			lua_State* state = audio->luaState;
			// The player, and so this callback, goes when the listener reference is released.
			audio->player->SetFinished(
				[state, listener](bool completed)
				{
					OrvaneLuaNewEvent(state, kAudioLib);
					lua_pushboolean(state, completed);
					lua_setfield(state, -2, "completed");
					OrvaneLuaDispatchEvent(state, listener, 0);
				});
		}
		lua_pop(L, 1);
	}
	luaL_getmetatable(L, kAudioLib);
	lua_setmetatable(L, -2);
	return 1;
}

void OpenAudioMetatable(lua_State* L)
{
	const luaL_Reg methods[] = {{"play", Play}, {"pause", Pause}, {"stop", Stop}, {"isPlaying", IsPlaying},
		{"setVolume", SetVolume}, {"getVolume", GetVolume}, {"dispose", Dispose}, {"__gc", Collect},
		{nullptr, nullptr}};
	luaL_newmetatable(L, kAudioLib);
	luaL_register(L, nullptr, methods);
	lua_pushvalue(L, -1);
	lua_setfield(L, -2, "__index");
	lua_setglobal(L, kAudioLib);
}

} // namespace Vyr

// Vyr::LuaLibAudio: the "audio" Lua library over the channel player, with the session
// properties and the "al" module.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibAudio
{
public:
	static void Initialize(lua_State* L);
};

} // namespace Vyr

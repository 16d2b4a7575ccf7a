// The bridge's "audioLib" objects: loadAudio and the methods of what it returns.
#pragma once

struct lua_State;

namespace Vyr
{

// loadAudio(path [, options]) -> audio object, or nil when the file cannot be loaded.
int LoadAudio(lua_State* L);
// Creates the "audioLib" metatable with its methods and stores it in the global "audioLib".
void OpenAudioMetatable(lua_State* L);

} // namespace Vyr

// How the bridge turns a Lua argument into message text.
#pragma once

#include <string>

struct lua_State;

namespace Vyr
{

// Numbers through "%g", strings as they are; any other value (nil, booleans, tables) gives "".
std::string BridgeArgumentText(lua_State* L, int index);

} // namespace Vyr

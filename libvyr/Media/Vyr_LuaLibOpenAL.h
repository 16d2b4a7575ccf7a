// Vyr::LuaLibOpenAL: the "al" module: source and listener parameters of the mixer's
// OpenAL sources, addressed by the source names the audio library hands out.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibOpenAL
{
public:
	// Registers the global table under the module name and leaves it on the stack.
	static int Open(lua_State* L, const char* moduleName);
};

} // namespace Vyr

// Vyr::LuaLibraryBase: the "orvanebaselib" library, whose print writes one log entry per call.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibraryBase
{
public:
	// Registers the global table "orvanebaselib"; leaves the stack as it was.
	static void Open(lua_State* L);
	static int Print(lua_State* L);
};

} // namespace Vyr

// Vyr::LuaLibraryModules: the engine's built-in modules, entered in package.preload,
// and the start-up chunk that the Lua context runs once its libraries are open.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibraryModules
{
public:
	// Enters every built-in module's opener in package.preload; leaves the stack as it was.
	static void RegisterPreloads(lua_State* L);
	// Pushes the compiled start-up chunk (or the load error) and returns the load status.
	static int LoadStartupChunk(lua_State* L);
};

} // namespace Vyr

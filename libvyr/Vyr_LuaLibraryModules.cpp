/*
 * Connects the embedded Lua chunks to a Lua state: launchpad is registered under its name for a
 * later require, while the start-up chunk is loaded directly by its caller.
 */
#include "Vyr_LuaLibraryModules.h"

#include "Vyr_EmbeddedLuaModules.h"
#include "Vyr_Lua.h"

namespace Vyr
{

namespace
{

int OpenLaunchpad(lua_State* L)
{
	return Lua::OpenModule(L, OrvanePluginLuaLoad_launchpad);
}

} // namespace

void LuaLibraryModules::RegisterPreloads(lua_State* L)
{
	static const Lua::ModuleLoader kPreloads[] = {
		{"launchpad", OpenLaunchpad},
	};
	Lua::RegisterModuleLoaders(L, kPreloads, int(sizeof(kPreloads) / sizeof(kPreloads[0])), 0);
}

int LuaLibraryModules::LoadStartupChunk(lua_State* L)
{
	return OrvanePluginLuaLoad_init(L);
}

} // namespace Vyr

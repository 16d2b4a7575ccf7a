#include "Lua/Vyr_LuaLibraryModules.h"

#include "Vyr_EmbeddedLuaModules.h"
#include "Lua/Vyr_Lua.h"

namespace Vyr
{

namespace
{

template <Lua::ChunkLoader Loader>
int OpenEmbedded(lua_State* L)
{
	return Lua::OpenModule(L, Loader);
}

} // namespace

void LuaLibraryModules::RegisterPreloads(lua_State* L)
{
	static const Lua::ModuleLoader kPreloads[] = {
		{"easing", OpenEmbedded<OrvanePluginLuaLoad_easing>},
		{"launchpad", OpenEmbedded<OrvanePluginLuaLoad_launchpad>},
		{"dkjson", OpenEmbedded<OrvanePluginLuaLoad_dkjson>},
		{"json", OpenEmbedded<OrvanePluginLuaLoad_json>},
		{"timer", OpenEmbedded<OrvanePluginLuaLoad_timer>},
		{"transition", OpenEmbedded<OrvanePluginLuaLoad_transition>},
		{"transition-v1", OpenEmbedded<OrvanePluginLuaLoad_transition_v1>},
		{"_transition_shared", OpenEmbedded<OrvanePluginLuaLoad_transition_shared>},
	};
	Lua::RegisterModuleLoaders(L, kPreloads, int(sizeof(kPreloads) / sizeof(kPreloads[0])), 0);
}

int LuaLibraryModules::LoadStartupChunk(lua_State* L)
{
	return OrvanePluginLuaLoad_init(L);
}

} // namespace Vyr

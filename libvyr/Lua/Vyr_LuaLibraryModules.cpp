#include "Lua/Vyr_LuaLibraryModules.h"

#include "Vyr_EmbeddedLuaModules.h"
#include "Lua/Vyr_Lua.h"

namespace Vyr
{

void LuaLibraryModules::RegisterPreloads(lua_State* L)
{
	static const Lua::ModuleLoader kPreloads[] = {
		{"easing", Lua::OpenEmbedded<OrvanePluginLuaLoad_easing>},
		{"launchpad", Lua::OpenEmbedded<OrvanePluginLuaLoad_launchpad>},
		{"dkjson", Lua::OpenEmbedded<OrvanePluginLuaLoad_dkjson>},
		{"json", Lua::OpenEmbedded<OrvanePluginLuaLoad_json>},
		{"composer", Lua::OpenEmbedded<OrvanePluginLuaLoad_composer>},
		{"composer_scene", Lua::OpenEmbedded<OrvanePluginLuaLoad_composer_scene>},
		{"timer", Lua::OpenEmbedded<OrvanePluginLuaLoad_timer>},
		{"transition", Lua::OpenEmbedded<OrvanePluginLuaLoad_transition>},
		{"transition-v1", Lua::OpenEmbedded<OrvanePluginLuaLoad_transition_v1>},
		{"_transition_shared", Lua::OpenEmbedded<OrvanePluginLuaLoad_transition_shared>},
	};
	Lua::RegisterModuleLoaders(L, kPreloads, int(sizeof(kPreloads) / sizeof(kPreloads[0])), 0);
}

int LuaLibraryModules::LoadStartupChunk(lua_State* L)
{
	return OrvanePluginLuaLoad_init(L);
}

} // namespace Vyr

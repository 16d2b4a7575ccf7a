/*
 * Makes the built-in Lua modules available to require and loads the start-up chunk. A static table
 * pairs module names with openers, each instantiated from Lua::OpenEmbedded for one embedded load
 * function. RegisterPreloads hands that table over, so a module's opener waits in package.preload
 * until a script requires it. The start-up chunk has no entry there: LoadStartupChunk loads it
 * directly, and running it is left to the caller.
 */
#include "Lua/Vyr_LuaLibraryModules.h"

#include "Vyr_EmbeddedLuaModules.h"
#include "Lua/Vyr_Lua.h"

namespace Vyr
{

void LuaLibraryModules::RegisterPreloads(lua_State* L)
{
	// The string is the name that scripts give to require, and the template argument is the
	// function that loads the code. The two can differ: "transition-v1" is loaded by
	// OrvanePluginLuaLoad_transition_v1, since a C++ identifier cannot hold a hyphen. A module
	// missing from this table is not found through package.preload, even if its load function is
	// linked in.
	static const Lua::ModuleLoader kPreloads[] = {
		{"easing", Lua::OpenEmbedded<OrvanePluginLuaLoad_easing>},
		{"launchpad", Lua::OpenEmbedded<OrvanePluginLuaLoad_launchpad>},
		{"dkjson", Lua::OpenEmbedded<OrvanePluginLuaLoad_dkjson>},
		{"json", Lua::OpenEmbedded<OrvanePluginLuaLoad_json>},
		{"widget", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget>},
		{"widget_button", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_button>},
		{"widget_momentumScrolling", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_momentumScrolling>},
		{"widget_pickerWheel", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_pickerWheel>},
		{"widget_progressView", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_progressView>},
		{"widget_scrollview", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_scrollview>},
		{"widget_searchField", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_searchField>},
		{"widget_segmentedControl", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_segmentedControl>},
		{"widget_slider", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_slider>},
		{"widget_spinner", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_spinner>},
		{"widget_stepper", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_stepper>},
		{"widget_switch", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_switch>},
		{"widget_tabbar", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_tabbar>},
		{"widget_tableview", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_tableview>},
		{"widget_theme_android", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_android>},
		{"widget_theme_android_sheet", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_android_sheet>},
		{"widget_theme_ios", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_ios>},
		{"widget_theme_ios_sheet", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_ios_sheet>},
		{"widget_theme_ios7", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_ios7>},
		{"widget_theme_ios7_sheet", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_ios7_sheet>},
		{"widget_theme_android_holo_light", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_android_holo_light>},
		{"widget_theme_android_holo_light_sheet", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_android_holo_light_sheet>},
		{"widget_theme_android_holo_dark", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_android_holo_dark>},
		{"widget_theme_android_holo_dark_sheet", Lua::OpenEmbedded<OrvanePluginLuaLoad_widget_theme_android_holo_dark_sheet>},
		{"composer", Lua::OpenEmbedded<OrvanePluginLuaLoad_composer>},
		{"composer_scene", Lua::OpenEmbedded<OrvanePluginLuaLoad_composer_scene>},
		{"timer", Lua::OpenEmbedded<OrvanePluginLuaLoad_timer>},
		{"transition", Lua::OpenEmbedded<OrvanePluginLuaLoad_transition>},
		{"transition-v1", Lua::OpenEmbedded<OrvanePluginLuaLoad_transition_v1>},
		{"_transition_shared", Lua::OpenEmbedded<OrvanePluginLuaLoad_transition_shared>},
	};
	// The count comes from the array itself, so a new entry needs no other change here.
	Lua::RegisterModuleLoaders(L, kPreloads, int(sizeof(kPreloads) / sizeof(kPreloads[0])), 0);
}

int LuaLibraryModules::LoadStartupChunk(lua_State* L)
{
	// A non-zero status means that the value on top is an error, not a function to call.
	return OrvanePluginLuaLoad_init(L);
}

} // namespace Vyr

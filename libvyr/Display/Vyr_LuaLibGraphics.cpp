/*
 * Registers the "graphics" library and carries the Display to its functions as a light userdata.
 * Initialize gives the pointer to the loader as an upvalue, Open passes it on to the library, and
 * NewImageSheet reads it back from its own upvalue.
 */
#include "Display/Vyr_LuaLibGraphics.h"

#include "Display/Vyr_ImageSheetLua.h"

#include "Lua/Vyr_Lua.h"
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lua.h"

namespace Vyr
{

void LuaLibGraphics::Initialize(lua_State* L, Display& display)
{
	ImageSheetLua::InitMetatable(L);
	// Lua does not own this pointer, so the display must outlive the library's use.
	lua_pushlightuserdata(L, &display);
	OrvaneLuaRegisterModuleLoader(L, "graphics", Open, 1);
	if (Lua::RequireModule(L, "graphics"))
	{
		lua_setglobal(L, "graphics");
	}
}

int LuaLibGraphics::Open(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"newImageSheet", NewImageSheet},
		{"newGradient", NewGradient},
		{"defineEffect", DefineEffect},
		{"undefineEffect", UndefineEffect},
		{"listEffects", ListEffects},
		{"defineShellTransform", DefineShellTransform},
		{"defineVertexExtension", DefineVertexExtension},
		{nullptr, nullptr},
	};
	return OrvaneLibraryNew(L, "graphics", "com.orvane", 1, 1, kFunctions, lua_touserdata(L, lua_upvalueindex(1)));
}

int LuaLibGraphics::NewImageSheet(lua_State* L)
{
	auto* display = static_cast<Display*>(lua_touserdata(L, lua_upvalueindex(1)));
	return ImageSheetLua::NewImageSheet(L, *display);
}

} // namespace Vyr

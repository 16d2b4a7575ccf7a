/*
 * Registers the "graphics" library and binds its functions to one display. Initialize prepares the
 * metatables for file paths and image sheets, then registers Open with the display as its upvalue;
 * requiring the module runs Open, which hands the same pointer to the library's functions. The
 * display must therefore outlive the Lua state's use of the library.
 */
#include "Display/Lua/Vyr_LuaLibGraphics.h"

#include "Display/Lua/Vyr_ImageSheetLua.h"

#include "Lua/Vyr_FilePath.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lua.h"

namespace Vyr
{

void LuaLibGraphics::Initialize(lua_State* L, Display& display)
{
	FilePath::InitializeMetatable(L);
	ImageSheetLua::InitMetatable(L);
	lua_pushlightuserdata(L, &display);
	OrvaneLuaRegisterModuleLoader(L, "graphics", Open, 1);
	// The global is set only if loading pushed a module.
	if (Lua::RequireModule(L, "graphics"))
	{
		lua_setglobal(L, "graphics");
	}
}

int LuaLibGraphics::Open(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"newMask", NewMask},
		{"newImageSheet", NewImageSheet},
		{"newOutline", NewOutline},
		{"newTexture", NewTexture},
		{"releaseTextures", ReleaseTextures},
		{"getFontMetrics", GetFontMetrics},
		{"newGradient", NewGradient},
		{"defineEffect", DefineEffect},
		{"undefineEffect", UndefineEffect},
		{"listEffects", ListEffects},
		{"defineShellTransform", DefineShellTransform},
		{"defineVertexExtension", DefineVertexExtension},
		{nullptr, nullptr},
	};
	// The display travels on as the functions' context, which they read back from upvalue 1.
	return OrvaneLibraryNew(L, "graphics", "com.orvane", 1, 1, kFunctions, lua_touserdata(L, lua_upvalueindex(1)));
}

int LuaLibGraphics::NewImageSheet(lua_State* L)
{
	auto* display = static_cast<Display*>(lua_touserdata(L, lua_upvalueindex(1)));
	return ImageSheetLua::NewImageSheet(L, *display);
}

int LuaLibGraphics::NewMask(lua_State* L)
{
	// The type test is strict: a number is not accepted as a file name.
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		return 0;
	}
	int kind = MPlatform::kResourceDirectory;
	if (lua_islightuserdata(L, 2))
	{
		kind = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, 2), MPlatform::kDirectoryKindCount,
			MPlatform::kResourceDirectory);
	}
	return FilePath::Push(L, lua_tostring(L, 1), kind);
}

} // namespace Vyr

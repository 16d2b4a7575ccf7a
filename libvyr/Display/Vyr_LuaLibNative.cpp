// The "native" library's registration.
#include "Display/Vyr_LuaLibNative.h"

#include "Lua/Vyr_Lua.h"
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

void LuaLibNative::Initialize(lua_State* L)
{
	// Restoring this top at the end keeps the stack balanced whether or not the module loads.
	const int top = lua_gettop(L);
	OrvaneLuaRegisterModuleLoader(L, "native", Open, 0);
	if (Lua::RequireModule(L, "native"))
	{
		lua_setglobal(L, "native");
	}
	lua_settop(L, top);
}

int LuaLibNative::Open(lua_State* L)
{
	const int results = OrvaneLibraryNew(L, "native", "com.orvane", 1, 0, FontFunctions(), nullptr);
	// Needs the new library on top of the stack, which is what -1 names, and must leave it there
	// for Open to return.
	InitializeFonts(L, -1);
	return results;
}

} // namespace Vyr

/*
 * Builds the position prefix of engine messages by walking the Lua call stack outward from the
 * running C function's caller.
 */
#include "Lua/Vyr_LuaCallerPosition.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

bool IsStartup(const lua_Debug& ar)
{
	return std::strcmp(ar.source, LuaCallerPosition::kStartupChunkName) == 0;
}

bool IsStartupLevel(lua_State* L, int level)
{
	lua_Debug ar;
	return lua_getstack(L, level, &ar) && lua_getinfo(L, "S", &ar) && IsStartup(ar);
}

} // namespace

void LuaCallerPosition::Push(lua_State* L)
{
	lua_Debug ar;
	for (int level = 1; lua_getstack(L, level, &ar); ++level)
	{
		lua_getinfo(L, "Sl", &ar);
		// A C frame such as pcall is passed over only when its direct caller is the start-up
		// chunk.
		if (IsStartup(ar) || (std::strcmp(ar.what, "C") == 0 && IsStartupLevel(L, level + 1)))
		{
			continue;
		}
		if (ar.currentline > 0)
		{
			lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
			return;
		}
		break;
	}
	lua_pushliteral(L, "");
}

} // namespace Vyr

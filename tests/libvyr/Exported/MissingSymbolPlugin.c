/* The "sdkmissing" test plug-in calls a function the player does not have. */
#include "lua.h"

extern int OrvaneNoSuchFunction(lua_State* L);

__attribute__((visibility("default"))) int luaopen_sdkmissing(lua_State* L)
{
	return OrvaneNoSuchFunction(L);
}

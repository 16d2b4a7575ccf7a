/*
 * Adds the stored channel, source, handle and completed flag to the table that MEvent::Push leaves
 * on top; phase is "stopped" whether completed is true or false.
 */
#include "Media/Vyr_AudioCompletionEvent.h"

#include "lua.h"

namespace Vyr
{

int AudioCompletionEvent::Push(lua_State* L) const
{
	MEvent::Push(L);
	lua_pushinteger(L, fChannel);
	lua_setfield(L, -2, "channel");
	lua_pushinteger(L, lua_Integer(fSource));
	lua_setfield(L, -2, "source");
	lua_pushlightuserdata(L, fHandle);
	lua_setfield(L, -2, "handle");
	lua_pushboolean(L, fCompleted);
	lua_setfield(L, -2, "completed");
	lua_pushliteral(L, "stopped");
	lua_setfield(L, -2, "phase");
	return 1;
}

} // namespace Vyr

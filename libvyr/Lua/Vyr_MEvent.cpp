#include "Lua/Vyr_MEvent.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"

#include "lua.h"

namespace Vyr
{

const char* MEvent::StringForCode(const char* const names[], int count, int code)
{
	return (code >= 0 && code < count) ? names[code] : nullptr;
}

int MEvent::Push(lua_State* L) const
{
	Lua::NewEvent(L, Name());
	return 1;
}

bool MEvent::CallRuntimeDispatch(lua_State* L, int nresults) const
{
	int top = lua_gettop(L);
	Lua::PushRuntime(L);
	// Indexing a missing Runtime would raise outside any protected call and end the process.
	if (!lua_istable(L, -1))
	{
		Vyr_Log("ERROR: 'Runtime' is not valid; the \"%s\" event was not dispatched.\n", Name());
		lua_settop(L, top);
		return false;
	}
	lua_getfield(L, -1, "dispatchEvent");
	lua_insert(L, -2);
	int n = Push(L);
	Lua::DoCallWithTraceback(L, n + 1, nresults);
	return true;
}

void MEvent::Dispatch(lua_State* L, MRuntime&) const
{
	int top = lua_gettop(L);
	CallRuntimeDispatch(L, 0);
	// The listeners' errors were reported; drop the error value a failed call leaves.
	lua_settop(L, top);
}

} // namespace Vyr

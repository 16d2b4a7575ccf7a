/*
 * Builds engine events as Lua tables and delivers them to the Lua Runtime object. Dispatch calls
 * the virtual Push, so a derived event adds its fields to the table that MEvent::Push made with
 * the name from Name().
 */
#include "Vyr_Event.h"

#include "Vyr_Log.h"
#include "Vyr_Lua.h"
#include "Vyr_LuaContext.h"
#include "Vyr_Runtime.h"

#include "lua.h"

namespace Vyr
{

int MEvent::Push(lua_State* L) const
{
	Lua::NewEvent(L, Name());
	return 1;
}

void MEvent::Dispatch(lua_State* L, Runtime&) const
{
	int top = lua_gettop(L);
	Lua::PushRuntime(L);
	// Indexing a missing Runtime would raise outside any protected call and end the process.
	if (!lua_istable(L, -1))
	{
		Vyr_Log("ERROR: 'Runtime' is not valid; the \"%s\" event was not dispatched.\n", Name());
		lua_settop(L, top);
		return;
	}
	// The insert moves the function below Runtime, which thereby becomes the self argument; n + 1
	// counts it, so an event that pushes one table makes a call with two arguments.
	lua_getfield(L, -1, "dispatchEvent");
	lua_insert(L, -2);
	int n = Push(L);
	Lua::DoCallWithTraceback(L, n + 1, 0);
	// The listeners' errors were reported; drop the error value a failed call leaves.
	lua_settop(L, top);
}

const FrameEvent& FrameEvent::Constant()
{
	static const FrameEvent event;
	return event;
}

int FrameEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	Runtime* runtime = LuaContext::GetRuntime(L);
	// Without a runtime the event still goes out, carrying its name but neither frame nor time.
	if (runtime)
	{
		lua_pushinteger(L, lua_Integer(runtime->GetFrame()));
		lua_setfield(L, -2, "frame");
		lua_pushnumber(L, runtime->GetElapsedMS());
		lua_setfield(L, -2, "time");
	}
	return n;
}

const LateUpdateEvent& LateUpdateEvent::Constant()
{
	static const LateUpdateEvent event;
	return event;
}

const char* SystemEvent::StringForType(int type)
{
	static const char* const kTypes[] = {
		"applicationExit",
		"applicationStart",
		"applicationSuspend",
		"applicationResume",
		"applicationOpen",
	};
	// The type indexes the table, so 1 gives "applicationStart" and the order above must match the
	// callers' numbers. Outside 0 to 4 the result is null and Push leaves "type" unset.
	return (type >= 0 && type < int(sizeof(kTypes) / sizeof(kTypes[0]))) ? kTypes[type] : nullptr;
}

int SystemEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	if (const char* type = StringForType(fType))
	{
		lua_pushstring(L, type);
		lua_setfield(L, -2, "type");
	}
	return n;
}

} // namespace Vyr

/*
 * Keeps a Lua function or table in the registry for native code and calls it with events. The
 * constructor takes the reference and the destructor gives it back. PushListener lays out the
 * call, DispatchEventWithResults runs it with a traceback, and AskForBoolean reads one result and
 * restores the stack.
 */
#include "Lua/Vyr_LuaReference.h"

#include "Lua/Vyr_MEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaHost.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

LuaResource::LuaResource(const LuaStateHandle& handle, int index) :
	fHandle(handle),
	fReference(LUA_NOREF)
{
	lua_State* L = fHandle.Get();
	if (L && index != kNoIndex)
	{
		lua_pushvalue(L, index);
		fReference = luaL_ref(L, LUA_REGISTRYINDEX);
	}
}

LuaResource::~LuaResource()
{
	lua_State* L = fHandle.Get();
	if (L && fReference != LUA_NOREF)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, fReference);
	}
}

lua_State* LuaResource::GetLuaState() const
{
	return fHandle.Get();
}

int LuaResource::PushListener(const MEvent& event) const
{
	lua_State* L = fHandle.Get();
	if (!L || fReference == LUA_NOREF)
	{
		return 0;
	}
	const char* name = event.Name();
	lua_rawgeti(L, LUA_REGISTRYINDEX, fReference);
	int count = 1;
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, name);
		// The method goes under the table, which gives method, table, event: two arguments, the
		// table being self. A function listener gets the event alone.
		lua_insert(L, -2);
		count = 2;
	}
	event.Push(L);
	return count;
}

// After a call that succeeds, nresults values stay on the stack for the caller to pop.
int LuaResource::DispatchEventWithResults(const MEvent& event, int nresults) const
{
	int n = PushListener(event);
	if (n < 1)
	{
		return 0;
	}
	lua_State* L = fHandle.Get();
	int status = 0;
	{
		LuaHostCall call(LuaContext::GetHost(L));
		status = Lua::DoCallWithTraceback(L, n, nresults);
	}
	// The error was reported; the native caller gets the status, not the value.
	if (status != 0)
	{
		lua_pop(L, 1);
	}
	return status;
}

bool LuaResource::AskForBoolean(const MEvent& event, bool& answer) const
{
	lua_State* L = GetLuaState();
	if (!L)
	{
		return false;
	}
	int top = lua_gettop(L);
	int status = DispatchEventWithResults(event, 1);
	// Nothing is left on the stack when no listener could be called.
	if (status != 0 || lua_gettop(L) <= top)
	{
		lua_settop(L, top);
		return false;
	}
	answer = lua_toboolean(L, -1) != 0;
	lua_settop(L, top);
	return true;
}

} // namespace Vyr

// The notifier's Lua side: keeping, calling and releasing its listener.
#include "Media/Vyr_PlatformNotifier.h"

#include "Events/Vyr_Event.h"
#include "Lua/Vyr_Lua.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

void ReleaseLuaReference(lua_State* L, int reference)
{
	if (L && reference != PlatformNotifier::kNoReference && reference != LUA_REFNIL)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, reference);
	}
}

void ReleaseLuaReference(const LuaStateHandle& state, int reference)
{
	ReleaseLuaReference(state.Get(), reference);
}

void PlatformNotifier::ReleaseReference(int reference) const
{
	ReleaseLuaReference(fState, reference);
}

void PlatformNotifier::SetListener(int index)
{
	// The old listener goes even when index holds neither a function nor a table, so passing nil
	// clears it.
	ReleaseListener();
	lua_State* L = fState.Get();
	if (!L)
	{
		return;
	}
	if (lua_isfunction(L, index) || lua_istable(L, index))
	{
		lua_pushvalue(L, index);
		fReference = luaL_ref(L, LUA_REGISTRYINDEX);
	}
}

void PlatformNotifier::ReleaseListener()
{
	// Once the state has gone its registry went with it.
	if (fState.Get())
	{
		ReleaseLuaReference(fState, fReference);
	}
	fReference = kNoReference;
}

void PlatformNotifier::Notify(const char* eventName, const MEvent& event)
{
	lua_State* L = fState.Get();
	if (!L || fReference == kNoReference)
	{
		return;
	}
	int top = lua_gettop(L);
	lua_rawgeti(L, LUA_REGISTRYINDEX, fReference);
	int arguments = 0;
	if (lua_isfunction(L, -1))
	{
		arguments = 1;
	}
	else if (lua_istable(L, -1))
	{
		// A table listener is called like a method: the stack goes from table, function to
		// function, table, and the event becomes the second argument. With no function under the
		// event's name, nothing is called.
		lua_getfield(L, -1, eventName);
		lua_insert(L, -2);
		arguments = lua_isfunction(L, -2) ? 2 : 0;
	}
	// Released before the call, so that a listener set by the callback is not dropped afterwards.
	// The copy on the stack keeps the function from being collected meanwhile.
	if (fKeepListener == 0)
	{
		ReleaseListener();
	}
	if (arguments > 0)
	{
		event.Push(L);
		Lua::DoCallWithTraceback(L, arguments, 0);
	}
	lua_settop(L, top);
}

} // namespace Vyr

// Vyr::LuaResource: a Lua listener (function or table) kept by a native object that
// outlives one call. Once the Lua state is closed it neither calls nor releases anything.
#pragma once

#include "Lua/Vyr_LuaContext.h"

struct lua_State;

namespace Vyr
{

class MEvent;

class LuaResource
{
public:
	// Index -2 keeps no listener.
	LuaResource(const LuaStateHandle& handle, int index);
	~LuaResource();

	LuaResource(const LuaResource&) = delete;
	LuaResource& operator=(const LuaResource&) = delete;

	// Null once the state is closed.
	lua_State* GetLuaState() const;
	// Pushes the function and its arguments (self for a table listener, then the event);
	// returns the number of arguments, 0 when nothing was pushed.
	int PushListener(const MEvent& event) const;
	int DispatchEvent(const MEvent& event) const { return DispatchEventWithResults(event, 0); }
	// The status of the call, 0 when nothing was called.
	int DispatchEventWithResults(const MEvent& event, int nresults) const;
	// Calls the listener for one result; true with the result in answer when the listener
	// ran and returned. A closed state calls nothing and leaves answer alone.
	bool AskForBoolean(const MEvent& event, bool& answer) const;

private:
	static constexpr int kNoIndex = -2;

	LuaStateHandle fHandle;
	int fReference;
};

} // namespace Vyr

// Vyr::LuaLibSystem: the "system" library of scripts. This is the events issue's seam: it
// gives the clock, the info keys the start-up chunk reads, the event-source switches (no
// sources yet) and the prototype registry; the system library's issue replaces it.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibSystem
{
public:
	// Sets the global "system"; leaves the stack as it was.
	static void Initialize(lua_State* L);
};

} // namespace Vyr

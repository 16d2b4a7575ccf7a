/*
 * Reports a network status to Lua as a table of flags and passes it to the network module. The
 * flags are asked of the status object at each Push, so they show its state then and not at
 * construction.
 */
#include "Events/Vyr_NetworkStatusEvent.h"

#include "Events/Vyr_PlatformNetworkStatus.h"
#include "Lua/Vyr_Lua.h"

#include "lua.h"

namespace Vyr
{

int NetworkStatusEvent::Push(lua_State* L) const
{
	MEvent::Push(L);
	lua_pushstring(L, fAddress != nullptr ? fAddress : "");
	lua_setfield(L, -2, "address");
	const struct
	{
		const char* name;
		bool value;
	} kFields[] = {
		{"isReachable", fStatus.IsReachable()},
		{"isConnectionRequired", fStatus.IsConnectionRequired()},
		{"isConnectionOnDemand", fStatus.IsConnectionOnDemand()},
		{"isInteractionRequired", fStatus.IsInterventionRequired()},
		{"isReachableViaCellular", fStatus.IsReachableViaCellular()},
		{"isReachableViaWiFi", fStatus.IsReachableViaWiFi()},
	};
	for (const auto& field : kFields)
	{
		lua_pushboolean(L, field.value);
		lua_setfield(L, -2, field.name);
	}
	return 1;
}

void NetworkStatusEvent::DispatchToNetwork(lua_State* L) const
{
	const int top = lua_gettop(L);
	lua_getglobal(L, "network");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "_dispatchStatus");
		if (lua_isfunction(L, -1))
		{
			lua_pushstring(L, fAddress != nullptr ? fAddress : "");
			Push(L);
			// Two arguments, the address and the table, which relies on Push leaving exactly one
			// value. The settop below clears whatever each branch left.
			Lua::DoCallWithTraceback(L, 2, 0);
		}
	}
	lua_settop(L, top);
}

} // namespace Vyr

// Vyr::PlatformNetworkStatus: whether one address or host can be reached, as the platform
// sees it; the base answers false to everything. It serves one Lua state, held weakly.
#pragma once

#include "Lua/Vyr_LuaContext.h"

namespace Vyr
{

class PlatformNetworkStatus
{
public:
	explicit PlatformNetworkStatus(const LuaStateHandle& state) :
		fState(state)
	{
	}
	virtual ~PlatformNetworkStatus() = default;

	virtual bool IsValid() const { return false; }
	virtual bool IsReachable() const { return false; }
	virtual bool IsConnectionRequired() const { return false; }
	virtual bool IsConnectionOnDemand() const { return false; }
	virtual bool IsInterventionRequired() const { return false; }
	virtual bool IsReachableViaCellular() const { return false; }
	virtual bool IsReachableViaWiFi() const { return false; }

	// Null once the state is closed.
	lua_State* GetLuaState() const { return fState.Get(); }

private:
	LuaStateHandle fState;
};

} // namespace Vyr

// Vyr::NetworkStatusEvent: "networkStatus", a change in whether an address can be reached,
// handed to the Lua function network._dispatchStatus with the address.
#pragma once

#include "Events/Vyr_Event.h"

namespace Vyr
{

class PlatformNetworkStatus;

class NetworkStatusEvent : public MEvent
{
public:
	// Neither is owned.
	NetworkStatusEvent(const PlatformNetworkStatus& status, const char* address) :
		fStatus(status),
		fAddress(address)
	{
	}

	const char* Name() const override { return "networkStatus"; }
	int Push(lua_State* L) const override;
	// Calls network._dispatchStatus(address, event); nothing when there is no such function.
	void DispatchToNetwork(lua_State* L) const;

private:
	const PlatformNetworkStatus& fStatus;
	const char* fAddress;
};

} // namespace Vyr

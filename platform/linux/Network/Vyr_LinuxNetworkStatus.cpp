/*
 * Joins the notifier's watchers when the address gave a Reachability, leaves them on destruction,
 * and turns the callback into a network event for Lua.
 */
#include "linux/Network/Vyr_LinuxNetworkStatus.h"

#include "Events/Vyr_NetworkStatusEvent.h"

namespace Vyr
{

// fNotifier's initializer reads fReachability, so fReachability must stay declared before it.
LinuxNetworkStatus::LinuxNetworkStatus(const LuaStateHandle& state, const char* address, ReachabilityNotifier* notifier) :
	PlatformNetworkStatus(state),
	fReachability(Reachability::ForAddressText(address != nullptr ? address : "")),
	fNotifier(fReachability ? notifier : nullptr)
{
	if (fNotifier)
	{
		fNotifier->Add(*this, ReachabilityNotifier::Now());
	}
}

LinuxNetworkStatus::~LinuxNetworkStatus()
{
	if (fNotifier)
	{
		fNotifier->Remove(*this);
	}
}

void LinuxNetworkStatus::InvokeCallback()
{
	if (lua_State* L = GetLuaState())
	{
		NetworkStatusEvent(*this, fReachability->GetKey().c_str()).DispatchToNetwork(L);
	}
}

} // namespace Vyr

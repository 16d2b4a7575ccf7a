#include "linux/Network/Vyr_LinuxNetworkStatus.h"

namespace Vyr
{

LinuxNetworkStatus::LinuxNetworkStatus(const LuaStateHandle& state, const char* address) :
	PlatformNetworkStatus(state),
	fReachability(Reachability::ForAddressText(address != nullptr ? address : ""))
{
}

} // namespace Vyr

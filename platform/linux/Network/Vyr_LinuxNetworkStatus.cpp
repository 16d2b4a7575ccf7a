#include "linux/Network/Vyr_LinuxNetworkStatus.h"

#include <arpa/inet.h>

namespace Vyr
{

LinuxNetworkStatus::LinuxNetworkStatus(const LuaStateHandle& state, const char* address) :
	PlatformNetworkStatus(state)
{
	if (address == nullptr || address[0] == '\0')
	{
		return;
	}
	in6_addr ipv6 = {};
	in_addr ipv4 = {};
	if (inet_pton(AF_INET6, address, &ipv6) != 1 && inet_pton(AF_INET, address, &ipv4) == 1)
	{
		fReachability = std::make_unique<Reachability>(Reachability::ForAddress(ipv4.s_addr));
	}
	else
	{
		// An IPv6 literal resolves to itself.
		fReachability = std::make_unique<Reachability>(Reachability::ForHostName(address));
	}
	fReachability->SetOriginalKey(address);
}

} // namespace Vyr

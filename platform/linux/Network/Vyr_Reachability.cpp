// The flags come from the routing table: a UDP socket connected to the address (which sends
// nothing) tells whether there is a route; a route through the loopback or a link-local
// network is direct. Linux knows no cellular links or connections on demand.
#include "linux/Network/Vyr_Reachability.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vyr
{

namespace
{

// No value means that no socket could be made; 0 means that there is no route. The local and
// direct bits are looked for in IPv4 addresses only.
std::optional<uint32_t> FlagsForSocketAddress(const sockaddr* address, socklen_t length)
{
	const int probe = socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (probe < 0)
	{
		return std::nullopt;
	}
	uint32_t flags = 0;
	if (connect(probe, address, length) == 0)
	{
		flags |= Reachability::kReachable;
		if (address->sa_family == AF_INET)
		{
			const uint32_t host = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
			if ((host >> 24) == 127)
			{
				flags |= Reachability::kIsLocalAddress | Reachability::kIsDirect;
			}
			else if ((host >> 16) == 0xa9fe)
			{
				flags |= Reachability::kIsDirect;
			}
		}
	}
	close(probe);
	return flags;
}

// Can block the calling thread while the name is resolved. A name that does not resolve gives 0,
// so not reachable, and only the first address found is probed.
std::optional<uint32_t> FlagsForHost(const std::string& host)
{
	addrinfo hints = {};
	hints.ai_socktype = SOCK_DGRAM;
	addrinfo* found = nullptr;
	if (getaddrinfo(host.c_str(), "80", &hints, &found) != 0 || found == nullptr)
	{
		return 0u;
	}
	const std::optional<uint32_t> flags = FlagsForSocketAddress(found->ai_addr, found->ai_addrlen);
	freeaddrinfo(found);
	return flags;
}

// The local network is there when an interface other than the loopback is up.
std::optional<uint32_t> FlagsForLocalNetwork()
{
	ifaddrs* interfaces = nullptr;
	if (getifaddrs(&interfaces) != 0)
	{
		return std::nullopt;
	}
	uint32_t flags = 0;
	for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
	{
		const bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
		// The list has an entry for each address of an interface, and ifa_addr may be null. An
		// interface without an IPv4 address does not count.
		if (up && entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET)
		{
			flags = Reachability::kReachable | Reachability::kIsDirect;
		}
	}
	freeifaddrs(interfaces);
	return flags;
}

} // namespace

const char Reachability::kInternetConnectionKey[] = "InternetConnection";
const char Reachability::kLocalWiFiConnectionKey[] = "LocalWiFiConnection";
const char Reachability::kChangedNotificationName[] = "NetworkReachabilityChangedNotification";

// The source is kept and run anew for each query; no flags are stored.
Reachability::Reachability(std::string key, FlagsSource source, bool isLocalWiFi) :
	fKey(std::move(key)),
	fSource(std::move(source)),
	fIsLocalWiFi(isLocalWiFi)
{
}

Reachability Reachability::ForHostName(const std::string& host)
{
	return Reachability(host, [host]
		{ return FlagsForHost(host); });
}

// The address is in network byte order, as in_addr holds it. The lambda copies it because it
// outlives this call.
Reachability Reachability::ForAddress(uint32_t address)
{
	return Reachability(MakeAddressKey(address), [address]
		{
		sockaddr_in socketAddress = {};
		socketAddress.sin_family = AF_INET;
		socketAddress.sin_port = htons(80);
		socketAddress.sin_addr.s_addr = address;
		return FlagsForSocketAddress(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)); });
}

Reachability Reachability::ForInternetConnection()
{
	// 0.0.0.0 stands for "any route out": the default route decides.
	return Reachability(kInternetConnectionKey, []
		{ return FlagsForHost("1.1.1.1"); });
}

Reachability Reachability::ForLocalWiFi()
{
	return Reachability(
		kLocalWiFiConnectionKey, []
		{ return FlagsForLocalNetwork(); },
		true);
}

std::unique_ptr<Reachability> Reachability::ForAddressText(const std::string& text)
{
	if (text.empty())
	{
		return nullptr;
	}
	in6_addr ipv6 = {};
	in_addr ipv4 = {};
	std::unique_ptr<Reachability> reachability;
	if (inet_pton(AF_INET6, text.c_str(), &ipv6) != 1 && inet_pton(AF_INET, text.c_str(), &ipv4) == 1)
	{
		reachability = std::make_unique<Reachability>(ForAddress(ipv4.s_addr));
	}
	else
	{
		// An IPv6 literal resolves to itself.
		reachability = std::make_unique<Reachability>(ForHostName(text));
	}
	reachability->SetOriginalKey(text);
	return reachability;
}

std::string Reachability::MakeAddressKey(uint32_t address)
{
	unsigned char bytes[4];
	std::memcpy(bytes, &address, sizeof(bytes));
	char text[16];
	std::snprintf(text, sizeof(text), "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
	return text;
}

int Reachability::NetworkStatusForFlags(uint32_t flags) const
{
	if ((flags & kReachable) == 0)
	{
		return kNotReachable;
	}
	// For the local network a route is not enough: it must also be direct.
	if (fIsLocalWiFi)
	{
		return (flags & kIsDirect) != 0 ? kReachableViaWiFi : kNotReachable;
	}
	if ((flags & kIsCellular) != 0)
	{
		return kReachableViaCellular;
	}
	// The sources in this file set no bits but these three, so for them the rest is 0 and a
	// reachable address counts as Wi-Fi. The tests below matter for a source that sets more.
	const uint32_t rest = flags & ~uint32_t(kReachable | kIsLocalAddress | kIsDirect);
	// Exactly these two bits mean a link that must first be brought up; with a further bit set,
	// the next test gives Wi-Fi.
	if (rest == (kTransientConnection | kConnectionRequired))
	{
		return kNotReachable;
	}
	if ((rest & kTransientConnection) != 0 || rest == 0)
	{
		return kReachableViaWiFi;
	}
	return (rest & kConnectionRequired) != 0 ? kReachableViaWiFi : kNotReachable;
}

// A missing source and a failed probe both read as 0, so the questions below then answer false.
uint32_t Reachability::GetFlags() const
{
	const std::optional<uint32_t> flags = fSource ? fSource() : std::nullopt;
	return flags.value_or(0);
}

int Reachability::GetCurrentStatus() const
{
	const std::optional<uint32_t> flags = fSource ? fSource() : std::nullopt;
	return flags ? NetworkStatusForFlags(*flags) : kNotReachable;
}

bool Reachability::IsConnectionRequired() const
{
	return (GetFlags() & kConnectionRequired) != 0;
}

bool Reachability::IsConnectionOnDemand() const
{
	// Each GetFlags call probes the network again, so the flags are read once and both tests see
	// the same answer. An on-demand bit counts only together with kConnectionRequired.
	const uint32_t flags = GetFlags();
	return (flags & (kConnectionOnTraffic | kConnectionOnDemand)) != 0 && (flags & kConnectionRequired) != 0;
}

bool Reachability::IsInterventionRequired() const
{
	const uint32_t flags = GetFlags();
	return (flags & kConnectionRequired) != 0 && (flags & kInterventionRequired) != 0;
}

} // namespace Vyr

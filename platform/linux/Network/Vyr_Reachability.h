// Vyr::Reachability: whether an address, a host, the internet or the local network can be
// reached, from the system's reachability flags, with the network status they amount to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vyr
{

class Reachability
{
public:
	enum Flags : uint32_t
	{
		kTransientConnection = 0x1,
		kReachable = 0x2,
		kConnectionRequired = 0x4,
		kConnectionOnTraffic = 0x8,
		kInterventionRequired = 0x10,
		kConnectionOnDemand = 0x20,
		kIsLocalAddress = 0x10000,
		kIsDirect = 0x20000,
		kIsCellular = 0x40000,
	};
	enum Status
	{
		kNotReachable = 0,
		kReachableViaCellular = 1,
		kReachableViaWiFi = 2,
	};
	// Reads the current flags; nothing when the system cannot tell.
	using FlagsSource = std::function<std::optional<uint32_t>()>;

	static const char kInternetConnectionKey[];
	static const char kLocalWiFiConnectionKey[];
	static const char kChangedNotificationName[];

	Reachability(std::string key, FlagsSource source, bool isLocalWiFi = false);

	static Reachability ForHostName(const std::string& host);
	// The address as stored in a socket address (network byte order).
	static Reachability ForAddress(uint32_t address);
	static Reachability ForInternetConnection();
	static Reachability ForLocalWiFi();
	// An IPv6 or IPv4 literal, else a host name, with the text as its original key;
	// nothing for an empty text.
	static std::unique_ptr<Reachability> ForAddressText(const std::string& text);
	// "%d.%d.%d.%d" of the four bytes in memory order.
	static std::string MakeAddressKey(uint32_t address);

	int NetworkStatusForFlags(uint32_t flags) const;
	int GetCurrentStatus() const;
	uint32_t GetFlags() const;
	bool IsReachable() const { return GetCurrentStatus() != kNotReachable; }
	bool IsConnectionRequired() const;
	bool IsConnectionOnDemand() const;
	bool IsInterventionRequired() const;
	bool IsReachableViaWWAN() const { return GetCurrentStatus() == kReachableViaCellular; }
	bool IsReachableViaWiFi() const { return GetCurrentStatus() == kReachableViaWiFi; }

	const std::string& GetKey() const { return fKey; }
	const std::string& GetOriginalKey() const { return fOriginalKey; }
	void SetOriginalKey(const std::string& key) { fOriginalKey = key; }
	bool operator==(const Reachability& other) const { return fKey == other.fKey; }

private:
	std::string fKey;
	std::string fOriginalKey;
	FlagsSource fSource;
	bool fIsLocalWiFi;
};

} // namespace Vyr

// Vyr::LinuxNetworkStatus: the platform's network-status object over a Reachability for an
// IPv4 or IPv6 literal or a host name; without an address it is not valid. A valid one
// sends "networkStatus" to the network library when the notifier says so.
#pragma once

#include "Events/Vyr_PlatformNetworkStatus.h"
#include "linux/Network/Vyr_Reachability.h"
#include "linux/Network/Vyr_ReachabilityNotifier.h"

#include <memory>

namespace Vyr
{

class LinuxNetworkStatus : public PlatformNetworkStatus, private ReachabilityNotifier::MWatcher
{
public:
	// The notifier (may be null) must outlive the object.
	LinuxNetworkStatus(const LuaStateHandle& state, const char* address, ReachabilityNotifier* notifier = nullptr);
	~LinuxNetworkStatus() override;

	bool IsValid() const override { return fReachability != nullptr; }
	bool IsReachable() const override { return fReachability && fReachability->IsReachable(); }
	bool IsConnectionRequired() const override { return fReachability && fReachability->IsConnectionRequired(); }
	bool IsConnectionOnDemand() const override { return fReachability && fReachability->IsConnectionOnDemand(); }
	bool IsInterventionRequired() const override { return fReachability && fReachability->IsInterventionRequired(); }
	bool IsReachableViaCellular() const override { return fReachability && fReachability->IsReachableViaWWAN(); }
	bool IsReachableViaWiFi() const override { return fReachability && fReachability->IsReachableViaWiFi(); }

	const Reachability* GetReachability() const { return fReachability.get(); }

private:
	void InvokeCallback() override;

	std::unique_ptr<Reachability> fReachability;
	ReachabilityNotifier* fNotifier;
};

} // namespace Vyr

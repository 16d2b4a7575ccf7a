// Orvane::PlatformReachability: one watched host and its script listener, which gets a
// "networkStatus" event on every change of the network and once after five seconds when
// nothing changed by then. Orvane::LinuxReachability answers from the platform's flags and
// hears of changes from the platform's notifier.
#pragma once

#include "orvane/OrvaneLua.h"

#include "linux/Network/Vyr_Reachability.h"
#include "linux/Network/Vyr_ReachabilityNotifier.h"

#include <memory>
#include <string>

namespace Orvane
{

class PlatformReachability
{
public:
	PlatformReachability(lua_State* L, std::string address);
	virtual ~PlatformReachability() = default;
	PlatformReachability(const PlatformReachability&) = delete;
	PlatformReachability& operator=(const PlatformReachability&) = delete;

	virtual bool IsValid() const { return false; }
	virtual bool IsReachable() const { return false; }
	virtual bool IsConnectionRequired() const { return false; }
	virtual bool IsConnectionOnDemand() const { return false; }
	virtual bool IsInteractionRequired() const { return false; }
	virtual bool IsReachableViaCellular() const { return false; }
	virtual bool IsReachableViaWiFi() const { return false; }
	// Sends "networkStatus" to the listener; nothing without one.
	virtual void InvokeCallback();

	// Frees the reference held before; null detaches.
	void SetListener(lua_State* L, OrvaneLuaRef listener);

protected:
	lua_State* fLuaState;
	OrvaneLuaRef fListener = nullptr;
	std::string fAddress;
};

class LinuxReachability : public PlatformReachability, private Vyr::ReachabilityNotifier::MWatcher
{
public:
	// Reports through the notifier from now on, when the address has a reachability.
	LinuxReachability(lua_State* L, const std::string& address, Vyr::ReachabilityNotifier& notifier, double now);
	// For a reachability of the caller's (tests give one with flags of their own).
	LinuxReachability(lua_State* L, const std::string& address, std::unique_ptr<Vyr::Reachability> reachability,
		Vyr::ReachabilityNotifier& notifier, double now);
	~LinuxReachability() override;

	bool IsValid() const override { return fReachability != nullptr; }
	bool IsReachable() const override { return fReachability && fReachability->IsReachable(); }
	bool IsConnectionRequired() const override { return fReachability && fReachability->IsConnectionRequired(); }
	bool IsConnectionOnDemand() const override { return fReachability && fReachability->IsConnectionOnDemand(); }
	bool IsInteractionRequired() const override { return fReachability && fReachability->IsInterventionRequired(); }
	bool IsReachableViaCellular() const override { return fReachability && fReachability->IsReachableViaWWAN(); }
	bool IsReachableViaWiFi() const override { return fReachability && fReachability->IsReachableViaWiFi(); }
	void InvokeCallback() override { PlatformReachability::InvokeCallback(); }

private:
	std::unique_ptr<Vyr::Reachability> fReachability;
	Vyr::ReachabilityNotifier& fNotifier;
};

} // namespace Orvane

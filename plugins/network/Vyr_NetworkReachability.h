// Orvane::PlatformReachability: one watched host and its script listener, which gets a
// "networkStatus" event on every change of the network and once after five seconds when
// nothing changed by then. Orvane::LinuxReachability answers from the platform's flags.
#pragma once

#include "orvane/OrvaneLua.h"

#include "linux/Network/Vyr_Reachability.h"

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

class LinuxReachability : public PlatformReachability
{
public:
	static constexpr double kFirstCallbackDelay = 5.0;

	// The five seconds count from now (seconds of the monotonic clock).
	LinuxReachability(lua_State* L, const std::string& address, double now);
	// For a reachability of the caller's (tests give one with flags of their own).
	LinuxReachability(lua_State* L, const std::string& address, std::unique_ptr<Vyr::Reachability> reachability, double now);

	bool IsValid() const override { return fReachability != nullptr; }
	bool IsReachable() const override { return fReachability && fReachability->IsReachable(); }
	bool IsConnectionRequired() const override { return fReachability && fReachability->IsConnectionRequired(); }
	bool IsConnectionOnDemand() const override { return fReachability && fReachability->IsConnectionOnDemand(); }
	bool IsInteractionRequired() const override { return fReachability && fReachability->IsInterventionRequired(); }
	bool IsReachableViaCellular() const override { return fReachability && fReachability->IsReachableViaWWAN(); }
	bool IsReachableViaWiFi() const override { return fReachability && fReachability->IsReachableViaWiFi(); }

	// A change of the network: every watched host reports.
	void InvokeChangeCallback();
	// The first event, five seconds after creation, unless a change came first.
	void InvokeFirstTimeChangeCallbackIfNecessary(double now);

private:
	std::unique_ptr<Vyr::Reachability> fReachability;
	double fFirstCallbackTime;
	bool fHasInvokedFirstCallback = false;
};

} // namespace Orvane

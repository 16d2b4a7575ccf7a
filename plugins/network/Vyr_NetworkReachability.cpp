/*
 * Turns the network flags of a watched host into a "networkStatus" event for its script listener.
 * A LinuxReachability joins the notifier when it is built and leaves it when it is destroyed, and
 * InvokeCallback asks the virtual flag methods for the event's fields.
 */
#include "Vyr_NetworkReachability.h"

namespace Orvane
{

// Prefers the Orvane thread, as events arrive later, when a coroutine that set the listener may be
// gone.
PlatformReachability::PlatformReachability(lua_State* L, std::string address) :
	fLuaState(OrvaneLuaGetOrvaneThread(L) != nullptr ? OrvaneLuaGetOrvaneThread(L) : L),
	fAddress(std::move(address))
{
}

// Takes over the new reference. The owner passes null before destroying the object, since no
// destructor frees it.
void PlatformReachability::SetListener(lua_State* L, OrvaneLuaRef listener)
{
	OrvaneLuaDeleteRef(L, fListener);
	fListener = listener;
}

void PlatformReachability::InvokeCallback()
{
	if (fListener == nullptr)
	{
		return;
	}
	lua_State* L = fLuaState;
	OrvaneLuaNewEvent(L, "networkStatus");
	lua_pushlstring(L, fAddress.data(), fAddress.size());
	lua_setfield(L, -2, "address");
	const struct
	{
		const char* key;
		bool value;
	} kFields[] = {
		{"isReachable", IsReachable()},
		{"isConnectionRequired", IsConnectionRequired()},
		{"isConnectionOnDemand", IsConnectionOnDemand()},
		{"isInteractionRequired", IsInteractionRequired()},
		{"isReachableViaCellular", IsReachableViaCellular()},
		{"isReachableViaWiFi", IsReachableViaWiFi()},
	};
	for (const auto& field : kFields)
	{
		lua_pushboolean(L, field.value);
		lua_setfield(L, -2, field.key);
	}
	OrvaneLuaDispatchEvent(L, fListener, 0);
}

LinuxReachability::LinuxReachability(lua_State* L, const std::string& address, Vyr::ReachabilityNotifier& notifier, double now) :
	LinuxReachability(L, address, Vyr::Reachability::ForAddressText(address), notifier, now)
{
}

LinuxReachability::LinuxReachability(lua_State* L, const std::string& address, std::unique_ptr<Vyr::Reachability> reachability,
	Vyr::ReachabilityNotifier& notifier, double now) :
	PlatformReachability(L, address),
	fReachability(std::move(reachability)),
	fNotifier(notifier)
{
	// Without a reachability the object is not watched and its flag methods answer false.
	if (fReachability)
	{
		fNotifier.Add(*this, now);
	}
}

LinuxReachability::~LinuxReachability()
{
	fNotifier.Remove(*this);
}

} // namespace Orvane

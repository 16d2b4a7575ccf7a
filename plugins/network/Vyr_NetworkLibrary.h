// Orvane::NetworkLibrary: the native half of the "network" module (requests, cancel, the
// connection status, host reachability) and its opener, which joins it to the Lua half.
#pragma once

#include "Vyr_NetworkConnection.h"
#include "Vyr_NetworkReachability.h"

#include "linux/Network/Vyr_ReachabilityNotifier.h"

#include "orvane/OrvaneLua.h"

#include <map>
#include <memory>
#include <string>

namespace Orvane
{

class NetworkLibrary
{
public:
	static const char kMetatableName[];

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);
	static NetworkLibrary* ToLibrary(lua_State* L);

	static int setStatusListener(lua_State* L);
	static int request(lua_State* L);
	static int cancel(lua_State* L);
	static int getConnectionStatus(lua_State* L);
	static int ValueForKey(lua_State* L);

private:
	static int ProcessSystemEvent(lua_State* L);
	static int ProcessFrameEvent(lua_State* L);

	// Runtime:addEventListener(name, a closure of function over this library); its reference.
	int AddRuntimeListener(lua_State* L, const char* name, lua_CFunction function);
	void RemoveRuntimeListener(lua_State* L, const char* name, int& reference);
	// Each frame: transfers move on, network changes and first events reach the watchers.
	void Poll();
	void EnsurePolling(lua_State* L);
	void RemoveReachability(lua_State* L, const std::string& host);

	int fSystemListener = LUA_NOREF;
	int fFrameListener = LUA_NOREF;
	// Declared before the hosts, which leave it when they go.
	Vyr::ReachabilityNotifier fNotifier;
	std::map<std::string, std::unique_ptr<LinuxReachability>> fReachabilities;
	ConnectionManager fConnectionManager;
};

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_network(lua_State* L);

// PluginODR: the "plugin.onDemandResources" module: resource packs requested by tag (copied
// into the app's data or only checked for), their progress, pause, resume, cancel and
// priorities, release, and paths of resources; "OnDemandResourcesEvent" events to the
// request's listener and the module's global one, which also hears the low-disk notice.
#pragma once

#include "ResourcePacks.h"

#include "orvane/OrvaneLua.h"

#include <map>
#include <memory>
#include <string>

namespace Orvane
{

class PluginFrameQueue;

// A listener reference shared by the wrapper of a tag and the completions it queued: the last
// holder frees it, on the main thread.
using SharedListener = std::shared_ptr<struct OrvaneLuaRefRecord>;

class BundleRequestWrapper
{
public:
	bool requestSucceeded = false;
	std::shared_ptr<Kit::BundleResourceRequest> request;
	SharedListener instanceCallback;
};

class PluginODR
{
public:
	static const char kMetatableName[];

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);
	static PluginODR* ToLibrary(lua_State* L);

	static int setEventListener(lua_State* L);
	static int request(lua_State* L);
	static int progress(lua_State* L);
	static int pause(lua_State* L);
	static int resume(lua_State* L);
	static int cancel(lua_State* L);
	static int getDownloadPriority(lua_State* L);
	static int setDownloadPriority(lua_State* L);
	static int getPreservationPriority(lua_State* L);
	static int setPreservationPriority(lua_State* L);
	static int release(lua_State* L);
	static int path(lua_State* L);

	static void DispatchResourceAvailable(
		PluginODR* library, const std::string& tag, bool success, int errorCode, const std::string& error, const SharedListener& listener);
	static void DispatchLowDiskWarning(PluginODR* library);

private:
	void PerformRequest(BundleRequestWrapper& wrapper, const std::string& tag, bool download);

	lua_State* fL = nullptr;
	std::map<std::string, std::unique_ptr<BundleRequestWrapper>> fRequests;
	OrvaneLuaRef fListener = nullptr;
	// The low-disk watcher's registration with the packs' notice; 0 when none.
	std::uint64_t fLowDiskWatcher = 0;
	std::unique_ptr<PluginFrameQueue> fQueue;
	// The listeners of the answers not yet come, by the number each answer carries.
	std::map<std::uint64_t, SharedListener> fPending;
	std::uint64_t fLastPending = 0;
};

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_plugin_onDemandResources(lua_State* L);

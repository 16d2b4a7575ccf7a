// Completions and the low-disk notice come from the copying thread; they are handed to the
// plug-in's main queue before any Lua work. A completion holds its own share of the listener
// it reports to, so a later request or a cancel, which drop the wrapper's share, never free a
// reference that a queued completion still uses.
#include "Vyr_PluginODR.h"

#include "Vyr_PluginFrameQueue.h"

#include "orvane/OrvaneLibrary.h"

#include <cstring>

namespace Orvane
{

const char PluginODR::kMetatableName[] = "plugins/onDemandResources/PluginODR";

namespace
{

const char kEventName[] = "OnDemandResourcesEvent";

std::string Tag(lua_State* L)
{
	// Only a real string counts as a tag. A number is not converted, and a missing or wrong
	// argument gives the empty string, which callers treat as no tag.
	const char* tag = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
	return tag != nullptr ? tag : "";
}

SharedListener NewSharedListener(lua_State* L, int index)
{
	// The reference may be dropped long after this call, when a calling coroutine could already be
	// collected, so the deleter keeps the runtime's main thread if there is one.
	lua_State* main = OrvaneLuaGetOrvaneThread(L) != nullptr ? OrvaneLuaGetOrvaneThread(L) : L;
	// The last share to go deletes the Lua reference. That has to happen on the main side while
	// the Lua state is alive, which is why the copying thread is never handed a share.
	return SharedListener(OrvaneLuaNewRef(L, index), [main](OrvaneLuaRef reference)
		{ OrvaneLuaDeleteRef(main, reference); });
}

void PushResourceAvailableEvent(lua_State* L, const std::string& tag, bool success, int errorCode, const std::string& error)
{
	OrvaneLuaNewEvent(L, kEventName);
	lua_pushliteral(L, "complete");
	lua_setfield(L, -2, OrvaneEventTypeKey());
	lua_pushboolean(L, !success);
	lua_setfield(L, -2, OrvaneEventIsErrorKey());
	if (!tag.empty())
	{
		lua_pushstring(L, tag.c_str());
		lua_setfield(L, -2, "tag");
	}
	// A failure may come without a code. When a request without download finds the pack absent,
	// success is false and the code is 0, so the event is marked as an error but has neither
	// "errorCode" nor "error".
	if (errorCode != 0)
	{
		lua_pushinteger(L, errorCode);
		lua_setfield(L, -2, "errorCode");
		lua_pushstring(L, error.c_str());
		lua_setfield(L, -2, "error");
	}
}

// The priority at index: a number from 0 to 1 (or "urgent" when allowed); false when it is neither.
bool Priority(lua_State* L, int index, bool urgentAllowed, double& priority)
{
	// The type test keeps out numeric strings such as "0.5", which lua_tonumber would accept. When
	// the answer is false, the caller's variable is left unchanged.
	if (lua_type(L, index) == LUA_TNUMBER && lua_tonumber(L, index) >= 0 && lua_tonumber(L, index) <= 1)
	{
		priority = lua_tonumber(L, index);
		return true;
	}
	if (urgentAllowed && lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), "urgent") == 0)
	{
		priority = Kit::BundleResourceRequest::urgentPriority;
		return true;
	}
	return false;
}

} // namespace

int PluginODR::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	auto* library = new PluginODR();
	library->fQueue = std::make_unique<PluginFrameQueue>(L);
	static const luaL_Reg kFunctions[] = {
		{"setEventListener", setEventListener},
		{"request", request},
		{"progress", progress},
		{"pause", pause},
		{"resume", resume},
		{"cancel", cancel},
		{"getDownloadPriority", getDownloadPriority},
		{"setDownloadPriority", setDownloadPriority},
		{"getPreservationPriority", getPreservationPriority},
		{"setPreservationPriority", setPreservationPriority},
		{"release", release},
		{"path", path},
		{nullptr, nullptr},
	};
	// The userdata becomes upvalue 1 of each function, where ToLibrary finds it. Its collection
	// runs Finalizer.
	OrvaneLuaPushUserdata(L, library, kMetatableName);
	luaI_openlib(L, "plugin.onDemandResources", kFunctions, 1);
	return 1;
}

int PluginODR::Finalizer(lua_State* L)
{
	auto* library = static_cast<PluginODR*>(OrvaneLuaToUserdata(L, 1));
	if (library == nullptr)
	{
		return 0;
	}
	library->fL = L;
	OrvaneLuaDeleteRef(L, library->fListener);
	// The observer captured this library, so it is removed before the library is deleted.
	if (library->fLowDiskWatcher != 0)
	{
		Kit::ResourcePacks::shared().removeLowDiskSpaceObserver(library->fLowDiskWatcher);
	}
	for (auto& [tag, wrapper] : library->fRequests)
	{
		// Copies still running are cancelled. Their answers are posted by queue number and go
		// nowhere once the queue is gone.
		wrapper->request->progress().cancel();
	}
	// The queue goes first: the completions it still holds drop their listeners now.
	library->fQueue.reset();
	// These hold the remaining shares of the listeners, whose deleters call into Lua, so they are
	// emptied while the state still exists.
	library->fPending.clear();
	library->fRequests.clear();
	delete library;
	return 0;
}

PluginODR* PluginODR::ToLibrary(lua_State* L)
{
	return static_cast<PluginODR*>(OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
}

int PluginODR::setEventListener(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	// An argument that is no listener, nil included, leaves the present listener in place.
	if (!OrvaneLuaIsListener(L, 1, kEventName))
	{
		return 0;
	}
	library->fL = OrvaneLuaGetOrvaneThread(L) != nullptr ? OrvaneLuaGetOrvaneThread(L) : L;
	OrvaneLuaRef listener = OrvaneLuaNewRef(L, 1);
	OrvaneLuaDeleteRef(L, library->fListener);
	library->fListener = listener;
	// One observer serves all later listeners, because DispatchLowDiskWarning reads fListener when
	// the notice is delivered.
	if (library->fLowDiskWatcher == 0)
	{
		const std::uint64_t queue = library->fQueue->Number();
		// The outer function runs on the copying thread and only carries the library pointer
		// along. The pointer is used inside the queued function, which runs only while the queue
		// lives, and Finalizer destroys the queue before the library.
		library->fLowDiskWatcher = Kit::ResourcePacks::shared().addLowDiskSpaceObserver([library, queue]
			{ PluginFrameQueue::PostTo(queue, [library](lua_State*)
				  { DispatchLowDiskWarning(library); }); });
	}
	return 0;
}

int PluginODR::request(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	const std::string tag = Tag(L);
	// The flag is optional and moves the listener. In request("level1", false, f) the listener is
	// argument 3 and nothing is downloaded; in request("level1", f) it is argument 2 and the
	// download is on.
	const bool flagGiven = lua_isboolean(L, 2);
	const bool download = flagGiven ? lua_toboolean(L, 2) != 0 : true;
	const int listenerIndex = flagGiven ? 3 : 2;
	SharedListener listener;
	if (!tag.empty() && OrvaneLuaIsListener(L, listenerIndex, kEventName))
	{
		listener = NewSharedListener(L, listenerIndex);
	}
	// One listener is enough, the call's own or the global one. With neither, nobody could receive
	// the outcome, so no request is started.
	if (!listener && library->fListener == nullptr)
	{
		OrvaneLuaWarning(L, "ERROR: odr.request() - no listener set in odr.init or as last parameter to this call.");
		return 0;
	}
	if (tag.empty())
	{
		OrvaneLuaWarning(L, "ERROR: odr.request() - should receive tag name as first parameter");
		return 0;
	}
	library->fL = OrvaneLuaGetOrvaneThread(L) != nullptr ? OrvaneLuaGetOrvaneThread(L) : L;
	// Looking up a new tag inserts an empty entry, which is filled at once. A tag requested before
	// keeps its wrapper, and with it the request object and the known availability.
	std::unique_ptr<BundleRequestWrapper>& wrapper = library->fRequests[tag];
	if (!wrapper)
	{
		wrapper = std::make_unique<BundleRequestWrapper>();
	}
	// This replaces the listener of an earlier request for the tag, or clears it when none was
	// given. Answers still pending keep their own share of the old one.
	wrapper->instanceCallback = std::move(listener);
	library->PerformRequest(*wrapper, tag, download);
	return 0;
}

void PluginODR::PerformRequest(BundleRequestWrapper& wrapper, const std::string& tag, bool download)
{
	if (!wrapper.request)
	{
		// The request object is made once per tag and used again until cancel erases the wrapper.
		wrapper.request = Kit::BundleResourceRequest::make(Kit::ResourcePacks::shared(), tag);
	}
	// The copying thread may answer after the module is gone: it reaches the queue only while it lives.
	const std::uint64_t queue = fQueue->Number();
	const SharedListener listener = wrapper.instanceCallback;
	if (wrapper.requestSucceeded)
	{
		// The pack is already available, so success is reported without asking again. It still
		// goes through the queue, as the other answers do. Using this in the function is sound
		// because the library owns the queue and destroys it first.
		fQueue->Post([this, tag, listener](lua_State*)
			{ DispatchResourceAvailable(this, tag, true, 0, "", listener); });
		return;
	}
	// The copying thread holds the answer, maybe past the module's end: it carries only a number
	// for the listener, which stays here. The wrapper may be gone (cancelled) when the answer
	// comes: the answer looks it up again.
	const std::uint64_t pending = ++fLastPending;
	fPending[pending] = listener;
	// This runs on the main queue but may be copied and destroyed on the copying thread. It
	// therefore captures the library pointer, the tag and a number, none of which releases a Lua
	// reference when dropped.
	const auto answer = [this, tag, pending](bool success, int code, const std::string& error)
	{
		const auto found = fRequests.find(tag);
		if (found != fRequests.end())
		{
			found->second->requestSucceeded = success;
		}
		// The listener is taken out and its entry erased before the dispatch, since the handler
		// may itself call request or cancel, which change or walk fPending. After a cancel the
		// entry holds an empty listener, and only the global one is told.
		const SharedListener listener = std::move(fPending[pending]);
		fPending.erase(pending);
		DispatchResourceAvailable(this, tag, success, code, error, listener);
	};
	if (download)
	{
		// Code 0 means success. The error text is copied into the queued function because it is
		// used later, on another thread.
		wrapper.request->beginAccessingResources([queue, answer](int code, const std::string& error)
			{ PluginFrameQueue::PostTo(queue, [answer, code, error](lua_State*)
				  { answer(code == 0, code, error); }); });
	}
	else
	{
		// This form only asks whether the pack is available, so an absent pack is reported with
		// success false, code 0 and no text.
		wrapper.request->conditionallyBeginAccessingResources([queue, answer](bool available)
			{ PluginFrameQueue::PostTo(queue, [answer, available](lua_State*)
				  { answer(available, 0, ""); }); });
	}
}

void PluginODR::DispatchResourceAvailable(
	PluginODR* library, const std::string& tag, bool success, int errorCode, const std::string& error, const SharedListener& listener)
{
	lua_State* L = library->fL;
	if (L == nullptr)
	{
		return;
	}
	if (listener)
	{
		// Each listener gets a freshly pushed event table, the request's own listener first and
		// then the global one. Changes the first handler makes to its table don't reach the
		// second.
		PushResourceAvailableEvent(L, tag, success, errorCode, error);
		OrvaneLuaDispatchEvent(L, listener.get(), 0);
	}
	// Read after the first dispatch, so a global listener set by that handler already receives
	// this event.
	if (library->fListener != nullptr)
	{
		PushResourceAvailableEvent(L, tag, success, errorCode, error);
		OrvaneLuaDispatchEvent(L, library->fListener, 0);
	}
}

void PluginODR::DispatchLowDiskWarning(PluginODR* library)
{
	lua_State* L = library->fL;
	if (L == nullptr || library->fListener == nullptr)
	{
		return;
	}
	OrvaneLuaNewEvent(L, kEventName);
	lua_pushliteral(L, "lowDiskSpace");
	lua_setfield(L, -2, OrvaneEventTypeKey());
	lua_pushboolean(L, 1);
	lua_setfield(L, -2, OrvaneEventIsErrorKey());
	OrvaneLuaDispatchEvent(L, library->fListener, 0);
}

namespace
{

// The tag's request, after the checks every tag operation makes (warning with the function's
// name); null when either fails.
Kit::BundleResourceRequest* CheckedRequest(lua_State* L, const char* function,
	std::map<std::string, std::unique_ptr<BundleRequestWrapper>>& requests, std::string& tag)
{
	// The tag is also handed back to the caller, as cancel and release need it to find the wrapper
	// again.
	tag = Tag(L);
	if (tag.empty())
	{
		OrvaneLuaWarning(L, "ERROR: odr.%s() - should receive tag name as first parameter", function);
		return nullptr;
	}
	const auto found = requests.find(tag);
	if (found == requests.end() || !found->second->request)
	{
		OrvaneLuaWarning(L, "ERROR: odr.%s() - called before requesting a resource", function);
		return nullptr;
	}
	// The wrapper still owns the request, so the pointer is good only until the tag's entry is
	// erased.
	return found->second->request.get();
}

} // namespace

int PluginODR::progress(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "progress", library->fRequests, tag);
	if (bundleRequest == nullptr)
	{
		// A failed check gives a single nil, where success gives three numbers: the fraction, the
		// total units and the completed units.
		lua_pushnil(L);
		return 1;
	}
	lua_pushnumber(L, bundleRequest->progress().fractionCompleted());
	lua_pushnumber(L, lua_Number(bundleRequest->progress().totalUnitCount()));
	lua_pushnumber(L, lua_Number(bundleRequest->progress().completedUnitCount()));
	return 3;
}

int PluginODR::pause(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "pause", library->fRequests, tag);
	if (bundleRequest != nullptr)
	{
		bundleRequest->progress().pause();
	}
	return 0;
}

int PluginODR::resume(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "resume", library->fRequests, tag);
	if (bundleRequest != nullptr)
	{
		bundleRequest->progress().resume();
	}
	return 0;
}

int PluginODR::cancel(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "cancel", library->fRequests, tag);
	if (bundleRequest != nullptr)
	{
		// The cancel has to come before the erase below, which destroys the request this pointer
		// refers to.
		bundleRequest->progress().cancel();
		// The request's listener is freed with its wrapper: the answers still to come (the
		// cancellation's among them) reach only the global listener.
		const SharedListener listener = library->fRequests[tag]->instanceCallback;
		for (auto& [number, pending] : library->fPending)
		{
			// Shares are compared by the reference they hold, so just the answers waiting for this
			// wrapper's current listener are muted. Their entries stay, because each answer still
			// looks up its number and erases it.
			if (listener && pending == listener)
			{
				pending.reset();
			}
		}
		library->fRequests.erase(tag);
	}
	return 0;
}

int PluginODR::getDownloadPriority(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "getDownloadPriority", library->fRequests, tag);
	if (bundleRequest == nullptr)
	{
		return 0;
	}
	lua_pushnumber(L, bundleRequest->loadingPriority());
	return 1;
}

// A priority that is neither a number from 0 to 1 nor "urgent" is warned of and 0 is used;
// the tag's checks follow either way.
int PluginODR::setDownloadPriority(lua_State* L)
{
	double priority = 0;
	if (!Priority(L, 2, true, priority))
	{
		OrvaneLuaWarning(L, "ERROR: odr.setDownloadPriority() - second parameter must be a number between 0 and 1 or 'urgent'");
		// The call goes on with 0, the lowest priority, and doesn't leave the old value in place.
		priority = 0;
	}
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "setDownloadPriority", library->fRequests, tag);
	if (bundleRequest != nullptr)
	{
		bundleRequest->setLoadingPriority(priority);
	}
	return 0;
}

int PluginODR::getPreservationPriority(lua_State* L)
{
	const std::string tag = Tag(L);
	if (tag.empty())
	{
		OrvaneLuaWarning(L, "ERROR: getPreservationPriority() - should receive tag name as first parameter");
		return 0;
	}
	// The preservation priority is kept by tag in the shared packs, not in a request, so it can be
	// read and set before the tag was ever requested.
	lua_pushnumber(L, Kit::ResourcePacks::shared().preservationPriority(tag));
	return 1;
}

int PluginODR::setPreservationPriority(lua_State* L)
{
	double priority = 0;
	// "urgent" is refused here, unlike for the download priority. The refused value is replaced by
	// 0, which is still stored if the tag is valid.
	if (!Priority(L, 2, false, priority))
	{
		OrvaneLuaWarning(L, "ERROR: odr.setPreservationPriority() - second parameter must be a number between 0 and 1");
		priority = 0;
	}
	const std::string tag = Tag(L);
	if (tag.empty())
	{
		OrvaneLuaWarning(L, "ERROR: setPreservationPriority() - should receive tag name as first parameter");
		return 0;
	}
	Kit::ResourcePacks::shared().setPreservationPriority(tag, priority);
	return 0;
}

// The pack is purged, so the tag is no longer reported available: a later request copies it again.
int PluginODR::release(lua_State* L)
{
	PluginODR* library = ToLibrary(L);
	std::string tag;
	Kit::BundleResourceRequest* bundleRequest = CheckedRequest(L, "release", library->fRequests, tag);
	if (bundleRequest != nullptr)
	{
		bundleRequest->endAccessingResources();
		// The wrapper and its request stay in the map. Clearing the flag makes the next request
		// ask for the pack again instead of answering at once from the earlier success.
		library->fRequests[tag]->requestSucceeded = false;
	}
	return 0;
}

int PluginODR::path(lua_State* L)
{
	const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
	if (name == nullptr || name[0] == '\0')
	{
		OrvaneLuaWarning(L, "ERROR: path() - should receive resource name as only parameter");
		return 0;
	}
	// The lookup is by resource name across the shared packs, so neither a tag nor the library
	// object is needed.
	const std::string found = Kit::ResourcePacks::shared().pathForResource(name);
	if (found.empty())
	{
		// A resource that isn't found gives nil, while a missing or empty name gives a warning and
		// no value at all.
		lua_pushnil(L);
	}
	else
	{
		lua_pushstring(L, found.c_str());
	}
	return 1;
}

} // namespace Orvane

extern "C" int luaopen_plugin_onDemandResources(lua_State* L)
{
	// Open leaves the module table on top of the stack, and that is the one value returned to
	// require.
	Orvane::PluginODR::Open(L);
	return 1;
}

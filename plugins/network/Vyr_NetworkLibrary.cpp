// Open registers the handle class, makes the library object (boxed, anchored in the
// registry, finalized with the state), listens to the Runtime's "system" events, then runs
// the Lua half and adds the native functions to the table it returns. The library listens
// to the Runtime's frames only while it has transfers or watched hosts: each frame polls them.
#include "Vyr_NetworkLibrary.h"

#include "Vyr_NetworkEmbeddedChunks.h"

#include "orvane/OrvaneLibrary.h"

#include <cstring>

namespace Orvane
{

// This text names the library's metatable and is also the value stored in the registry beside the
// library's userdata.
const char NetworkLibrary::kMetatableName[] = "plugins/network/NetworkLibrary";

namespace
{

int LoadLuaHalf(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_network);
}

} // namespace

// Returns what the Lua half's loader gave. The metatable and the handle class are registered
// before the userdata is pushed, and the library exists before the module's functions are bound to
// it.
int NetworkLibrary::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	RequestCanceller::RegisterClass(L);
	auto* library = new NetworkLibrary();
	library->fSystemListener = library->AddRuntimeListener(L, "system", ProcessSystemEvent);
	OrvaneLuaPushUserdata(L, library, kMetatableName);
	lua_pushstring(L, kMetatableName);
	// The userdata is the key here and the name its value. The entry keeps the userdata from being
	// collected while scripts can still call the functions that hold a bare pointer to the
	// library.
	lua_rawset(L, LUA_REGISTRYINDEX);

	static const luaL_Reg kFunctions[] = {
		{"setStatusListener", setStatusListener},
		{"request_native", request},
		{"cancel", cancel},
		{"getConnectionStatus", getConnectionStatus},
		{nullptr, nullptr},
	};
	// The library goes in as the functions' context, which ToLibrary later reads back as upvalue
	// 1.
	const int result = OrvaneLibraryNewWithFactory(L, LoadLuaHalf, kFunctions, library);
	if (result > 0)
	{
		lua_pushlightuserdata(L, library);
		lua_pushcclosure(L, ValueForKey, 1);
		// The closure is on top of the stack, so -2 is the module table that Open returns.
		OrvaneLibrarySetExtension(L, -2);
	}
	return result;
}

// Releases what needs a live Lua state before the delete: the hosts' listener references first,
// then the running transfers.
int NetworkLibrary::Finalizer(lua_State* L)
{
	auto* library = static_cast<NetworkLibrary*>(OrvaneLuaToUserdata(L, 1));
	if (library == nullptr)
	{
		return 0;
	}
	// RemoveReachability erases the entry, so begin() is a new host on each pass and the loop
	// ends.
	while (!library->fReachabilities.empty())
	{
		library->RemoveReachability(L, library->fReachabilities.begin()->first);
	}
	library->fConnectionManager.CancelAllConnections();
	delete library;
	return 0;
}

// Works only inside a closure whose first upvalue is the library, as the module's functions and
// the Runtime listeners are.
NetworkLibrary* NetworkLibrary::ToLibrary(lua_State* L)
{
	return static_cast<NetworkLibrary*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Returns LUA_NOREF when there is no Runtime table, which the callers keep as "not listening".
int NetworkLibrary::AddRuntimeListener(lua_State* L, const char* name, lua_CFunction function)
{
	OrvaneLuaPushRuntime(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return LUA_NOREF;
	}
	lua_getfield(L, -1, "addEventListener");
	// Puts the method below the Runtime, so that the Runtime becomes its self argument. With the
	// name and the closure that makes three arguments.
	lua_insert(L, -2);
	lua_pushstring(L, name);
	lua_pushlightuserdata(L, this);
	lua_pushcclosure(L, function, 1);
	// The reference takes a copy of the closure. Removal has to pass this same closure, as a newly
	// made one would not compare equal to it.
	lua_pushvalue(L, -1);
	const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
	OrvaneLuaDoCall(L, 3, 0);
	return reference;
}

// Resets the caller's reference to LUA_NOREF, so a second call does nothing and EnsurePolling can
// register again.
void NetworkLibrary::RemoveRuntimeListener(lua_State* L, const char* name, int& reference)
{
	if (reference == LUA_NOREF)
	{
		return;
	}
	OrvaneLuaPushRuntime(L);
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "removeEventListener");
		lua_insert(L, -2);
		lua_pushstring(L, name);
		lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
		OrvaneLuaDoCall(L, 3, 0);
	}
	else
	{
		lua_pop(L, 1);
	}
	luaL_unref(L, LUA_REGISTRYINDEX, reference);
	reference = LUA_NOREF;
}

// On "applicationExit" it stops listening and cancels the transfers while the Lua state is still
// there; other system events are ignored.
int NetworkLibrary::ProcessSystemEvent(lua_State* L)
{
	NetworkLibrary* library = ToLibrary(L);
	lua_getfield(L, 1, "type");
	const char* type = lua_tostring(L, -1);
	if (type != nullptr && std::strcmp(type, "applicationExit") == 0)
	{
		library->RemoveRuntimeListener(L, "system", library->fSystemListener);
		library->fConnectionManager.CancelAllConnections();
	}
	return 0;
}

int NetworkLibrary::ProcessFrameEvent(lua_State* L)
{
	NetworkLibrary* library = ToLibrary(L);
	library->Poll();
	// Tested after the poll, because listeners called in it may have ended or started work. Once
	// both lists are empty the frame listener goes, and EnsurePolling brings it back for the next
	// request or host.
	if (library->fConnectionManager.GetCount() == 0 && library->fReachabilities.empty())
	{
		library->RemoveRuntimeListener(L, "enterFrame", library->fFrameListener);
	}
	return 0;
}

// The reference doubles as the flag, so however many requests and hosts there are, one frame
// listener polls them.
void NetworkLibrary::EnsurePolling(lua_State* L)
{
	if (fFrameListener == LUA_NOREF)
	{
		fFrameListener = AddRuntimeListener(L, "enterFrame", ProcessFrameEvent);
	}
}

void NetworkLibrary::Poll()
{
	fConnectionManager.Poll();
	fNotifier.Poll(Vyr::ReachabilityNotifier::Now());
}

void NetworkLibrary::RemoveReachability(lua_State* L, const std::string& host)
{
	const auto found = fReachabilities.find(host);
	if (found == fReachabilities.end())
	{
		return;
	}
	// Taken out of the map first, so the object outlives its entry until the function returns.
	std::unique_ptr<LinuxReachability> reachability = std::move(found->second);
	// The host may be a reference to this entry's own key, as it is when Finalizer calls, so it
	// must not be read after the erase.
	fReachabilities.erase(found);
	// The destructor does not free the listener's reference, so it is freed here.
	reachability->SetListener(L, nullptr);
}

// Wrong arguments are logged and nothing is changed. A missing or nil listener stops the watching
// of that host.
int NetworkLibrary::setStatusListener(lua_State* L)
{
	NetworkLibrary* library = ToLibrary(L);
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		ParamValidationFailure(L, "First argument to network.setStatusListener() should be a host name string");
		return 0;
	}
	const std::string host = lua_tostring(L, 1);
	if (lua_isnoneornil(L, 2))
	{
		library->RemoveReachability(L, host);
		return 0;
	}
	if (!OrvaneLuaIsListener(L, 2, "networkStatus"))
	{
		ParamValidationFailure(L, "Second argument to network.setStatusListener(), if provided, must be a listener or nil");
		return 0;
	}
	OrvaneLuaRef listener = OrvaneLuaNewRef(L, 2);
	// The first call for a host creates an empty entry that is filled below. A later call for the
	// same host keeps its reachability and only swaps the listener.
	auto& reachability = library->fReachabilities[host];
	if (!reachability)
	{
		reachability = std::make_unique<LinuxReachability>(L, host, library->fNotifier, Vyr::ReachabilityNotifier::Now());
	}
	reachability->SetListener(L, listener);
	library->EnsurePolling(L);
	return 0;
}

// Invalid parameters are logged by their constructor and give the script no handle, while a
// request that cannot be built raises a Lua error.
int NetworkLibrary::request(lua_State* L)
{
	NetworkLibrary* library = ToLibrary(L);
	auto parameters = std::make_unique<NetworkRequestParameters>(L);
	if (!parameters->IsValid())
	{
		return 0;
	}
	URLRequest request;
	std::string error;
	if (!URLRequest::Build(*parameters, request, error))
	{
		// Freed by hand, since lua_error does not come back to this function.
		parameters.reset();
		lua_pushlstring(L, error.data(), error.size());
		return lua_error(L);
	}
	// The manager takes ownership, so the reference is good only while the connection runs.
	Connection& connection = library->fConnectionManager.OnStartConnection(
		std::make_unique<Connection>(std::move(parameters), std::move(request), library->fConnectionManager));
	// An upload's "began" listener may cancel, which ends the connection at once.
	const std::shared_ptr<RequestCanceller> handle = connection.GetCanceller();
	library->EnsurePolling(L);
	connection.Start();
	// Only the handle is used from here on, as the connection may already have ended.
	RequestCanceller::Push(L, handle);
	return 1;
}

// True means that the argument was a request handle, not that a transfer was stopped.
int NetworkLibrary::cancel(lua_State* L)
{
	RequestCanceller* handle = RequestCanceller::To(L, 1);
	if (handle == nullptr)
	{
		ParamValidationFailure(L, "network.cancel() expects a requestId returned from a call to network.request()");
		return 0;
	}
	handle->Cancel();
	lua_pushboolean(L, 1);
	return 1;
}

// Both fields come from one reading of the flags, so they describe the same moment.
int NetworkLibrary::getConnectionStatus(lua_State* L)
{
	const uint32_t flags = Vyr::Reachability::ForInternetConnection().GetFlags();
	lua_createtable(L, 0, 2);
	lua_pushboolean(L, (flags & Vyr::Reachability::kReachable) != 0);
	lua_setfield(L, -2, "isConnected");
	lua_pushboolean(L, (flags & Vyr::Reachability::kIsCellular) != 0);
	lua_setfield(L, -2, "isMobile");
	return 1;
}

// Answers the module's computed keys, with the key at index 2. For other keys it returns no value.
int NetworkLibrary::ValueForKey(lua_State* L)
{
	const char* key = lua_tostring(L, 2);
	if (key != nullptr && std::strcmp(key, "canDetectNetworkStatusChanges") == 0)
	{
		lua_pushboolean(L, 1);
		return 1;
	}
	return 0;
}

} // namespace Orvane

// Lua's require looks for a symbol made of luaopen_ and the module's name.
int luaopen_network(lua_State* L)
{
	return Orvane::NetworkLibrary::Open(L);
}

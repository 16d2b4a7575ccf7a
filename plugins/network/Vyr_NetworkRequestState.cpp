/*
 * Turns the state of a request into Lua event tables, delivers them to the script's listener and
 * gives scripts a handle to cancel with. LuaCallback::Call decides whether an event goes out; if
 * so, NetworkRequestState::Push fills the table and puts a new userdata over the shared
 * RequestCanceller in it as the request's id. Cancelling through such a handle therefore also
 * silences later calls for states that hold the same canceller. RegisterClass has to run before
 * handles are pushed, as Push and To look the metatable up by name.
 */
#include "Vyr_NetworkRequestState.h"

#include "Vyr_NetworkConnection.h"

#include "orvane/OrvaneLibrary.h"

#include <cstring>
#include <ctime>
#include <new>

namespace Orvane
{

namespace
{

using HandleBox = std::shared_ptr<RequestCanceller>;

// Drops this userdata's share by hand, since Lua frees the block without running C++ destructors;
// the transfer is not cancelled by it.
int CollectHandle(lua_State* L)
{
	static_cast<HandleBox*>(lua_touserdata(L, 1))->~HandleBox();
	return 0;
}

// Each push makes a new userdata, so two ids of one request are different Lua objects; comparing
// the cancellers behind them makes them equal.
int CompareHandles(lua_State* L)
{
	RequestCanceller* a = RequestCanceller::To(L, 1);
	lua_pushboolean(L, a != nullptr && a == RequestCanceller::To(L, 2));
	return 1;
}

void PushString(lua_State* L, const char* key, const std::string& value)
{
	lua_pushlstring(L, value.data(), value.size());
	lua_setfield(L, -2, key);
}

} // namespace

const char RequestCanceller::kMetatableName[] = "luaL_RequestCanceller";

void RequestCanceller::RegisterClass(lua_State* L)
{
	luaL_newmetatable(L, kMetatableName);
	lua_pushcfunction(L, CompareHandles);
	lua_setfield(L, -2, "__eq");
	lua_pushcfunction(L, CollectHandle);
	lua_setfield(L, -2, "__gc");
	lua_pushvalue(L, -1);
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
}

void RequestCanceller::Push(lua_State* L, const std::shared_ptr<RequestCanceller>& handle)
{
	// The box is constructed before it gets the metatable, so __gc can't meet an unconstructed
	// shared pointer.
	new (lua_newuserdata(L, sizeof(HandleBox))) HandleBox(handle);
	luaL_getmetatable(L, kMetatableName);
	lua_setmetatable(L, -2);
}

RequestCanceller* RequestCanceller::To(lua_State* L, int index)
{
	void* box = lua_touserdata(L, index);
	// Light userdata is refused because its pointer is no box. Without a metatable nothing has
	// been pushed, so this return leaves the stack level.
	if (box == nullptr || lua_islightuserdata(L, index) || !lua_getmetatable(L, index))
	{
		return nullptr;
	}
	luaL_getmetatable(L, kMetatableName);
	const bool isHandle = lua_rawequal(L, -1, -2) != 0;
	lua_pop(L, 2);
	return isHandle ? static_cast<HandleBox*>(box)->get() : nullptr;
}

void RequestCanceller::Cancel()
{
	if (fConnection != nullptr && !fIsCancelled)
	{
		// Set before the connection is told, so an event raised while it stops is already refused
		// by LuaCallback::Call.
		fIsCancelled = true;
		fConnection->Cancel();
	}
}

NetworkRequestState::NetworkRequestState(std::string url, bool isDebug) :
	fRequestURL(std::move(url))
{
	if (isDebug)
	{
		fDebugValues.emplace();
		(*fDebugValues)["isDebug"] = "true";
	}
}

void NetworkRequestState::SetDebugValue(const char* key, const std::string& value)
{
	if (fDebugValues)
	{
		(*fDebugValues)[key] = value;
	}
}

void NetworkRequestState::Push(lua_State* L) const
{
	lua_pushboolean(L, fIsError);
	lua_setfield(L, -2, OrvaneEventIsErrorKey());
	lua_pushstring(L, "networkRequest");
	lua_setfield(L, -2, OrvaneEventNameKey());
	lua_pushstring(L, fPhase);
	lua_setfield(L, -2, OrvaneEventPhaseKey());
	if (fResponseHeaders)
	{
		lua_createtable(L, 0, int(fResponseHeaders->size()));
		// Names become table keys, so of two headers with the same name the later value stays.
		for (const auto& [name, value] : *fResponseHeaders)
		{
			PushString(L, name.c_str(), value);
		}
		lua_setfield(L, -2, "responseHeaders");
	}
	if (fResponseKind != kNoResponse)
	{
		lua_pushstring(L, fResponseType);
		lua_setfield(L, -2, "responseType");
		if (fResponseKind == kFileResponse)
		{
			lua_createtable(L, 0, 3);
			PushString(L, "filename", fResponseFile.filename);
			lua_pushlightuserdata(L, fResponseFile.baseDirectory);
			lua_setfield(L, -2, "baseDirectory");
			PushString(L, "fullPath", fResponseFile.fullPath.value_or(""));
		}
		else
		{
			lua_pushlstring(L, fResponseData.data(), fResponseData.size());
		}
		lua_setfield(L, -2, OrvaneEventResponseKey());
	}
	lua_pushnumber(L, lua_Number(fStatus));
	lua_setfield(L, -2, "status");
	PushString(L, "url", fRequestURL);
	if (fRequestCanceller)
	{
		RequestCanceller::Push(L, fRequestCanceller);
		lua_setfield(L, -2, "requestId");
	}
	lua_pushnumber(L, lua_Number(fBytesTransferred));
	lua_setfield(L, -2, "bytesTransferred");
	lua_pushnumber(L, lua_Number(fBytesEstimated));
	lua_setfield(L, -2, "bytesEstimated");
	if (fDebugValues)
	{
		lua_createtable(L, 0, int(fDebugValues->size()));
		for (const auto& [key, value] : *fDebugValues)
		{
			PushString(L, key.c_str(), value);
		}
		lua_setfield(L, -2, "debug");
	}
}

LuaCallback::LuaCallback(lua_State* L, OrvaneLuaRef reference) :
	fLuaState(OrvaneLuaGetOrvaneThread(L) != nullptr ? OrvaneLuaGetOrvaneThread(L) : L),
	fLuaReference(reference)
{
}

LuaCallback::~LuaCallback()
{
	// Also after an invalidation: the reference record is ours to free while the state lives,
	// and the library invalidates only while its state still does.
	OrvaneLuaDeleteRef(fLuaState, fLuaReference);
}

bool LuaCallback::Call(const NetworkRequestState& state)
{
	if (state.fRequestCanceller && state.fRequestCanceller->IsCancelled())
	{
		return false;
	}
	const double now = MonotonicSeconds();
	const double interval = double(fMinNotificationIntervalMs / 1000);
	// Only a repeat of the last recorded phase waits: sent at 10.0 s, it is refused until 11.0 s,
	// while another phase passes at once. Refused events leave the time alone, so a steady stream
	// still gets through about once a second.
	if (fLastNotificationPhase != nullptr && std::strcmp(fLastNotificationPhase, state.fPhase) == 0 && now < fLastNotificationTime + interval)
	{
		return false;
	}
	// The pointer is kept, not the text, so a phase string must outlive the callback, as a literal
	// does.
	fLastNotificationPhase = state.fPhase;
	fLastNotificationTime = now;
	if (!fIsValid)
	{
		return true;
	}
	OrvaneLuaNewEvent(fLuaState, "networkRequest");
	state.Push(fLuaState);
	OrvaneLuaDispatchEvent(fLuaState, fLuaReference, 0);
	return true;
}

double MonotonicSeconds()
{
	timespec now = {};
	clock_gettime(CLOCK_MONOTONIC, &now);
	return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace Orvane

// The state of one request that becomes its "networkRequest" events, the listener wrapper
// that throttles repeated phases and delivers nothing after a cancel, and the request
// handle scripts hold (the "luaL_RequestCanceller" userdata).
#pragma once

#include "Vyr_NetworkRequestParameters.h"

#include "orvane/OrvaneLua.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvane
{

class Connection;

class RequestCanceller
{
public:
	static const char kMetatableName[];

	explicit RequestCanceller(Connection* connection) :
		fConnection(connection)
	{
	}

	static void RegisterClass(lua_State* L);
	// A new userdata holding one more share of the handle.
	static void Push(lua_State* L, const std::shared_ptr<RequestCanceller>& handle);
	// The handle of a "luaL_RequestCanceller" value; null for any other value.
	static RequestCanceller* To(lua_State* L, int index);

	bool IsCancelled() const { return fIsCancelled; }
	// Stops the transfer once; nothing when it has ended.
	void Cancel();
	void ClearConnection() { fConnection = nullptr; }

private:
	bool fIsCancelled = false;
	Connection* fConnection;
};

class NetworkRequestState
{
public:
	enum ResponseKind
	{
		kNoResponse,
		kTextResponse,
		kBytesResponse,
		kFileResponse,
	};

	NetworkRequestState(std::string url, bool isDebug);

	// Fills the event table on top of the stack.
	void Push(lua_State* L) const;
	void SetDebugValue(const char* key, const std::string& value);

	bool fIsError = false;
	const char* fPhase = "began";
	int64_t fStatus = -1;
	std::string fRequestURL;
	std::optional<std::vector<std::pair<std::string, std::string>>> fResponseHeaders;
	const char* fResponseType = "text";
	ResponseKind fResponseKind = kNoResponse;
	// The text or the bytes of the response.
	std::string fResponseData;
	FileSpec fResponseFile;
	std::shared_ptr<RequestCanceller> fRequestCanceller;
	int64_t fBytesTransferred = 0;
	int64_t fBytesEstimated = 0;
	std::optional<std::map<std::string, std::string>> fDebugValues;
};

class LuaCallback
{
public:
	// Events go to the engine's main Lua thread when there is one.
	LuaCallback(lua_State* L, OrvaneLuaRef reference);
	~LuaCallback();
	LuaCallback(const LuaCallback&) = delete;
	LuaCallback& operator=(const LuaCallback&) = delete;

	// False when nothing was delivered: cancelled, invalidated, or the phase repeated within
	// the minimum interval.
	bool Call(const NetworkRequestState& state);
	void Invalidate() { fIsValid = false; }

private:
	const char* fLastNotificationPhase = nullptr;
	int64_t fMinNotificationIntervalMs = 1000;
	double fLastNotificationTime = 0.0;
	lua_State* fLuaState;
	bool fIsValid = true;
	OrvaneLuaRef fLuaReference;
};

// Seconds of the monotonic clock.
double MonotonicSeconds();

} // namespace Orvane

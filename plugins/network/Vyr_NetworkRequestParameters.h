// Orvane::NetworkRequestParameters: the Lua arguments of request_native read and checked
// once (URL, method, listener, headers, body, progress, response file, time-out, debug,
// redirects); every problem is logged and the transfer reads nothing else from Lua.
#pragma once

#include "orvane/OrvaneLua.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvane
{

class LuaCallback;

// Where a body is read from or a response saved.
struct FileSpec
{
	bool isResourceFile = false;
	std::string filename;
	// The Lua directory constant; not owned, null when none was given.
	void* baseDirectory = nullptr;
	std::optional<std::string> fullPath;
};

enum ProgressDirection
{
	kProgressUnknown = 0,
	kProgressUpload = 1,
	kProgressDownload = 2,
	kProgressNone = 3,
};

int ProgressDirectionFromString(const char* text);
const char* StringWithProgressDirection(int direction);

// "ERROR: network: <where>invalid parameter: <message>"; format makes the message.
void ParamValidationFailure(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "ERROR: network: <message>".
void NetworkError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A URL for the log: a long one (a data query, a script's mistake) is cut, so that one failure
// is one readable line.
std::string LoggedURL(const std::string& url);

// A 32-bit integer for a Lua number: truncated toward zero, clamped to the type's range, 0 for NaN.
int32_t ClampToInt32(double value);

class NetworkRequestParameters
{
public:
	enum BodyKind
	{
		kNoBody,
		kTextBody,
		kBytesBody,
		kFileBody,
	};

	// Reads url, [method], [listener], [params] from the stack of L.
	explicit NetworkRequestParameters(lua_State* L);
	~NetworkRequestParameters();
	NetworkRequestParameters(const NetworkRequestParameters&) = delete;
	NetworkRequestParameters& operator=(const NetworkRequestParameters&) = delete;

	// The listener is never called again.
	void Invalidate();

	bool IsValid() const { return fIsValid; }
	bool IsBodyTypeText() const { return fIsBodyTypeText; }
	bool IsDebug() const { return fIsDebug; }
	bool HandlesRedirects() const { return fHandleRedirects; }
	int GetProgressDirection() const { return fProgressDirection; }
	int GetTimeout() const { return fTimeout; }
	const std::string& GetRequestURL() const { return fRequestURL; }
	const std::string& GetMethod() const { return fMethod; }
	const std::vector<std::pair<std::string, std::string>>& GetRequestHeaders() const { return fRequestHeaders; }
	BodyKind GetBodyKind() const { return fBodyKind; }
	// The text (UTF-8) or the bytes of a string body.
	const std::string& GetBodyData() const { return fBodyData; }
	const FileSpec& GetBodyFile() const { return fBodyFile; }
	int64_t GetRequestBodySize() const { return fRequestBodySize; }
	const std::optional<FileSpec>& GetResponse() const { return fResponse; }
	LuaCallback* GetLuaCallback() const { return fLuaCallback.get(); }

private:
	void ReadParams(lua_State* L, int params);
	void ReadHeaders(lua_State* L, int headers);
	void ReadBody(lua_State* L, int body);
	void ReadResponse(lua_State* L, int response);
	void Fail() { fIsValid = false; }
	void SetHeader(const std::string& name, const std::string& value);

	bool fIsBodyTypeText = false;
	bool fIsDebug = false;
	bool fIsValid = false;
	bool fHandleRedirects = true;
	bool fHasContentType = false;
	int fProgressDirection = kProgressNone;
	int fTimeout = 0;
	std::string fRequestURL;
	std::string fMethod = "GET";
	std::vector<std::pair<std::string, std::string>> fRequestHeaders;
	BodyKind fBodyKind = kNoBody;
	std::string fBodyData;
	FileSpec fBodyFile;
	int64_t fRequestBodySize = 0;
	std::optional<FileSpec> fResponse;
	std::unique_ptr<LuaCallback> fLuaCallback;
};

} // namespace Orvane

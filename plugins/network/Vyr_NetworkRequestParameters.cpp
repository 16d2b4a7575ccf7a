// Reading goes through the arguments in order (url, method, listener, params) and then the
// params table key by key; a check that fails logs its line and reading goes on, so one
// call reports every problem.
#include "Vyr_NetworkRequestParameters.h"

#include "Vyr_NetworkCharset.h"
#include "Vyr_NetworkRequestState.h"

#include "orvane/OrvaneLibrary.h"

#include <curl/curl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Orvane
{

namespace
{

// Formats twice: the first pass measures, the second writes. The measuring pass uses a copy
// because vsnprintf uses up the va_list it is given. A format that fails or yields nothing gives
// an empty string.
std::string FormatV(const char* format, va_list arguments)
{
	va_list copy;
	va_copy(copy, arguments);
	const int size = std::vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	std::string text(size > 0 ? size_t(size) : 0, '\0');
	if (size > 0)
	{
		std::vsnprintf(text.data(), text.size() + 1, format, arguments);
	}
	return text;
}

// RFC 9110's token: what a method name may hold.
bool IsHTTPToken(const std::string& text)
{
	// The zero byte is excluded by hand, because strchr would find it as the end of the list. The
	// unsigned char keeps isalnum within the values it is defined for.
	return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c)
								{ return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr); });
}

const char* TypeName(lua_State* L, int index)
{
	return luaL_typename(L, index);
}

// No path, or a path stat cannot read, counts as 0 bytes.
int64_t FileSize(const std::optional<std::string>& path)
{
	struct stat info = {};
	return path && stat(path->c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
}

// The path of "file:///a/b"; nothing for any other text.
std::optional<std::string> FileURLPath(const std::string& text)
{
	static const char kPrefix[] = "file:///";
	if (text.rfind(kPrefix, 0) != 0)
	{
		return std::nullopt;
	}
	return text.substr(sizeof(kPrefix) - 2);
}

// Calls _network_pathForFile(filename[, baseDirectory]): the full path and the resource flag.
void ResolvePath(lua_State* L, FileSpec& file, bool passDirectory)
{
	lua_getglobal(L, "_network_pathForFile");
	lua_pushlstring(L, file.filename.data(), file.filename.size());
	int arguments = 1;
	// With passDirectory a null directory is still sent, as an explicit nil; without it the
	// function gets the filename alone.
	if (passDirectory)
	{
		if (file.baseDirectory != nullptr)
		{
			lua_pushlightuserdata(L, file.baseDirectory);
		}
		else
		{
			lua_pushnil(L);
		}
		arguments = 2;
	}
	// When the call fails, fullPath stays unset and the callers treat it like a name that did not
	// resolve.
	if (OrvaneLuaDoCall(L, arguments, 2) != 0)
	{
		return;
	}
	if (lua_type(L, -2) == LUA_TSTRING)
	{
		file.fullPath = lua_tostring(L, -2);
	}
	file.isResourceFile = lua_toboolean(L, -1) != 0;
	lua_pop(L, 2);
}

} // namespace

// Ignores case. "none" and an unknown word give different values, so that ReadParams can accept
// the first and report the second.
int ProgressDirectionFromString(const char* text)
{
	if (strcasecmp(text, "upload") == 0)
	{
		return kProgressUpload;
	}
	if (strcasecmp(text, "download") == 0)
	{
		return kProgressDownload;
	}
	return strcasecmp(text, "none") == 0 ? kProgressNone : kProgressUnknown;
}

const char* StringWithProgressDirection(int direction)
{
	switch (direction)
	{
	case kProgressUpload:
		return "Upload";
	case kProgressDownload:
		return "Download";
	case kProgressNone:
		return "None";
	default:
		return "UNKNOWN";
	}
}

// Only logs; the caller decides whether to go on. A null state is allowed and leaves out the
// position.
void ParamValidationFailure(lua_State* L, const char* format, ...)
{
	std::string where;
	if (L != nullptr)
	{
		// Level 0 is the running C function and level 1 its caller, so level 2 names the line one
		// call further out.
		luaL_where(L, 2);
		where = lua_tostring(L, -1);
		lua_pop(L, 1);
	}
	va_list arguments;
	va_start(arguments, format);
	const std::string message = FormatV(format, arguments);
	va_end(arguments);
	OrvaneLog("ERROR: network: %sinvalid parameter: %s\n", where.c_str(), message.c_str());
}

std::string LoggedURL(const std::string& url)
{
	constexpr size_t kLoggedLength = 256;
	if (url.size() <= kLoggedLength)
	{
		return url;
	}
	size_t cut = kLoggedLength;
	// Moves back while the first byte to be dropped is a UTF-8 continuation byte, so no character
	// is split. If a three-byte character fills bytes 255 to 257 of a 300-byte URL, the cut goes
	// from 256 to 255 and "... (300 bytes)" follows.
	while (cut > 0 && (static_cast<unsigned char>(url[cut]) & 0xC0) == 0x80)
	{
		--cut;
	}
	return url.substr(0, cut) + "... (" + std::to_string(url.size()) + " bytes)";
}

void NetworkError(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	const std::string message = FormatV(format, arguments);
	va_end(arguments);
	OrvaneLog("ERROR: network: %s\n", message.c_str());
}

// Converting a double outside the int32_t range is undefined in C++, so both limits are tested
// before the cast. NaN compares false with everything and needs its own test. 1e10 gives
// 2147483647, and 2.9 gives 2.
int32_t ClampToInt32(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	if (value <= double(std::numeric_limits<int32_t>::min()))
	{
		return std::numeric_limits<int32_t>::min();
	}
	if (value >= double(std::numeric_limits<int32_t>::max()))
	{
		return std::numeric_limits<int32_t>::max();
	}
	return int32_t(value);
}

// Reads the script's arguments from index 1. A wrong argument ends the reading at once, before
// fIsValid is set, while problems inside the params table are collected by ReadParams.
NetworkRequestParameters::NetworkRequestParameters(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		ParamValidationFailure(L, "First argument to network.request() should be a URL string (got %s)", TypeName(L, 1));
		return;
	}
	size_t length = 0;
	const char* url = lua_tolstring(L, 1, &length);
	fRequestURL.assign(url, length);
	CURLU* parsed = curl_url();
	// A Lua string may hold a zero byte, where libcurl would stop reading; comparing the lengths
	// refuses such a URL. With no flags, libcurl wants a URL with a scheme that it supports.
	const bool wellFormed = fRequestURL.size() == std::strlen(url) && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK;
	curl_url_cleanup(parsed);
	if (!wellFormed)
	{
		ParamValidationFailure(L, "URL argument was malformed URL: %s", LoggedURL(fRequestURL).c_str());
		return;
	}
	// The method and the listener are both optional, so position tracks where the next argument
	// is. With url, listener and params the listener is at 2 and the params at 3; with a method as
	// well they are at 3 and 4.
	int position = 2;
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		size_t methodLength = 0;
		const char* method = lua_tolstring(L, 2, &methodLength);
		fMethod.assign(method, methodLength);
		position = 3;
		// The method is written into the request line as it stands: a line break or a space
		// would let it rewrite the request and add headers.
		if (!IsHTTPToken(fMethod))
		{
			ParamValidationFailure(L, "the method must be an HTTP token (letters, digits and !#$%%&'*+-.^_`|~), not a %zu-byte text holding other characters", fMethod.size());
			return;
		}
	}
	// A table that is no listener does not move the position and is read as the params below.
	if (OrvaneLuaIsListener(L, position, "networkRequest"))
	{
		fLuaCallback = std::make_unique<LuaCallback>(L, OrvaneLuaNewRef(L, position));
		++position;
	}
	if (lua_isnoneornil(L, position))
	{
		fIsValid = true;
		return;
	}
	if (!lua_istable(L, position))
	{
		ParamValidationFailure(L, "Fourth argument to network.request(), if provided, should be a params table (got %s)", TypeName(L, position));
		return;
	}
	// Set before ReadParams, so that it cannot overwrite the outcome of a check that fails in
	// there.
	fIsValid = true;
	ReadParams(L, position);
}

NetworkRequestParameters::~NetworkRequestParameters() = default;

void NetworkRequestParameters::Invalidate()
{
	if (fLuaCallback)
	{
		fLuaCallback->Invalidate();
	}
}

// Keeps one entry for each exact spelling of a name, in the order of first use; a later value
// replaces the earlier one. Case counts in the comparison.
void NetworkRequestParameters::SetHeader(const std::string& name, const std::string& value)
{
	for (auto& header : fRequestHeaders)
	{
		if (header.first == name)
		{
			header.second = value;
			return;
		}
	}
	fRequestHeaders.emplace_back(name, value);
}

// The order matters: ReadBody depends on the Content-Type found among the headers and on bodyType,
// so both are read before the body.
void NetworkRequestParameters::ReadParams(lua_State* L, int params)
{
	const int top = lua_gettop(L);
	lua_getfield(L, params, "headers");
	if (lua_istable(L, -1))
	{
		ReadHeaders(L, lua_gettop(L));
	}
	else if (!lua_isnil(L, -1))
	{
		ParamValidationFailure(L, "'headers' value of params table, if provided, should be a table (got %s)", TypeName(L, -1));
		Fail();
	}
	// Drops whatever the step left on the stack, including what a helper that returned early did
	// not pop. The same reset follows each key.
	lua_settop(L, top);

	// A missing bodyType means text.
	fIsBodyTypeText = true;
	lua_getfield(L, params, "bodyType");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		const std::string bodyType = lua_tostring(L, -1);
		if (EqualsIgnoringCase(bodyType, "binary"))
		{
			fIsBodyTypeText = false;
		}
		else if (!EqualsIgnoringCase(bodyType, "text"))
		{
			ParamValidationFailure(L, "'bodyType' value of params table was invalid, must be either \"text\" or \"binary\", but was: \"%s\"", bodyType.c_str());
			Fail();
		}
	}
	else if (!lua_isnil(L, -1))
	{
		ParamValidationFailure(L, "'bodyType' value of params table, if provided, should be a string value (got %s)", TypeName(L, -1));
		Fail();
	}
	lua_settop(L, top);

	lua_getfield(L, params, "body");
	if (!lua_isnil(L, -1))
	{
		ReadBody(L, lua_gettop(L));
	}
	lua_settop(L, top);

	fProgressDirection = kProgressNone;
	lua_getfield(L, params, "progress");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		const char* progress = lua_tostring(L, -1);
		fProgressDirection = ProgressDirectionFromString(progress);
		if (fProgressDirection == kProgressUnknown)
		{
			ParamValidationFailure(L, "'progress' value of params table was invalid, if provided, must be either \"upload\" or \"download\", but was: \"%s\"", progress);
			Fail();
		}
	}
	else if (!lua_isnil(L, -1))
	{
		ParamValidationFailure(L, "'progress' value of params table, if provided, should be a string value (got %s)", TypeName(L, -1));
		Fail();
	}
	lua_settop(L, top);

	lua_getfield(L, params, "response");
	if (lua_istable(L, -1))
	{
		ReadResponse(L, lua_gettop(L));
	}
	else if (!lua_isnil(L, -1))
	{
		ParamValidationFailure(L, "'response' value of params table, if provided, should be a table specifying response location values");
		Fail();
	}
	lua_settop(L, top);

	lua_getfield(L, params, "timeout");
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		// The fraction is cut off, so 30.7 becomes 30. The type test is strict: a numeric string
		// such as "30" is reported instead of converted.
		fTimeout = ClampToInt32(lua_tonumber(L, -1));
	}
	else if (!lua_isnil(L, -1))
	{
		ParamValidationFailure(L, "'timeout' value of params table, if provided, should be a numeric value (got %s)", TypeName(L, -1));
		Fail();
	}
	lua_settop(L, top);

	lua_getfield(L, params, "debug");
	// Only a boolean true turns this on; other types count as false and are not reported.
	fIsDebug = lua_isboolean(L, -1) && lua_toboolean(L, -1);
	lua_settop(L, top);

	lua_getfield(L, params, "handleRedirects");
	if (lua_isboolean(L, -1))
	{
		// When the key is absent, the member keeps its initial value.
		fHandleRedirects = lua_toboolean(L, -1) != 0;
	}
	else if (!lua_isnil(L, -1))
	{
		ParamValidationFailure(L, "'handleRedirects' value of params table, if provided, should be a boolean value (got %s)", TypeName(L, -1));
		Fail();
	}
	lua_settop(L, top);
}

// Collects the headers that can be sent. Entries without a usable name or value are skipped
// silently, while those with forbidden characters are reported.
void NetworkRequestParameters::ReadHeaders(lua_State* L, int headers)
{
	lua_pushnil(L);
	while (lua_next(L, headers) != 0)
	{
		// A number key is read as a string without changing the key lua_next walks with.
		lua_pushvalue(L, -2);
		const char* key = lua_tostring(L, -1);
		std::string value;
		bool hasValue = true;
		// With the copied key on top, the value is at -2 and the key that lua_next needs is at -3.
		switch (lua_type(L, -2))
		{
		case LUA_TBOOLEAN:
			value = lua_toboolean(L, -2) ? "true" : "false";
			break;
		case LUA_TNUMBER:
		{
			const double number = lua_tonumber(L, -2);
			char text[64];
			// Whole numbers are written without decimals and clamped: 5 gives "5", 1e10 gives
			// "2147483647" and 1.5 gives "1.500000". A double with a fraction is smaller than
			// 2^52, so its %f text fits the buffer.
			if (std::floor(number) == number)
			{
				std::snprintf(text, sizeof(text), "%i", ClampToInt32(number));
			}
			else
			{
				std::snprintf(text, sizeof(text), "%f", number);
			}
			value = text;
			break;
		}
		case LUA_TSTRING:
		{
			size_t length = 0;
			const char* text = lua_tolstring(L, -2, &length);
			value.assign(text, length);
			break;
		}
		default:
			hasValue = false;
		}
		const std::string name = key != nullptr ? key : "";
		// A key that is neither string nor number has no text. Content-Length is dropped because
		// the body's size is worked out from the body itself.
		if (key == nullptr || !hasValue || EqualsIgnoringCase(name, "Content-Length"))
		{
			// Removes the copied key and the value but leaves the original key, from which
			// lua_next continues.
			lua_pop(L, 2);
			continue;
		}
		// A line break would end the header and start another: the peer would read headers
		// the script never named.
		if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos || value.find('\0') != std::string::npos)
		{
			ParamValidationFailure(L, "header '%s' holds a line break or a colon in its name or its value", name.c_str());
			Fail();
			lua_pop(L, 2);
			continue;
		}
		if (EqualsIgnoringCase(name, "Content-Type"))
		{
			// Set before the charset is checked, so that a bad charset is not also reported as a
			// missing Content-Type when there is a body.
			fHasContentType = true;
			const std::optional<std::string> charset = CharsetFromContentType(value);
			if (charset && !IsKnownCharset(*charset))
			{
				ParamValidationFailure(L, "'header' value for Content-Type header contained an unsupported character encoding: %s", charset->c_str());
				Fail();
			}
		}
		SetHeader(name, value);
		lua_pop(L, 2);
	}
}

// A table names a file to send, and a string is the body itself. The table form needs a
// Content-Type from the script, while a string gets a default one.
void NetworkRequestParameters::ReadBody(lua_State* L, int body)
{
	if (lua_istable(L, body))
	{
		// A file is sent as bytes, whatever bodyType said.
		fIsBodyTypeText = false;
		fBodyKind = kFileBody;
		lua_getfield(L, body, "filename");
		if (lua_type(L, -1) == LUA_TSTRING)
		{
			fBodyFile.filename = lua_tostring(L, -1);
		}
		else
		{
			ParamValidationFailure(L, "body 'filename' value is required and must be a string value");
			Fail();
		}
		lua_getfield(L, body, "baseDirectory");
		// Anything but a light userdata counts as no directory, and the filename is then resolved
		// alone.
		fBodyFile.baseDirectory = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
		lua_pop(L, 2);
		ResolvePath(L, fBodyFile, fBodyFile.baseDirectory != nullptr);
		if (!fBodyFile.fullPath)
		{
			if (const std::optional<std::string> path = FileURLPath(fBodyFile.filename))
			{
				fBodyFile.fullPath = path;
				fBodyFile.filename = path->substr(path->find_last_of('/') + 1);
			}
		}
		fRequestBodySize = FileSize(fBodyFile.fullPath);
	}
	else if (lua_type(L, body) == LUA_TSTRING)
	{
		size_t length = 0;
		const char* data = lua_tolstring(L, body, &length);
		fBodyData.assign(data, length);
		fBodyKind = fIsBodyTypeText ? kTextBody : kBytesBody;
		// The size of a text body is settled with its encoding, when the request is built.
		fRequestBodySize = int64_t(length);
		if (!fHasContentType)
		{
			SetHeader("Content-Type", fIsBodyTypeText ? "text/plain; charset=UTF-8" : "application/octet-stream");
		}
		fHasContentType = true;
	}
	else
	{
		ParamValidationFailure(L, "Either body string or table specifying body file is required if 'body' is specified");
		Fail();
		return;
	}
	// Can be true only for a file body, since the string branch has just set the flag.
	if (!fHasContentType)
	{
		ParamValidationFailure(L, "Request Content-Type header is required when request 'body' is specified");
		Fail();
	}
}

// Fills a local FileSpec and stores it in fResponse at the very end, so a refused response table
// leaves that member untouched.
void NetworkRequestParameters::ReadResponse(lua_State* L, int response)
{
	FileSpec file;
	lua_getfield(L, response, "filename");
	const bool hasName = lua_type(L, -1) == LUA_TSTRING;
	if (hasName)
	{
		file.filename = lua_tostring(L, -1);
	}
	else
	{
		ParamValidationFailure(L, "response 'filename' value is required and must be a string value");
		Fail();
	}
	lua_getfield(L, response, "baseDirectory");
	if (lua_islightuserdata(L, -1))
	{
		file.baseDirectory = lua_touserdata(L, -1);
	}
	else if (lua_isnil(L, -1))
	{
		// Without a baseDirectory the response goes to system.DocumentsDirectory. A value of
		// another type leaves the directory null.
		lua_getglobal(L, "system");
		lua_getfield(L, -1, "DocumentsDirectory");
		file.baseDirectory = lua_touserdata(L, -1);
		lua_pop(L, 2);
	}
	lua_pop(L, 2);
	if (!hasName)
	{
		return;
	}
	// The directory is passed even when it is null, so the resolver gets two arguments here.
	ResolvePath(L, file, true);
	// A transfer needs a file to write: a name that resolves to no path, or to a folder (an
	// empty name is the base directory itself), is refused before anything is sent.
	struct stat info = {};
	// A stat that fails is no reason to refuse, as the file need not exist yet.
	if (!file.fullPath || file.filename.empty() || (stat(file.fullPath->c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
	{
		ParamValidationFailure(L, "response 'filename' value is required and must be a string value");
		Fail();
		return;
	}
	fResponse = std::move(file);
}

} // namespace Orvane

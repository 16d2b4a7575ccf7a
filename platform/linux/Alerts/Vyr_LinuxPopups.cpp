/*
 * Reads a script's options table from the Lua stack and turns it into a recorded composer request
 * or a store page URL for the host's opener. Show picks the path by name: the store names go to
 * ShowStorePage, which needs no composer state, while mail and sms are refused during an open
 * composer and otherwise fill a PopupRequest that Present keeps. The options index must be
 * positive, because the helpers push values while they work and a negative index would then point
 * elsewhere.
 */
#include "linux/Alerts/Vyr_LinuxPopups.h"

#include "linux/Native/Vyr_LuaNativeValue.h"
#include "Runtime/Vyr_LuaLibSystem.h"

#include "lua.h"

#include <fstream>
#include <iterator>
#include <strings.h>

namespace Vyr
{

namespace
{

// Case is ignored, so "Mail" and "mail" are the same name; a null name matches nothing.
bool Is(const char* name, const char* expected)
{
	return name != nullptr && strcasecmp(name, expected) == 0;
}

// A string field of the options table, when it is one.
bool StringField(lua_State* L, int index, const char* key, std::string& value)
{
	lua_getfield(L, index, key);
	// The exact type is tested because lua_isstring would accept a number too. Without a string,
	// value keeps what it held.
	const bool found = lua_type(L, -1) == LUA_TSTRING;
	if (found)
	{
		size_t length = 0;
		const char* text = lua_tolstring(L, -1, &length);
		// Copied with its length, so zero bytes inside the string survive, and before the pop,
		// while the stack still keeps the Lua string alive.
		value.assign(text, length);
	}
	lua_pop(L, 1);
	return found;
}

// Gives an empty list when the field does not convert to a list of strings, so a bad field never
// stops the composer.
std::vector<std::string> Recipients(lua_State* L, int index, const char* key)
{
	lua_getfield(L, index, key);
	std::optional<std::vector<std::string>> list = LuaNativeValue::ToStringList(L, lua_gettop(L));
	lua_pop(L, 1);
	return list ? std::move(*list) : std::vector<std::string>();
}

// "a/b.png" gives "b.png"; a path without a slash is returned whole.
std::string LastPathComponent(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "b.tar.gz" gives "gz"; a name without a dot gives an empty string.
std::string Extension(const std::string& name)
{
	const size_t dot = name.rfind('.');
	return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// One attachment from a file table at index; nothing when it names no readable file.
void AddAttachment(lua_State* L, int index, std::vector<PopupAttachment>& attachments)
{
	bool isImage = false;
	if (!lua_istable(L, index) || !LuaLibSystem::ToFileArgTable(L, index, isImage))
	{
		return;
	}
	// A name that leaves its directory resolves to no path.
	const char* resolved = lua_tostring(L, -1);
	const std::string path = resolved != nullptr ? resolved : "";
	lua_pop(L, 1);
	if (path.empty())
	{
		return;
	}
	std::ifstream file(path, std::ios::binary);
	if (!file)
	{
		return;
	}
	PopupAttachment attachment;
	attachment.name = LastPathComponent(path);
	// An image called "b.png" gets "image/png": the type comes from the name, not from the bytes.
	attachment.mimeType = isImage ? "image/" + Extension(attachment.name) : "content/unknown";
	attachment.bytes.assign(std::istreambuf_iterator<char>(file), {});
	attachments.push_back(std::move(attachment));
}

} // namespace

bool LinuxPopups::CanShow(const char* name) const
{
	if (Is(name, "mail"))
	{
		return canSendMail;
	}
	if (Is(name, "sms"))
	{
		return canSendText;
	}
	return Is(name, "rateApp") || Is(name, "appStore");
}

bool LinuxPopups::Show(lua_State* L, const char* name, int optionsIndex)
{
	if (Is(name, "rateApp") || Is(name, "appStore"))
	{
		return ShowStorePage(L, optionsIndex, Is(name, "rateApp"));
	}
	// One composer at a time, as one controller is presented at a time.
	if (fOpen)
	{
		// Tested after the store names, so a store page can still open while a composer is up.
		return false;
	}
	if (Is(name, "mail"))
	{
		return ShowMail(L, optionsIndex);
	}
	if (Is(name, "sms"))
	{
		return ShowText(L, optionsIndex);
	}
	return false;
}

bool LinuxPopups::ShowMail(lua_State* L, int optionsIndex)
{
	if (!canSendMail)
	{
		return false;
	}
	PopupRequest request;
	request.name = "mail";
	if (optionsIndex > 0 && lua_istable(L, optionsIndex))
	{
		request.to = Recipients(L, optionsIndex, "to");
		request.cc = Recipients(L, optionsIndex, "cc");
		request.bcc = Recipients(L, optionsIndex, "bcc");
		// The HTML flag is read only along with a string body; otherwise it stays false.
		if (StringField(L, optionsIndex, "body", request.body))
		{
			lua_getfield(L, optionsIndex, "isBodyHtml");
			request.isBodyHtml = lua_toboolean(L, -1) != 0;
			lua_pop(L, 1);
		}
		StringField(L, optionsIndex, "subject", request.subject);
		lua_getfield(L, optionsIndex, "attachment");
		const int attachment = lua_gettop(L);
		if (lua_istable(L, attachment))
		{
			// A table with a "filename" is one file itself; without it the table is taken as an
			// array of file tables.
			lua_getfield(L, attachment, "filename");
			const bool single = !lua_isnil(L, -1);
			lua_pop(L, 1);
			if (single)
			{
				AddAttachment(L, attachment, request.attachments);
			}
			else
			{
				const int count = int(lua_objlen(L, attachment));
				for (int i = 1; i <= count; ++i)
				{
					lua_rawgeti(L, attachment, i);
					// An entry that cannot be read adds nothing, and the loop goes on with the
					// next one.
					AddAttachment(L, lua_gettop(L), request.attachments);
					lua_pop(L, 1);
				}
			}
		}
		lua_pop(L, 1);
	}
	// Reached without an options table too: the composer then opens empty and still counts as
	// shown.
	Present(std::move(request));
	return true;
}

bool LinuxPopups::ShowText(lua_State* L, int optionsIndex)
{
	if (!canSendText)
	{
		return false;
	}
	PopupRequest request;
	request.name = "sms";
	if (optionsIndex > 0 && lua_istable(L, optionsIndex))
	{
		request.to = Recipients(L, optionsIndex, "to");
		StringField(L, optionsIndex, "body", request.body);
	}
	Present(std::move(request));
	return true;
}

void LinuxPopups::Present(PopupRequest request)
{
	// The history takes its copy first, since the move on the next line empties the request.
	fShown.push_back(request);
	fOpenRequest = std::move(request);
	fOpen = true;
}

bool LinuxPopups::ShowStorePage(lua_State* L, int optionsIndex, bool review)
{
	std::string appId;
	if (optionsIndex <= 0 || !lua_istable(L, optionsIndex) || !StringField(L, optionsIndex, "iOSAppId", appId))
	{
		return false;
	}
	const std::string url = StorePageURL(appId, fCountry ? fCountry() : std::string(), review);
	// Without an opener the answer is false, as when the opener fails.
	return fOpenURL && fOpenURL(url.c_str());
}

// Built in a string of its own size: an id of any length fits, and its characters are
// percent-encoded so that it cannot add a path, a query or a scheme of its own.
std::string LinuxPopups::StorePageURL(const std::string& appId, const std::string& country, bool review)
{
	static const char kDigits[] = "0123456789ABCDEF";
	std::string id;
	// Read as unsigned char so that bytes above 0x7F give table positions from 0 to 15. A '/' is
	// 0x2F and becomes "%2F".
	for (const unsigned char c : appId)
	{
		if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
		{
			id += char(c);
		}
		else
		{
			id += '%';
			id += kDigits[c >> 4];
			id += kDigits[c & 0xf];
		}
	}
	// "GB" becomes "gb"; an empty code, or one such as "USA" that is not two letters, leaves "us".
	std::string region = "us";
	if (country.size() == 2 && isalpha(static_cast<unsigned char>(country[0])) &&
		isalpha(static_cast<unsigned char>(country[1])))
	{
		region = {char(tolower(country[0])), char(tolower(country[1]))};
	}
	std::string url = "https://apps.apple.com/" + region + "/app/id" + id;
	if (review)
	{
		url += "?action=write-review";
	}
	return url;
}

} // namespace Vyr

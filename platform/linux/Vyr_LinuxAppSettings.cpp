/*
 * Matches a URL's scheme against the bundle settings and fills in a missing application id through
 * the Lua stack.
 */
#include "linux/Vyr_LinuxAppSettings.h"

#include "linux/Vyr_LinuxBundleSettings.h"

#include "lua.h"

#include <strings.h>

namespace Vyr
{

namespace LinuxAppSettings
{

bool HandlesUrl(const LinuxBundleSettings& settings, const std::string& url)
{
	size_t colon = url.find(':');
	const BundleValue* types = settings.Get("CFBundleURLTypes");
	// A URL without a colon, or with nothing before it, has no scheme to compare.
	if (colon == std::string::npos || colon == 0 || !types || !types->IsArray())
	{
		return false;
	}
	std::string scheme = url.substr(0, colon);
	for (const BundleValue& type : types->items)
	{
		const BundleValue* schemes = type.Find("CFBundleURLSchemes");
		if (!schemes || !schemes->IsArray())
		{
			continue;
		}
		for (const BundleValue& item : schemes->items)
		{
			if (item.IsString() && strcasecmp(item.text.c_str(), scheme.c_str()) == 0)
			{
				return true;
			}
		}
	}
	return false;
}

void SetDefaultAppId(lua_State* L, const char* bundleIdentifier)
{
	lua_getglobal(L, "application");
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_newtable(L);
		lua_pushvalue(L, -1);
		lua_setglobal(L, "application");
	}
	lua_getfield(L, -1, "metadata");
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_newtable(L);
		lua_pushvalue(L, -1);
		// The table was pushed twice, so application lies at -3; the set takes one copy and leaves
		// metadata on top.
		lua_setfield(L, -3, "metadata");
	}
	lua_getfield(L, -1, "appId");
	// Tested by type because lua_isstring would also accept a number; a numeric id is replaced.
	bool hasId = lua_type(L, -1) == LUA_TSTRING;
	lua_pop(L, 1);
	if (!hasId)
	{
		lua_pushstring(L, bundleIdentifier);
		lua_setfield(L, -2, "appId");
	}
	// Removes metadata and application.
	lua_pop(L, 2);
}

} // namespace LinuxAppSettings

} // namespace Vyr

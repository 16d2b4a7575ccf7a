#include "linux/Native/Vyr_LinuxWebPopup.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

bool LinuxWebPopup::ValueForKey(lua_State* L, const char* key) const
{
	if (std::strcmp(key, "hasBackground") == 0)
	{
		lua_pushboolean(L, fHasBackground);
		return true;
	}
	// Nothing reads "baseUrl"; it is taken without a value.
	return std::strcmp(key, "baseUrl") == 0;
}

bool LinuxWebPopup::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	if (std::strcmp(key, "baseUrl") == 0)
	{
		fBaseUrl.clear();
		fBaseDirectory = -1;
		if (lua_type(L, valueIndex) == LUA_TSTRING)
		{
			fBaseUrl = lua_tostring(L, valueIndex);
		}
		else if (lua_type(L, valueIndex) == LUA_TLIGHTUSERDATA)
		{
			fBaseDirectory = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, valueIndex),
				MPlatform::kDirectoryKindCount, -1);
		}
		return true;
	}
	if (std::strcmp(key, "hasBackground") == 0)
	{
		fHasBackground = lua_toboolean(L, valueIndex) != 0;
		return true;
	}
	return false;
}

void LinuxWebPopup::Preload(const Display& display)
{
	PlatformWebPopup::Preload(display);
	fDisplay = &display;
}

void LinuxWebPopup::Show(MPlatform& platform, const char* url)
{
	std::string base;
	if (fBaseDirectory >= 0)
	{
		String directory(platform.GetAllocator());
		platform.PathForFile(nullptr, fBaseDirectory, 0, directory);
		if (!directory.IsEmpty())
		{
			base = LinuxWebContent::FileUrl(directory.GetString(), true);
		}
	}
	else
	{
		base = fBaseUrl;
	}
	const std::string resolved = LinuxWebContent::Resolve(url, base);
	if (!fOpen)
	{
		fOpen = true;
		if (fDisplay)
		{
			GetScreenBounds(*fDisplay, fScreenRect);
		}
	}
	Load(resolved);
}

void LinuxWebPopup::Load(const std::string& url)
{
	fLoadingUrl = url;
	const LinuxWebContent::Result result = fContent.Load(url);
	if (!result.ok)
	{
		Vyr_Log("WARNING: native.showWebPopup() could not load %s: %s\n", url.c_str(), result.errorMessage.c_str());
		if (!DidFailLoadUrl(url.c_str(), result.errorMessage.c_str(), result.errorCode))
		{
			Close();
		}
	}
}

bool LinuxWebPopup::Navigate(const std::string& url)
{
	if (!fOpen)
	{
		return false;
	}
	const std::string resolved = LinuxWebContent::Resolve(url, fContent.GetUrl());
	if (resolved != fLoadingUrl && !ShouldLoadUrl(resolved.c_str()))
	{
		SetListener(nullptr);
		Close();
		return false;
	}
	Load(resolved);
	return true;
}

bool LinuxWebPopup::Close()
{
	const bool wasOpen = fOpen;
	fOpen = false;
	fLoadingUrl.clear();
	return wasOpen;
}

} // namespace Vyr

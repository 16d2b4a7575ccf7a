/*
 * Runs a web popup around one engine page. Show resolves the address, registers the popup with the
 * views, creates the page on first need and starts loading; the page then reports back through
 * WillNavigate and the Did methods. fLoadingUrl and fOpening tell a load started by Show from one
 * started within the page. Failures meet in Fail, which lets the listener decide whether the popup
 * stays, and Close undoes what Show set up. Preload has to come before Show for the screen bounds
 * to be computed.
 */
#include "linux/Native/Vyr_LinuxWebPopup.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Web/Vyr_LinuxWebEngine.h"
#include "linux/Web/Vyr_LinuxWebUrl.h"

#include "lua.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

LinuxWebPopup::LinuxWebPopup(LinuxNativeViews& views) :
	fViews(views)
{
}

LinuxWebPopup::~LinuxWebPopup()
{
	// The views would otherwise keep a pointer to a destroyed popup.
	Close();
}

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
		// Both forms are reset first, so at most one is in force; a value of another type leaves
		// no base.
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
		// Before a page exists only the flag is kept, and Show applies it when it creates one.
		if (fPage)
		{
			fPage->SetOpaque(fHasBackground);
		}
		fViews.Touch();
		return true;
	}
	return false;
}

void LinuxWebPopup::Preload(const Display& display)
{
	PlatformWebPopup::Preload(display);
	// Only the address is kept, so the display must still exist when Show runs.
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
			base = LinuxWebUrl::FileUrl(directory.GetString(), true);
		}
	}
	else
	{
		base = fBaseUrl;
	}
	const std::string resolved = LinuxWebUrl::Resolve(url, base);
	// A second Show on an open popup keeps its bounds and registration and just loads another URL.
	if (!fOpen)
	{
		fOpen = true;
		if (fDisplay)
		{
			GetScreenBounds(*fDisplay, fScreenRect);
		}
		fViews.SetPopup(this);
	}
	fLoadingUrl = resolved;
	fFolders = LinuxWebEngine::GameFolders(platform);
	const std::string refusal = LinuxWebUrl::Refusal(resolved, fFolders);
	if (!refusal.empty())
	{
		// The popup already counts as open here, so if Fail closes it, Close also unregisters it
		// from the views.
		Fail(resolved, refusal, -1002);
		return;
	}
	if (!fPage)
	{
		LinuxWebEngine* engine = LinuxWebEngine::ForGame(platform);
		if (!engine)
		{
			Fail(resolved, "web pages cannot be shown on this system", -1);
			return;
		}
		// The page lives on across Show calls until Close; its size is the screen rectangle
		// rounded to whole units.
		fPage = engine->NewPage(*this, int(std::lround(fScreenRect.xMax - fScreenRect.xMin)),
			int(std::lround(fScreenRect.yMax - fScreenRect.yMin)));
		fPage->SetOpaque(fHasBackground);
	}
	fLoading = true;
	// Set before LoadUrl, since WillNavigate uses it to recognise the navigation that belongs to
	// this call.
	fOpening = true;
	fPage->LoadUrl(resolved);
	fViews.Touch();
}

void LinuxWebPopup::Fail(const std::string& url, const std::string& message, int code)
{
	fLoading = false;
	fViews.Touch();
	Vyr_Log("WARNING: native.showWebPopup() could not load %s: %s\n", url.c_str(), message.c_str());
	if (!DidFailLoadUrl(url.c_str(), message.c_str(), code))
	{
		Close();
	}
}

bool LinuxWebPopup::WillNavigate(const std::string& url, int type)
{
	// The first navigation of this type after Show passes without asking the listener. Its URL is
	// recorded as the page spells it, so the exact comparison below matches later.
	if (fOpening && type == LinuxWebPage::kOther)
	{
		fOpening = false;
		fLoadingUrl = url;
		return true;
	}
	if (url == fLoadingUrl)
	{
		return true;
	}
	if (!ShouldLoadUrl(url.c_str()))
	{
		// The listener asked for the popup to end, so it is detached before Close.
		SetListener(nullptr);
		Close();
		return false;
	}
	// The listener saw the URL; a page opens none of another kind on its own.
	return LinuxWebUrl::Refusal(url, fFolders).empty();
}

void LinuxWebPopup::DidFinishLoading(const std::string&)
{
	fLoading = false;
	fViews.Touch();
}

void LinuxWebPopup::DidFailLoading(const std::string& url, const std::string& message, int code)
{
	Fail(url, message, code);
}

void LinuxWebPopup::DidDrawFrame()
{
	fViews.Touch();
}

bool LinuxWebPopup::Close()
{
	// Saved before the reset, so a repeated Close returns false and leaves the views' popup alone.
	const bool wasOpen = fOpen;
	fOpen = false;
	fLoading = false;
	fOpening = false;
	fLoadingUrl.clear();
	if (fPage)
	{
		// Focus is released while fPage still holds the pointer to compare with.
		if (fViews.GetWebFocus() == fPage.get())
		{
			fViews.SetWebFocus(nullptr);
		}
		if (LinuxWebEngine* engine = LinuxWebEngine::IfStarted())
		{
			// Close can run inside one of the page's own callbacks, through WillNavigate or Fail,
			// so the page is handed to the engine; destroying it here could pull it from under its
			// caller.
			engine->Retire(std::move(fPage));
		}
	}
	if (wasOpen)
	{
		fViews.SetPopup(nullptr);
	}
	return wasOpen;
}

} // namespace Vyr

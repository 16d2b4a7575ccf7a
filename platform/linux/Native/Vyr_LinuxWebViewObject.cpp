#include "linux/Native/Vyr_LinuxWebViewObject.h"

#include "Core/Vyr_String.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "linux/Native/Vyr_LuaNativeValue.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

LinuxWebViewObject::LinuxWebViewObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform,
	const Rect& bounds) :
	LinuxDisplayObject(allocator, views, bounds),
	fPlatform(platform)
{
	SetClassName("WebView");
}

const LuaProxyVTable& LinuxWebViewObject::GetProxyVTable() const
{
	return LuaNativeObjectProxyVTable::WebView();
}

int LinuxWebViewObject::ValueForKey(lua_State* L, const char* key) const
{
	static const struct
	{
		const char* name;
		lua_CFunction method;
	} kMethods[] = {{"request", Request}, {"load", Load}, {"stop", Stop}, {"back", Back}, {"forward", Forward},
		{"reload", Reload}, {"resize", Resize}, {"deleteCookies", DeleteCookies}};
	for (const auto& method : kMethods)
	{
		if (std::strcmp(key, method.name) == 0)
		{
			Lua::PushCachedFunction(L, method.method);
			return 1;
		}
	}
	if (std::strcmp(key, "bounces") == 0)
	{
		lua_pushboolean(L, fBounces);
	}
	else if (std::strcmp(key, "canGoBack") == 0)
	{
		lua_pushboolean(L, fContent.CanGoBack());
	}
	else if (std::strcmp(key, "canGoForward") == 0)
	{
		lua_pushboolean(L, fContent.CanGoForward());
	}
	else
	{
		return LinuxDisplayObject::ValueForKey(L, key);
	}
	return 1;
}

bool LinuxWebViewObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	if (std::strcmp(key, "bounces") == 0)
	{
		fBounces = lua_toboolean(L, valueIndex) != 0;
		return true;
	}
	if (std::strcmp(key, "request") == 0 || std::strcmp(key, "stop") == 0 || std::strcmp(key, "back") == 0 ||
		std::strcmp(key, "forward") == 0 || std::strcmp(key, "reload") == 0 || std::strcmp(key, "resize") == 0)
	{
		return true;
	}
	return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
}

int LinuxWebViewObject::GetNativeProperty(lua_State* L, const char* key)
{
	if (fConfiguration)
	{
		if (const NativeValue* value = fConfiguration->Find(key))
		{
			if (int n = LuaNativeValue::PushValue(L, *value))
			{
				return n;
			}
		}
	}
	return LinuxDisplayObject::GetNativeProperty(L, key);
}

bool LinuxWebViewObject::SetNativeProperty(lua_State* L, const char* key, int valueIndex)
{
	if (fConfiguration)
	{
		// As a value set by key: one that has no native form (nil, a function) sets nothing.
		NativeValue value = LuaNativeValue::ToValue(L, valueIndex);
		if (!value.IsNull())
		{
			fConfiguration->Set(key, std::move(value));
			return true;
		}
	}
	return LinuxDisplayObject::SetNativeProperty(L, key, valueIndex);
}

std::string LinuxWebViewObject::BaseFrom(lua_State* L, int index) const
{
	if (lua_type(L, index) == LUA_TSTRING)
	{
		return lua_tostring(L, index);
	}
	if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
	{
		const int kind = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, index),
			MPlatform::kDirectoryKindCount, -1);
		if (kind >= 0)
		{
			String directory(fPlatform.GetAllocator());
			fPlatform.PathForFile(nullptr, kind, 0, directory);
			if (!directory.IsEmpty())
			{
				return LinuxWebContent::FileUrl(directory.GetString(), true);
			}
		}
	}
	return std::string();
}

void LinuxWebViewObject::Finish(const std::string& url, const LinuxWebContent::Result& result)
{
	fLoading = false;
	if (result.ok)
	{
		DispatchEvent(UrlRequestEvent(url.c_str(), kLoaded));
	}
	else
	{
		DispatchEvent(UrlRequestEvent(url.c_str(), result.errorMessage.c_str(), result.errorCode));
	}
}

void LinuxWebViewObject::Navigate(const std::string& url, int type)
{
	Open(LinuxWebContent::Resolve(url, fContent.GetUrl()), type);
}

void LinuxWebViewObject::Open(const std::string& resolved, int type)
{
	const std::string current = fContent.GetUrl();
	const bool fragmentOnly = !current.empty() && resolved != current &&
		LinuxWebContent::WithoutFragment(resolved) == LinuxWebContent::WithoutFragment(current);
	UseConfiguration();
	DispatchEvent(UrlRequestEvent(resolved.c_str(), type));
	if (type == kLink || type == kHistory || type == kReload)
	{
		fLoading = true;
	}
	const LinuxWebContent::Result result = fContent.Load(resolved);
	if (fragmentOnly && result.ok)
	{
		// A jump inside the page loads nothing.
		fLoading = false;
		return;
	}
	fLoading = !fragmentOnly;
	Finish(resolved, result);
}

LinuxWebViewObject* LinuxWebViewObject::Receiver(lua_State* L)
{
	return static_cast<LinuxWebViewObject*>(
		Lua::GetDisplayObjectWithVTable(L, 1, &LuaNativeObjectProxyVTable::WebView()));
}

int LinuxWebViewObject::Request(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	if (view && lua_type(L, 2) == LUA_TSTRING)
	{
		const std::string url = LinuxWebContent::Resolve(lua_tostring(L, 2), view->BaseFrom(L, 3));
		view->Open(url, kOther);
	}
	return 0;
}

int LinuxWebViewObject::Load(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	if (view && lua_type(L, 2) == LUA_TSTRING)
	{
		const std::string base = view->BaseFrom(L, 3);
		view->UseConfiguration();
		view->fLoading = true;
		const LinuxWebContent::Result result = view->fContent.LoadHtml(lua_tostring(L, 2), base);
		view->Finish(view->fContent.GetUrl(), result);
	}
	return 0;
}

int LinuxWebViewObject::Stop(lua_State* L)
{
	if (LinuxWebViewObject* view = Receiver(L))
	{
		view->fLoading = false;
	}
	return 0;
}

int LinuxWebViewObject::Back(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	LinuxWebContent::Result result;
	const bool moved = view && view->fContent.Back(result);
	if (moved)
	{
		view->DispatchEvent(UrlRequestEvent(view->fContent.GetUrl().c_str(), kHistory));
		view->Finish(view->fContent.GetUrl(), result);
	}
	lua_pushboolean(L, moved);
	return 1;
}

int LinuxWebViewObject::Forward(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	LinuxWebContent::Result result;
	const bool moved = view && view->fContent.Forward(result);
	if (moved)
	{
		view->DispatchEvent(UrlRequestEvent(view->fContent.GetUrl().c_str(), kHistory));
		view->Finish(view->fContent.GetUrl(), result);
	}
	lua_pushboolean(L, moved);
	return 1;
}

int LinuxWebViewObject::Reload(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	if (view && !view->fContent.GetUrl().empty())
	{
		const std::string url = view->fContent.GetUrl();
		view->DispatchEvent(UrlRequestEvent(url.c_str(), kReload));
		view->Finish(url, view->fContent.Reload());
	}
	return 0;
}

int LinuxWebViewObject::Resize(lua_State* L)
{
	return 0;
}

// The stand-in keeps no cookies.
int LinuxWebViewObject::DeleteCookies(lua_State* L)
{
	return 0;
}

} // namespace Vyr

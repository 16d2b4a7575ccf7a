/*
 * Lets Lua scripts drive a web page inside a native display object and turns the page's callbacks
 * into events. Request and Load go through Page(), which makes the page on demand and applies the
 * settings collected so far, while stop, back, forward and reload act on a page that already
 * exists. The page then calls back through WillNavigate, DidFinishLoading and DidFailLoading.
 * fRequestedUrl and fLoading link the two sides: the calls set them, and the callbacks read and
 * clear them to decide what to report.
 */
#include "linux/Native/Vyr_LinuxWebViewObject.h"

#include "Core/Vyr_String.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Native/Vyr_LuaNativeValue.h"
#include "linux/Web/Vyr_LinuxWebEngine.h"
#include "linux/Web/Vyr_LinuxWebUrl.h"

#include "lua.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// Configuration keys with a WebKit setting of their own; other keys are taken as WebKit's
// setting names.
const char* SettingName(const char* key)
{
	// The first match wins and an unlisted key is returned as it came, so "minimumFontSize"
	// becomes "minimum-font-size", while "enable-javascript" passes through unchanged. The result
	// may therefore be the caller's own pointer and lives no longer than key does.
	static const struct
	{
		const char* key;
		const char* setting;
	} kSettings[] = {
		{"javaScriptEnabled", "enable-javascript"},
		{"javaScriptCanOpenWindowsAutomatically", "javascript-can-open-windows-automatically"},
		{"allowsInlineMediaPlayback", "media-playback-allows-inline"},
		{"mediaPlaybackRequiresUserAction", "media-playback-requires-user-gesture"},
		{"requiresUserActionForMediaPlayback", "media-playback-requires-user-gesture"},
		{"minimumFontSize", "minimum-font-size"},
	};
	for (const auto& setting : kSettings)
	{
		if (std::strcmp(key, setting.key) == 0)
		{
			return setting.setting;
		}
	}
	return key;
}

// The value's kind picks the form in which the setting is passed. Null, file bytes, arrays and
// dictionaries have no such form and are skipped.
void ApplySetting(LinuxWebPage& page, const char* key, const NativeValue& value)
{
	const char* name = SettingName(key);
	switch (value.GetKind())
	{
	case NativeValue::kBoolean:
		page.SetSetting(name, value.GetBoolean());
		break;
	case NativeValue::kNumber:
		page.SetSetting(name, value.GetNumber());
		break;
	case NativeValue::kString:
		page.SetSetting(name, value.GetText().c_str());
		break;
	default:
		break;
	}
}

} // namespace

LinuxWebViewObject::LinuxWebViewObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform,
	const Rect& bounds) :
	LinuxDisplayObject(allocator, views, bounds),
	fPlatform(platform)
{
	SetClassName("WebView");
}

// The focus is dropped while fPage still holds the page, since the comparison needs its address
// and the views would otherwise keep a pointer to a page that is going away. The page is then
// handed to the engine to retire; with no engine, fPage destroys whatever it holds.
LinuxWebViewObject::~LinuxWebViewObject()
{
	if (fPage && GetViews().GetWebFocus() == fPage.get())
	{
		GetViews().SetWebFocus(nullptr);
	}
	if (LinuxWebEngine* engine = LinuxWebEngine::IfStarted())
	{
		engine->Retire(std::move(fPage));
	}
}

const LuaProxyVTable& LinuxWebViewObject::GetProxyVTable() const
{
	return LuaNativeObjectProxyVTable::WebView();
}

void LinuxWebViewObject::Prepare(const Display& display)
{
	LinuxDisplayObject::Prepare(display);
	if (fPage)
	{
		// The page takes whole pixels, so the view's size is rounded to the nearest one: a width
		// of 320.5 gives 321.
		fPage->SetSize(int(std::lround(GetView().width)), int(std::lround(GetView().height)));
	}
}

LinuxWebPage* LinuxWebViewObject::Page()
{
	if (!fPage)
	{
		LinuxWebEngine* engine = LinuxWebEngine::ForGame(fPlatform);
		if (!engine)
		{
			// Leaving here keeps fConfiguration, so its properties stay readable and a later call
			// tries again to make the page.
			return nullptr;
		}
		fFolders = LinuxWebEngine::GameFolders(fPlatform);
		fPage = engine->NewPage(*this, int(std::lround(GetView().width)), int(std::lround(GetView().height)));
		// A hasBackground set before the page existed takes effect here; later changes are
		// forwarded by SetValueForKey.
		fPage->SetOpaque(GetView().hasBackground);
		if (fConfiguration)
		{
			for (const auto& [key, value] : fConfiguration->GetDictionary())
			{
				ApplySetting(*fPage, key.GetText().c_str(), value);
			}
		}
	}
	// From here on GetNativeProperty and SetNativeProperty fall through to the base class, because
	// settings are applied just once, when the page is made.
	fConfiguration.reset();
	return fPage.get();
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
			// Returns the method itself for the script to call, which is why each of these
			// functions finds its view again from argument 1.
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
		// Without a page there is no history, so the answer is false rather than nil.
		lua_pushboolean(L, fPage && fPage->CanGoBack());
	}
	else if (std::strcmp(key, "canGoForward") == 0)
	{
		lua_pushboolean(L, fPage && fPage->CanGoForward());
	}
	else
	{
		return LinuxDisplayObject::ValueForKey(L, key);
	}
	return 1;
}

bool LinuxWebViewObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	// WebKit's pages scroll without an elastic bounce here: the flag is kept for scripts.
	if (std::strcmp(key, "bounces") == 0)
	{
		fBounces = lua_toboolean(L, valueIndex) != 0;
		return true;
	}
	if (std::strcmp(key, "request") == 0 || std::strcmp(key, "stop") == 0 || std::strcmp(key, "back") == 0 ||
		std::strcmp(key, "forward") == 0 || std::strcmp(key, "reload") == 0 || std::strcmp(key, "resize") == 0)
	{
		// Reporting the key as handled, without storing anything, keeps a script from replacing
		// these methods.
		return true;
	}
	const bool handled = LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
	// The base class goes first, so that GetView() already holds the new value when the page is
	// told.
	if (handled && fPage && std::strcmp(key, "hasBackground") == 0)
	{
		fPage->SetOpaque(GetView().hasBackground);
	}
	return handled;
}

int LinuxWebViewObject::GetNativeProperty(lua_State* L, const char* key)
{
	if (fConfiguration)
	{
		if (const NativeValue* value = fConfiguration->Find(key))
		{
			// A value with no Lua form, such as file bytes, pushes nothing, and the lookup goes on
			// to the base class.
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

// The base is a string taken as it is, or a directory constant turned into that directory's file
// URL. Anything else, including a missing argument, an unknown constant or a directory without a
// path, gives an empty string.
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
				return LinuxWebUrl::FileUrl(directory.GetString(), true);
			}
		}
	}
	return std::string();
}

void LinuxWebViewObject::ShowActivity(bool shown)
{
	// Changed() is called on a real transition only, so repeated calls with the same state ask for
	// no redraw.
	if (fShowingActivity != shown)
	{
		fShowingActivity = shown;
		Changed();
	}
}

// The event goes out before the decision, so listeners hear of refused URLs too. A type outside
// kLink to kOther is reported as -1. Returning false refuses the navigation.
bool LinuxWebViewObject::WillNavigate(const std::string& url, int type)
{
	const bool known = type >= LinuxWebPage::kLink && type <= LinuxWebPage::kOther;
	DispatchEvent(UrlRequestEvent(url.c_str(), known ? type : -1));
	const std::string refusal = LinuxWebUrl::Refusal(url, fFolders);
	if (!refusal.empty())
	{
		// The script saw the URL; a page opens none of another kind on its own.
		if (url == fRequestedUrl)
		{
			// The state is reset before the failure is sent, so that a request() made by a
			// listener is not wiped afterwards.
			fRequestedUrl.clear();
			fLoading = false;
			ShowActivity(false);
			DispatchEvent(UrlRequestEvent(url.c_str(), refusal.c_str(), -1002));
		}
		return false;
	}
	if (type == LinuxWebPage::kLink || type == LinuxWebPage::kHistory || type == LinuxWebPage::kReload)
	{
		// The page starts these itself, without Open or Load, so the wait for DidFinishLoading has
		// to be noted here.
		fLoading = true;
	}
	return true;
}

// Only a load the view waits for is reported: a request, loaded text, a link, history or a
// reload (a form's or a script's navigation is heard only as its "urlRequest").
void LinuxWebViewObject::DidFinishLoading(const std::string& url)
{
	if (!fLoading)
	{
		return;
	}
	// Cleared before the event is sent, so that a new request started by a listener keeps its own
	// state.
	fRequestedUrl.clear();
	fLoading = false;
	ShowActivity(false);
	DispatchEvent(UrlRequestEvent(url.c_str(), kLoaded));
}

void LinuxWebViewObject::DidFailLoading(const std::string& url, const std::string& message, int code)
{
	fRequestedUrl.clear();
	fLoading = false;
	DispatchEvent(UrlRequestEvent(url.c_str(), message.c_str(), code));
	ShowActivity(false);
}

void LinuxWebViewObject::Open(const std::string& url)
{
	LinuxWebPage* page = Page();
	if (!page)
	{
		DispatchEvent(UrlRequestEvent(url.c_str(), "web pages cannot be shown on this system", -1));
		return;
	}
	const std::string current = page->GetUrl();
	// Moving from "page.html#one" to "page.html#two" stays within the same document, so nothing is
	// stopped, no overlay appears and no finished load is awaited. Asking for exactly the current
	// URL is not such a move and loads it again.
	const bool fragmentOnly = !current.empty() && url != current &&
		LinuxWebUrl::WithoutFragment(url) == LinuxWebUrl::WithoutFragment(current);
	if (!fragmentOnly)
	{
		page->Stop();
	}
	// Noted before LoadUrl, so that WillNavigate can recognise this URL if it has to refuse it,
	// and after Stop, so that a callback from the old load cannot clear it.
	fRequestedUrl = url;
	page->LoadUrl(url);
	if (!fragmentOnly)
	{
		ShowActivity(true);
		fLoading = true;
	}
}

LinuxWebViewObject* LinuxWebViewObject::Receiver(lua_State* L)
{
	// The cast relies on the WebView table, which GetProxyVTable returns for this class. Callers
	// must test for null.
	return static_cast<LinuxWebViewObject*>(
		Lua::GetDisplayObjectWithVTable(L, 1, &LuaNativeObjectProxyVTable::WebView()));
}

int LinuxWebViewObject::Request(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	if (view && lua_type(L, 2) == LUA_TSTRING)
	{
		view->Open(LinuxWebUrl::Resolve(lua_tostring(L, 2), view->BaseFrom(L, 3)));
	}
	return 0;
}

int LinuxWebViewObject::Load(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	if (view && lua_type(L, 2) == LUA_TSTRING)
	{
		const std::string base = view->BaseFrom(L, 3);
		if (LinuxWebPage* page = view->Page())
		{
			page->Stop();
			// Text has no requested URL, so a refusal must not be matched against an older
			// request. fLoading is what lets DidFinishLoading report the text once it is shown.
			view->fRequestedUrl.clear();
			view->fLoading = true;
			page->LoadHtml(lua_tostring(L, 2), base);
		}
	}
	return 0;
}

int LinuxWebViewObject::Stop(lua_State* L)
{
	if (LinuxWebViewObject* view = Receiver(L))
	{
		// Works on fPage rather than Page(), so stopping before the first load neither makes a
		// page nor uses up the configuration.
		if (view->fPage)
		{
			view->fPage->Stop();
		}
		view->fLoading = false;
		view->ShowActivity(false);
	}
	return 0;
}

int LinuxWebViewObject::Back(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	// Pushes false when the receiver or its page is missing, so the script gets a boolean in each
	// case.
	lua_pushboolean(L, view && view->fPage && view->fPage->GoBack());
	return 1;
}

int LinuxWebViewObject::Forward(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	lua_pushboolean(L, view && view->fPage && view->fPage->GoForward());
	return 1;
}

int LinuxWebViewObject::Reload(lua_State* L)
{
	LinuxWebViewObject* view = Receiver(L);
	if (view && view->fPage && !view->fPage->GetUrl().empty())
	{
		view->fPage->Reload();
	}
	return 0;
}

int LinuxWebViewObject::Resize(lua_State* L)
{
	return 0;
}

int LinuxWebViewObject::DeleteCookies(lua_State* L)
{
	if (LinuxWebViewObject* view = Receiver(L))
	{
		// Cookies are deleted through the engine, so this works before the view has a page and
		// leaves its configuration alone.
		if (LinuxWebEngine* engine = LinuxWebEngine::ForGame(view->fPlatform))
		{
			engine->DeleteCookies();
		}
	}
	return 0;
}

} // namespace Vyr

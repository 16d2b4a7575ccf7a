// The "native" library. The view constructors share one path (NewNativeView): size check,
// rectangle, platform object, insertion into the display list, the deprecated listener
// argument, then the platform view.
#include "Display/Lua/Vyr_LuaLibNative.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_Rect.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Objects/Vyr_PlatformDisplayObject.h"
#include "Display/Objects/Vyr_PlatformWebPopup.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaReference.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <iterator>
#include <string>
#include <vector>

namespace Vyr
{

namespace
{

// Caps the label arrays and the reading loop in ShowAlert() together, so labels after the fifth
// are ignored.
constexpr int kMaxAlertButtons = 5;

MPlatform* PlatformOf(lua_State* L)
{
	return LuaContext::GetPlatform(L);
}

// The display belongs to the runtime, so this is null whenever the state has no runtime; callers
// test it before use.
Display* DisplayOf(lua_State* L)
{
	MRuntime* runtime = LuaContext::GetRuntime(L);
	return runtime ? &runtime->GetDisplay() : nullptr;
}

// Gives a pointer to the handle held by the context, not a copy the caller owns. Null means that
// the state has no context.
const LuaStateHandle* StateOf(lua_State* L)
{
	LuaContext* context = LuaContext::GetContext(L);
	return context ? &context->GetWeakStateHandle() : nullptr;
}

// The values double as indexes into kViews, so the order here and the order of that table must
// change together.
enum ViewKind
{
	kTextBox,
	kTextField,
	kMapView,
	kWebView,
	kVideo,
};

struct ViewInfo
{
	const char* functionName;
	// Event a listener passed as argument #5 is registered for; null means the constructor takes
	// no listener argument.
	const char* eventName;
};

// One row per ViewKind, in the same order: kWebView is 3, so kViews[3] gives "newWebView" and
// "urlRequest".
const ViewInfo kViews[] = {
	{"newTextBox", "userInput"},
	{"newTextField", "userInput"},
	{"newMapView", "userInput"},
	{"newWebView", "urlRequest"},
	{"newVideo", nullptr},
};

// The platform builds the object for the kind. The result may be null, which NewNativeView() turns
// into an empty return to the script.
PlatformDisplayObject* CreateView(MPlatform& platform, ViewKind kind, const Rect& bounds)
{
	switch (kind)
	{
	case kTextBox:
		return platform.CreateNativeTextBox(bounds);
	case kTextField:
		return platform.CreateNativeTextField(bounds);
	case kMapView:
		return platform.CreateNativeMapView(bounds);
	case kWebView:
		return platform.CreateNativeWebView(bounds);
	case kVideo:
		return platform.CreateNativeVideo(bounds);
	}
	return nullptr;
}

// Takes left, top, width and height from arguments 1 to 4 and returns the number of Lua results: 1
// with the new object on the stack, 0 when no view could be made. A non-numeric argument raises a
// Lua error before anything is created.
int NewNativeView(lua_State* L, ViewKind kind)
{
	const float x = float(luaL_checknumber(L, 1));
	const float y = float(luaL_checknumber(L, 2));
	const float width = float(luaL_checknumber(L, 3));
	const float height = float(luaL_checknumber(L, 4));
	// Written as !(v > 0) rather than v <= 0 so that NaN is rejected along with zero and negative
	// sizes.
	if (!(width > 0.0f) || !(height > 0.0f))
	{
		// Only the text box raises an error for an empty size; the other kinds return nothing.
		// With width 0 and height 20 the message names "width"; with both at 0 it names "width and
		// height".
		if (kind == kTextBox)
		{
			const char* which = !(width > 0.0f) && !(height > 0.0f) ? "width and height"
				: !(width > 0.0f)                                   ? "width"
																	: "height";
			return luaL_error(L, "native.newTextBox() requires %s greater than zero", which);
		}
		return 0;
	}
	MPlatform* platform = PlatformOf(L);
	Display* display = DisplayOf(L);
	const LuaStateHandle* state = StateOf(L);
	if (!platform || !display || !state)
	{
		return 0;
	}
	Rect bounds;
	if (display->GetDefaults().IsV1Compatibility())
	{
		// In V1 compatibility the rectangle is built from its edges: 10, 20, 100, 50 gives
		// Rect(10, 20, 110, 70). Otherwise Initialize() receives the same four numbers unchanged.
		bounds = Rect(x, y, x + width, y + height);
	}
	else
	{
		bounds.Initialize(x, y, width, height);
	}
	PlatformDisplayObject* object = CreateView(*platform, kind, bounds);
	if (!object)
	{
		return 0;
	}
	// The object gets its display and Lua state before it enters the display list, and the
	// platform view is initialized last, once parent and listener are in place.
	object->Preinitialize(*display);
	object->SetLuaStateHandle(*state);
	// Puts the object in the display list and its Lua value on the stack; that value is the result
	// this function returns at the end.
	if (LuaLibDisplay::AssignParentAndPush(L, *display, object, nullptr) == 0)
	{
		return 0;
	}
	const ViewInfo& info = kViews[kind];
	// Kinds without an event name skip the listener check altogether, so newVideo() never reads
	// argument #5 here.
	const bool listenerArgument = info.eventName != nullptr && (kind != kWebView || lua_gettop(L) > 4);
	if (listenerArgument && Lua::IsListener(L, 5, info.eventName))
	{
		OrvaneLuaWarning(L,
			"The 'listener' argument to native.%s( left, top, width, height [, listener] ) is deprecated. Call the "
			"object method o:addEventListener( '%s', listener ) instead",
			info.functionName, info.eventName);
		object->AddEventListener(L, info.eventName, 5);
	}
	// Comes after the listener is added, so the listener is already registered when the platform
	// view is initialized.
	object->Initialize();
	return 1;
}

// Contents of the "native.Alert" userdata that showAlert() returns and cancelAlert() takes. A null
// handle means there is nothing to cancel.
struct AlertBox
{
	MPlatform::NativeAlertHandle handle;
};

} // namespace

// Title and message must be strings or numbers; anything else reports an error and returns nil. On
// success the script gets a "native.Alert" userdata for cancelAlert().
int LuaLibNative::ShowAlert(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	const LuaStateHandle* state = StateOf(L);
	const bool valid = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER;
	const bool validMessage = lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER;
	if (!valid || !validMessage || !platform || !state)
	{
		OrvaneLuaError(L, "native.showAlert() called with unexpected parameters");
		lua_pushnil(L);
		return 1;
	}
	// Copied out of Lua; lua_tostring() also turns a number argument into a string in its stack
	// slot.
	const std::string title = lua_tostring(L, 1);
	const std::string message = lua_tostring(L, 2);
	// The strings own the label text, because a pointer from lua_tostring() is not guaranteed once
	// its value is popped. labelTexts only points into them, so both must live until
	// ShowNativeAlert() has been called.
	std::string labels[kMaxAlertButtons];
	const char* labelTexts[kMaxAlertButtons] = {};
	int count = 0;
	LuaResource* listener = nullptr;
	if (lua_istable(L, 3))
	{
		// Reads the array part from index 1 and stops at the first entry that is neither string
		// nor number: {"OK", "Cancel", true, "Help"} gives count 2 and "Help" is not reached.
		for (; count < kMaxAlertButtons; ++count)
		{
			lua_rawgeti(L, 3, count + 1);
			const int type = lua_type(L, -1);
			if (type != LUA_TSTRING && type != LUA_TNUMBER)
			{
				lua_pop(L, 1);
				break;
			}
			labels[count] = lua_tostring(L, -1);
			labelTexts[count] = labels[count].c_str();
			lua_pop(L, 1);
		}
		// Argument #4 is looked at only when #3 is a table of buttons.
		if (Lua::IsListener(L, 4, "completion"))
		{
			// The resource holds a reference to the listener and is passed to the platform with
			// the alert.
			listener = new LuaResource(*state, 4);
		}
		else if (!lua_isnone(L, 4))
		{
			OrvaneLuaError(L, "native.showAlert() expects a listener as argument #4 (got %s)", luaL_typename(L, 4));
		}
	}
	// Allocated before the alert is shown, so a Lua memory error here cannot leave an alert on
	// screen that the script has no handle for. The handle stays null until the platform returns
	// one.
	auto* box = static_cast<AlertBox*>(lua_newuserdata(L, sizeof(AlertBox)));
	box->handle = nullptr;
	luaL_getmetatable(L, kAlertMetatable);
	lua_setmetatable(L, -2);
	box->handle = platform->ShowNativeAlert(title.c_str(), message.c_str(), labelTexts, count, listener);
	return 1;
}

// Raises a Lua argument error unless #1 is a "native.Alert". The optional number in #2 is handed
// to the platform as the button index, 0 when it is missing or no number.
int LuaLibNative::CancelAlert(lua_State* L)
{
	auto* box = static_cast<AlertBox*>(luaL_checkudata(L, 1, kAlertMetatable));
	MPlatform* platform = PlatformOf(L);
	if (box->handle && platform)
	{
		MPlatform::NativeAlertHandle handle = box->handle;
		// Cleared before the platform is called, so a second cancelAlert() on the same userdata,
		// even one made during this call, does nothing.
		box->handle = nullptr;
		platform->CancelNativeAlert(handle, lua_type(L, 2) == LUA_TNUMBER ? int(lua_tointeger(L, 2)) : 0);
	}
	return 0;
}

int LuaLibNative::SetActivityIndicator(lua_State* L)
{
	if (MPlatform* platform = PlatformOf(L))
	{
		platform->SetActivityIndicator(lua_toboolean(L, 1) != 0);
	}
	return 0;
}

// Accepts (url [, options]) or (x, y, width, height, url [, options]). All arguments are checked
// before the popup is touched, so a bad call leaves its settings as they were.
int LuaLibNative::ShowWebPopup(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	Display* display = DisplayOf(L);
	const LuaStateHandle* state = StateOf(L);
	if (!platform || !display || !state)
	{
		return 0;
	}
	Rect bounds;
	int urlIndex = 1;
	// All four must be numeric for the rectangle form; lua_isnumber() also accepts numeric strings
	// such as "10". If one is not, argument #1 is taken as the url and the popup covers the whole
	// content area.
	if (lua_isnumber(L, 1) && lua_isnumber(L, 2) && lua_isnumber(L, 3) && lua_isnumber(L, 4))
	{
		const float x = float(lua_tonumber(L, 1));
		const float y = float(lua_tonumber(L, 2));
		const float width = float(lua_tonumber(L, 3));
		const float height = float(lua_tonumber(L, 4));
		if (!(width > 0.0f) || !(height > 0.0f))
		{
			// The rectangle would be meaningless: nothing is shown.
			OrvaneLuaError(L, "Bad parameters to native.showWebPopup() width (%g) and height (%g) must be positive",
				double(width), double(height));
			return 0;
		}
		bounds = Rect(x, y, x + width, y + height);
		urlIndex = 5;
	}
	else
	{
		bounds = Rect(0.0f, 0.0f, float(display->ContentWidth()), float(display->ContentHeight()));
	}
	if (lua_type(L, urlIndex) != LUA_TSTRING)
	{
		OrvaneLuaError(L, "Bad parameter to native.showWebPopup() string expected for url parameter");
		return 0;
	}
	const std::string url = lua_tostring(L, urlIndex);
	PlatformWebPopup* popup = platform->GetWebPopup();
	if (!popup)
	{
		return 0;
	}
	// Tested before any setting changes, so a call from inside the popup's own url callback cannot
	// replace the listener that is running.
	if (popup->IsInUrlCallback())
	{
		OrvaneLuaLogPrefix(L, "ERROR: ", "Cannot call native.showWebPopup() from another native.showWebPopup()\n");
		return 0;
	}
	// Index 2 in the short form, 6 after a rectangle.
	const int options = urlIndex + 1;
	if (lua_istable(L, options))
	{
		lua_getfield(L, options, "urlRequest");
		const int listener = lua_gettop(L);
		// When options are given, the listener is replaced each time: a table without a usable
		// urlRequest clears the earlier one.
		popup->SetListener(Lua::IsListener(L, listener, "urlRequest") ? new LuaResource(*state, listener) : nullptr);
		lua_pop(L, 1);
		lua_getfield(L, options, "hasBackground");
		// Only a real boolean is passed on, so a missing or mistyped field leaves the popup's
		// current value; autoCancel follows the same rule.
		if (lua_isboolean(L, -1))
		{
			popup->SetValueForKey(L, "hasBackground", lua_gettop(L));
		}
		lua_pop(L, 1);
		lua_getfield(L, options, "baseUrl");
		// Unlike the boolean fields, baseUrl is handed over whatever its type, nil included.
		popup->SetValueForKey(L, "baseUrl", lua_gettop(L));
		lua_pop(L, 1);
		lua_getfield(L, options, "autoCancel");
		if (lua_isboolean(L, -1))
		{
			popup->SetValueForKey(L, "autoCancel", lua_gettop(L));
		}
		lua_pop(L, 1);
	}
	// Display, bounds and options are set before Show(), which comes last.
	popup->Preload(*display);
	popup->SetStageBounds(bounds);
	popup->Show(*platform, url.c_str());
	return 0;
}

// Returns whether a popup was closed, false when there is none. From inside the url callback it
// only logs an error and returns no value.
int LuaLibNative::CancelWebPopup(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	PlatformWebPopup* popup = platform ? platform->GetWebPopup() : nullptr;
	if (popup && popup->IsInUrlCallback())
	{
		OrvaneLuaLogPrefix(L, "ERROR: ", "Cannot call native.cancelWebPopup() from native.showWebPopup() listener\n");
		return 0;
	}
	lua_pushboolean(L, popup && popup->Close());
	return 1;
}

int LuaLibNative::NewTextBox(lua_State* L)
{
	return NewNativeView(L, kTextBox);
}

int LuaLibNative::NewTextField(lua_State* L)
{
	return NewNativeView(L, kTextField);
}

int LuaLibNative::NewMapView(lua_State* L)
{
	return NewNativeView(L, kMapView);
}

int LuaLibNative::NewWebView(lua_State* L)
{
	return NewNativeView(L, kWebView);
}

int LuaLibNative::NewVideo(lua_State* L)
{
	return NewNativeView(L, kVideo);
}

int LuaLibNative::RequestExit(lua_State* L)
{
	if (MPlatform* platform = PlatformOf(L))
	{
		platform->RequestSystem(L, "exitApplication", 0);
	}
	return 0;
}

int LuaLibNative::SetKeyboardFocus(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	if (!platform)
	{
		return 0;
	}
	// Nil skips the proxy lookup and leaves a null object to pass on, the way for a script to name
	// no object.
	DisplayObject* object = lua_isnil(L, 1) ? nullptr : LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	platform->SetKeyboardFocus(PlatformDisplayObject::FromDisplayObject(object));
	return 0;
}

int LuaLibNative::SetProperty(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		return luaL_argerror(L, 1, "no string key provided");
	}
	// Tests for a missing argument only: an explicit nil is a legal value and reaches the
	// platform.
	if (lua_isnone(L, 2))
	{
		return luaL_argerror(L, 2, "no value provided");
	}
	if (MPlatform* platform = PlatformOf(L))
	{
		platform->SetNativeProperty(L, lua_tostring(L, 1), 2);
	}
	return 0;
}

// The platform pushes the value itself, and its count of pushed values becomes the count of
// results.
int LuaLibNative::GetProperty(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		return luaL_argerror(L, 1, "no string key provided");
	}
	MPlatform* platform = PlatformOf(L);
	return platform ? platform->PushNativeProperty(L, lua_tostring(L, 1)) : 0;
}

int LuaLibNative::CanShowPopup(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	// The type test comes first, so a bad argument yields false without asking the platform.
	lua_pushboolean(L, lua_type(L, 1) == LUA_TSTRING && platform && platform->CanShowPopup(lua_tostring(L, 1)));
	return 1;
}

int LuaLibNative::ShowPopup(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaError(L, "native.showPopup() bad argument #1 (expected string name of the popup but got %s)",
			luaL_typename(L, 1));
		lua_pushboolean(L, false);
		return 1;
	}
	// Stack index of the options table for the platform; 0 stands for no options, given as nil or
	// left out.
	int options = 0;
	if (lua_istable(L, 2))
	{
		options = 2;
	}
	else if (!lua_isnoneornil(L, 2))
	{
		OrvaneLuaError(L, "native.showPopup() bad argument #2 (expected table but got %s)", luaL_typename(L, 2));
		lua_pushboolean(L, false);
		return 1;
	}
	// Copied so that the name stays usable for the error message whatever ShowPopup() does to the
	// Lua stack.
	const std::string name = lua_tostring(L, 1);
	MPlatform* platform = PlatformOf(L);
	const bool shown = platform && platform->ShowPopup(L, name.c_str(), options);
	if (!shown)
	{
		OrvaneLuaError(L, "native.showPopup() does not support %s popups on this device", name.c_str());
	}
	lua_pushboolean(L, shown);
	return 1;
}

int LuaLibNative::HidePopup(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaError(L, "native.hidePopup() bad argument #1 (expected string name of the popup but got %s)",
			luaL_typename(L, 1));
		return 0;
	}
	const std::string name = lua_tostring(L, 1);
	MPlatform* platform = PlatformOf(L);
	// A missing platform and a refusal by the platform give the same message; the script gets no
	// return value either way.
	if (!platform || !platform->HidePopup(name.c_str()))
	{
		OrvaneLuaError(L, "native.hidePopup() does not support %s popups on this device", name.c_str());
	}
	return 0;
}

// The platform reads the arguments straight from the Lua stack and answers with the number of
// results; getSync works the same way.
int LuaLibNative::SetSync(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	return platform ? platform->SetSync(L) : 0;
}

int LuaLibNative::GetSync(lua_State* L)
{
	MPlatform* platform = PlatformOf(L);
	return platform ? platform->GetSync(L) : 0;
}

void LuaLibNative::Initialize(lua_State* L)
{
	const int top = lua_gettop(L);
	OrvaneLuaRegisterModuleLoader(L, "native", Open, 0);
	if (Lua::RequireModule(L, "native"))
	{
		lua_setglobal(L, "native");
	}
	// Restores the height saved on entry whether or not the module could be loaded.
	lua_settop(L, top);
}

// Module loader for "native": builds the library table, adds the font constants and creates the
// alert metatable, leaving the library as the result.
int LuaLibNative::Open(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"showAlert", ShowAlert},
		{"cancelAlert", CancelAlert},
		{"setActivityIndicator", SetActivityIndicator},
		{"showWebPopup", ShowWebPopup},
		{"cancelWebPopup", CancelWebPopup},
		{"newTextBox", NewTextBox},
		{"newTextField", NewTextField},
		{"newMapView", NewMapView},
		{"newWebView", NewWebView},
		{"newVideo", NewVideo},
		{"requestExit", RequestExit},
		{"setKeyboardFocus", SetKeyboardFocus},
		{"setProperty", SetProperty},
		{"getProperty", GetProperty},
		{"canShowPopup", CanShowPopup},
		{"showPopup", ShowPopup},
		{"hidePopup", HidePopup},
		{"setSync", SetSync},
		{"getSync", GetSync},
		{nullptr, nullptr},
	};
	// The font half of the library (Vyr_LuaLibNativeFonts.cpp) joins the same table.
	static const std::vector<luaL_Reg> kAll = []
	{
		// Drops the terminating null entry, since a null name ends the list and would hide the
		// font functions. The 19 entries here, 2 font entries and a new terminator make 22.
		std::vector<luaL_Reg> all(std::begin(kFunctions), std::end(kFunctions) - 1);
		for (const luaL_Reg* font = FontFunctions(); font->name; ++font)
		{
			all.push_back(*font);
		}
		all.push_back({nullptr, nullptr});
		return all;
	}();
	const int results = OrvaneLibraryNew(L, "native", "com.orvane", 1, 0, kAll.data(), nullptr);
	// Index -1 is the library table just created, so this must run before anything else is pushed.
	InitializeFonts(L, -1);
	// Serves as the type tag that luaL_checkudata() looks for in CancelAlert(). It is popped at
	// once so that the library is on top again as the result.
	luaL_newmetatable(L, kAlertMetatable);
	lua_pop(L, 1);
	return results;
}

} // namespace Vyr

// Vyr::LuaLibNative: the scripts' "native" library: alerts, the activity indicator, the web
// popup, native views placed in the display list, keyboard focus, popups and native
// properties. Every call goes to the platform; this unit fixes the argument rules.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaResource;

class LuaLibNative
{
public:
	// Registers these functions into the global "native" table (made when missing) and the
	// "native.Alert" metatable; leaves the stack as it was.
	static void Initialize(lua_State* L);

	static constexpr const char kAlertMetatable[] = "native.Alert";

private:
	static int ShowAlert(lua_State* L);
	static int CancelAlert(lua_State* L);
	static int SetActivityIndicator(lua_State* L);
	static int ShowWebPopup(lua_State* L);
	static int CancelWebPopup(lua_State* L);
	static int NewTextBox(lua_State* L);
	static int NewTextField(lua_State* L);
	static int NewMapView(lua_State* L);
	static int NewWebView(lua_State* L);
	static int NewVideo(lua_State* L);
	static int RequestExit(lua_State* L);
	static int SetKeyboardFocus(lua_State* L);
	static int SetProperty(lua_State* L);
	static int GetProperty(lua_State* L);
	static int CanShowPopup(lua_State* L);
	static int ShowPopup(lua_State* L);
	static int HidePopup(lua_State* L);
	static int SetSync(lua_State* L);
	static int GetSync(lua_State* L);
};

} // namespace Vyr

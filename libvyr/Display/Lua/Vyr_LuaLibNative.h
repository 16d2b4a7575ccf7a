// Vyr::LuaLibNative: the scripts' "native" library: alerts, the activity indicator, the web
// popup, native views placed in the display list, keyboard focus, popups and native
// properties; every call goes to the platform, this unit fixes the argument rules. Its font
// half (Vyr_LuaLibNativeFonts.cpp): the font constants, the "native.Font" userdata, newFont and
// getFontNames, and the font reader that text objects and graphics.getFontMetrics share.
#pragma once

struct lua_State;
struct luaL_Reg;

namespace Vyr
{

class LuaResource;
class MPlatform;
class PlatformFont;

class LuaLibNative
{
public:
	static constexpr int kFontKindCount = 2;
	static constexpr const char kAlertMetatable[] = "native.Alert";

	// Makes the library requirable as "native" and stores it in the global "native"; leaves
	// the stack as it found it.
	static void Initialize(lua_State* L);

	// The font functions of the library, for its registration.
	static const luaL_Reg* FontFunctions();
	// Stores systemFont and systemFontBold in the table at index and makes the "native.Font" metatable.
	static void InitializeFonts(lua_State* L, int tableIndex);
	// Base of the font-kind constants (identity is by address only).
	static const char* FontConstantsBase();

	// A new font the caller owns from the value at index: a "native.Font" (copied, at size when
	// it is 1 or more), a font name, a font constant or anything else (the system font). A
	// size below 1 becomes the standard size times the content scale.
	static PlatformFont* CreateFont(lua_State* L, MPlatform& platform, int index, float size);
	// The font inside the "native.Font" at index; a Lua argument error for any other value.
	static PlatformFont* ToFont(lua_State* L, int index);
	// Pushes a "native.Font" that takes the font; nothing (0) for null.
	static int PushFont(lua_State* L, PlatformFont* font);

private:
	static int Open(lua_State* L);
	static int NewFont(lua_State* L);
	static int GetFontNames(lua_State* L);
	static int FinalizeFont(lua_State* L);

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

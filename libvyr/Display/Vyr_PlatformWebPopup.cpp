#include "Display/Vyr_PlatformWebPopup.h"

#include "Display/Vyr_Display.h"

#include "Lua/Vyr_LuaReference.h"
#include "Events/Vyr_ServiceEvent.h"

#include "lua.h"

namespace Vyr
{

namespace
{

// Calls the listener for one result; true with the result in answer when the listener ran
// and returned. A closed state calls nothing and leaves answer alone.
bool AskListener(const LuaResource& listener, const MEvent& event, bool& answer)
{
	lua_State* L = listener.GetLuaState();
	if (!L)
	{
		return false;
	}
	int top = lua_gettop(L);
	int status = listener.DispatchEventWithResults(event, 1);
	// Nothing is left on the stack when no listener could be called.
	if (status != 0 || lua_gettop(L) <= top)
	{
		lua_settop(L, top);
		return false;
	}
	answer = lua_toboolean(L, -1) != 0;
	lua_settop(L, top);
	return true;
}

} // namespace

PlatformWebPopup::PlatformWebPopup() :
	fListener(nullptr),
	fInUrlCallback(false),
	fXScale(1),
	fYScale(1)
{
}

PlatformWebPopup::~PlatformWebPopup()
{
	delete fListener;
}

void PlatformWebPopup::SetListener(LuaResource* listener)
{
	if (listener == fListener)
	{
		return;
	}
	delete fListener;
	fListener = listener;
}

void PlatformWebPopup::Preload(const Display& display)
{
	fXScale = 1.0f / display.ContentScaleX();
	fYScale = 1.0f / display.ContentScaleY();
}

void PlatformWebPopup::GetScreenBounds(const Display& display, Rect& out) const
{
	out = GetStageBounds();
	out.Translate(display.ScreenOriginX(), display.ScreenOriginY());
	out.Scale(fXScale, fYScale);
}

bool PlatformWebPopup::ShouldLoadUrl(const char* url)
{
	if (!fListener)
	{
		return true;
	}
	fInUrlCallback = true;
	bool answer = true;
	AskListener(*fListener, UrlRequestEvent(url, -1), answer);
	fInUrlCallback = false;
	return answer;
}

bool PlatformWebPopup::DidFailLoadUrl(const char* url, const char* message, int code)
{
	if (!fListener)
	{
		return false;
	}
	bool answer = false;
	AskListener(*fListener, UrlRequestEvent(url, message, code), answer);
	return answer;
}

} // namespace Vyr

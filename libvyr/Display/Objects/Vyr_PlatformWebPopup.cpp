/*
 * Puts a web popup's navigation questions to the Lua listener it owns, and converts its stage
 * rectangle to screen pixels. Preload has to run before GetScreenBounds, because the scales stay
 * at 1 until it does.
 */
#include "Display/Objects/Vyr_PlatformWebPopup.h"

#include "Display/Scene/Vyr_Display.h"

#include "Lua/Vyr_LuaReference.h"
#include "Events/Vyr_ServiceEvent.h"

namespace Vyr
{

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
	// The popup owns its listener, so setting the same one again must return before the delete, or
	// the stored pointer would be left dangling.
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
	fListener->AskForBoolean(UrlRequestEvent(url, -1), answer);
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
	fListener->AskForBoolean(UrlRequestEvent(url, message, code), answer);
	return answer;
}

} // namespace Vyr

// Vyr::PlatformWebPopup: the platform's web popup as the engine sees it: its Lua listener,
// its rectangle on the stage and in screen pixels, and the "urlRequest" questions it asks.
#pragma once

#include "Core/Vyr_Rect.h"

struct lua_State;

namespace Vyr
{

class Display;
class LuaResource;
class MPlatform;

class PlatformWebPopup
{
public:
	PlatformWebPopup();

	PlatformWebPopup(const PlatformWebPopup&) = delete;
	PlatformWebPopup& operator=(const PlatformWebPopup&) = delete;

	// Push the property's value, or set it from the value at index; false for a key the popup does not know.
	virtual bool ValueForKey(lua_State* L, const char* key) const = 0;
	virtual bool SetValueForKey(lua_State* L, const char* key, int valueIndex) = 0;

	virtual ~PlatformWebPopup();

	virtual void SetStageBounds(const Rect& bounds) { fStageBounds = bounds; }
	virtual const Rect& GetStageBounds() const { return fStageBounds; }

	// Opens the url (a new one while open loads in the same view).
	virtual void Show(MPlatform& platform, const char* url) = 0;
	// Whether it was open.
	virtual bool Close() = 0;

	// Takes the scale of the display's content in screen pixels.
	virtual void Preload(const Display& display);

	// Takes the resource (null clears the listener).
	void SetListener(LuaResource* listener);
	// True while the listener is deciding about a url.
	bool IsInUrlCallback() const { return fInUrlCallback; }

	// The stage bounds in screen pixels.
	void GetScreenBounds(const Display& display, Rect& out) const;
	// The listener's answer to a navigation; true without a listener or when its call fails.
	bool ShouldLoadUrl(const char* url);
	// Whether the popup stays open after a failed load; false without a listener or when its call fails.
	bool DidFailLoadUrl(const char* url, const char* message, int code);

private:
	LuaResource* fListener;
	bool fInUrlCallback;
	float fXScale;
	float fYScale;
	Rect fStageBounds;
};

} // namespace Vyr

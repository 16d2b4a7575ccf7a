/*
 * Gives scripts the sizes of a capture texture and a method that puts a capture rectangle into the
 * display tree. Key lookups and the method both find the texture through CaptureOf, so a proxy
 * whose object is gone or of another type yields no values. The adapter holds no state of its own,
 * and one constant instance serves the textures.
 */
#include "Display/Lua/Vyr_TextureResourceCaptureAdapter.h"

#include "Display/Objects/Vyr_CaptureRectObject.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResourceCapture.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

TextureResourceCapture* CaptureOf(const LuaUserdataProxy& proxy)
{
	auto* resource = static_cast<TextureResource*>(proxy.GetObject());
	return resource && resource->GetType() == TextureResource::kTextureResourceCapture
		? static_cast<TextureResourceCapture*>(resource)
		: nullptr;
}

} // namespace

const MLuaUserdataAdapter& TextureResourceCapture::GetAdapter() const
{
	return TextureResourceCaptureAdapter::Constant();
}

const TextureResourceCaptureAdapter& TextureResourceCaptureAdapter::Constant()
{
	static const TextureResourceCaptureAdapter sAdapter;
	return sAdapter;
}

int TextureResourceCaptureAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	TextureResourceCapture* capture = CaptureOf(proxy);
	if (!capture || !key)
	{
		return 0;
	}
	if (std::strcmp(key, "width") == 0 || std::strcmp(key, "height") == 0)
	{
		// The strcmp calls above leave two possible names, so one letter tells them apart.
		lua_pushnumber(L, key[0] == 'w' ? capture->GetContentWidth() : capture->GetContentHeight());
		return 1;
	}
	if (std::strcmp(key, "pixelWidth") == 0 || std::strcmp(key, "pixelHeight") == 0)
	{
		// Index 5 is the first letter after "pixel": 'W' in "pixelWidth", 'H' in "pixelHeight".
		lua_pushinteger(L, key[5] == 'W' ? capture->GetPixelWidth() : capture->GetPixelHeight());
		return 1;
	}
	if (std::strcmp(key, "newCaptureEvent") == 0)
	{
		return PushMethod(proxy, L, &NewCaptureEvent);
	}
	return TextureResourceAdapter::ValueForKey(proxy, L, key);
}

int TextureResourceCaptureAdapter::NewCaptureEvent(lua_State* L)
{
	TextureResourceCapture* capture = CaptureOf(MethodSelf(L, "newCaptureEvent"));
	if (!capture || !capture->GetFactory())
	{
		return 0;
	}
	Display& display = capture->GetFactory()->GetDisplay();
	int next = 2;
	DisplayObject* object = lua_istable(L, 2) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 2) : nullptr;
	GroupObject* parent = object ? object->AsGroupObject() : nullptr;
	// Index 1 is the texture itself. With a group at index 2 the coordinates are at 3 and 4,
	// otherwise at 2 and 3.
	next = parent ? 3 : 2;
	// A missing or non-numeric coordinate raises a Lua error here, before the rectangle is
	// allocated.
	float x = float(luaL_checknumber(L, next));
	float y = float(luaL_checknumber(L, next + 1));
	if (display.GetDefaults().IsV1Compatibility())
	{
		// Half of the rectangle's 10 x 10 size: a script's (20, 30) puts the centre at (25, 35).
		x += 5.f;
		y += 5.f;
	}
	CaptureRectObject* rect = CaptureRectObject::New(display.GetAllocator(), capture->GetSelf());
	rect->Translate(x, y);
	return LuaLibDisplay::AssignParentAndPush(L, display, rect, parent);
}

} // namespace Vyr

/*
 * Lets scripts read and resize a canvas texture, draw into it and ask for it to be redrawn. Each
 * entry point first turns the proxy into a canvas through CanvasOf, and a null result ends it
 * quietly. Keys not handled here go on to the base texture adapter. The methods are closures bound
 * to their texture, so MethodSelf raises a Lua error for a wrong receiver before the canvas is
 * looked up.
 */
#include "Display/Lua/Vyr_TextureResourceCanvasAdapter.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_GroupObjectLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResourceCanvas.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// The type is checked before the downcast. Null covers both a released texture and one of another
// kind, so callers need a single test.
TextureResourceCanvas* CanvasOf(const LuaUserdataProxy& proxy)
{
	auto* resource = static_cast<TextureResource*>(proxy.GetObject());
	return resource && resource->GetType() == TextureResource::kTextureResourceCanvas
		? static_cast<TextureResourceCanvas*>(resource)
		: nullptr;
}

bool Is(const char* key, const char* name)
{
	return std::strcmp(key, name) == 0;
}

} // namespace

const MLuaUserdataAdapter& TextureResourceCanvas::GetAdapter() const
{
	return TextureResourceCanvasAdapter::Constant();
}

const TextureResourceCanvasAdapter& TextureResourceCanvasAdapter::Constant()
{
	static const TextureResourceCanvasAdapter sAdapter;
	return sAdapter;
}

int TextureResourceCanvasAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	TextureResourceCanvas* canvas = CanvasOf(proxy);
	if (!canvas || !key)
	{
		return 0;
	}
	if (Is(key, "width") || Is(key, "height"))
	{
		lua_pushnumber(L, Is(key, "width") ? canvas->GetContentWidth() : canvas->GetContentHeight());
		return 1;
	}
	if (Is(key, "pixelWidth") || Is(key, "pixelHeight"))
	{
		// Pixel sizes are pushed as integers, while the content sizes above are pushed as general
		// numbers.
		lua_pushinteger(L, Is(key, "pixelWidth") ? canvas->GetPixelWidth() : canvas->GetPixelHeight());
		return 1;
	}
	if (Is(key, "setBackground"))
	{
		return PushMethod(proxy, L, &SetBackground);
	}
	if (Is(key, "draw"))
	{
		return PushMethod(proxy, L, &Draw);
	}
	if (Is(key, "invalidate"))
	{
		return PushMethod(proxy, L, &Invalidate);
	}
	if (Is(key, "cache"))
	{
		LuaDisplayObjectProxyVTable::PushObject(L, canvas->GetCache());
		return 1;
	}
	if (Is(key, "anchorX") || Is(key, "anchorY"))
	{
		lua_pushnumber(L, Is(key, "anchorX") ? canvas->GetAnchorX() : canvas->GetAnchorY());
		return 1;
	}
	return TextureResourceAdapter::ValueForKey(proxy, L, key);
}

bool TextureResourceCanvasAdapter::SetValueForKey(
	LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	TextureResourceCanvas* canvas = CanvasOf(proxy);
	if (!canvas || !key)
	{
		return false;
	}
	const bool isWidth = Is(key, "width");
	if (isWidth || Is(key, "height") || Is(key, "anchorX") || Is(key, "anchorY"))
	{
		// The type test is strict: a numeric string such as "64" is refused, although lua_tonumber
		// would convert it.
		if (lua_type(L, valueIndex) != LUA_TNUMBER)
		{
			return false;
		}
		const float value = float(lua_tonumber(L, valueIndex));
		if (isWidth)
		{
			canvas->SetContentWidth(value);
		}
		else if (Is(key, "height"))
		{
			canvas->SetContentHeight(value);
		}
		else if (Is(key, "anchorX"))
		{
			canvas->SetAnchorX(value);
		}
		else
		{
			canvas->SetAnchorY(value);
		}
		return true;
	}
	// The base adapter refuses every write, so keys such as "pixelWidth" stay read-only.
	return TextureResourceAdapter::SetValueForKey(proxy, L, key, valueIndex);
}

int TextureResourceCanvasAdapter::SetBackground(lua_State* L)
{
	TextureResourceCanvas* canvas = CanvasOf(MethodSelf(L, "setBackground"));
	if (!canvas)
	{
		return 0;
	}
	// With no argument the clear colour becomes 0, that is, every component zero, alpha included.
	uint32_t color = 0;
	if (lua_gettop(L) >= 2)
	{
		// The display's compatibility default decides how the colour arguments are read. Without a
		// factory there is no display to ask, and they are not taken as bytes.
		const bool isBytes =
			canvas->GetFactory() && canvas->GetFactory()->GetDisplay().GetDefaults().IsV1Compatibility();
		color = LuaLibDisplay::ToColorArg(L, 2, isBytes);
	}
	canvas->SetClearColor(color);
	return 0;
}

int TextureResourceCanvasAdapter::Draw(lua_State* L)
{
	TextureResourceCanvas* canvas = CanvasOf(MethodSelf(L, "draw"));
	if (canvas)
	{
		// Drawing means inserting into the canvas's queue group. Index 2 is the first script
		// argument, since index 1 holds the texture.
		LuaGroupObjectProxyVTable::InsertInto(L, canvas->GetQueue(), 2);
	}
	return 0;
}

int TextureResourceCanvasAdapter::Invalidate(lua_State* L)
{
	TextureResourceCanvas* canvas = CanvasOf(MethodSelf(L, "invalidate"));
	if (!canvas)
	{
		return 0;
	}
	bool sourceCache = false;
	bool clear = false;
	if (lua_istable(L, 2))
	{
		lua_getfield(L, 2, "source");
		// The type is tested first because lua_tostring returns null for nil, which strcmp cannot
		// take.
		sourceCache = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "cache") == 0;
		lua_getfield(L, 2, "accumulate");
		// A boolean "accumulate" decides, inverted; otherwise clearing follows the source. So
		// {source="cache"} clears, {source="cache", accumulate=true} does not, and
		// {accumulate=false} clears without using the cache.
		clear = lua_isboolean(L, -1) ? !lua_toboolean(L, -1) : sourceCache;
		lua_pop(L, 2);
	}
	else if (lua_type(L, 2) == LUA_TSTRING)
	{
		// The short form "cache" sets both flags, and any other string leaves both false, the same
		// as no argument.
		sourceCache = clear = std::strcmp(lua_tostring(L, 2), "cache") == 0;
	}
	canvas->Invalidate(sourceCache, clear);
	return 0;
}

} // namespace Vyr

/*
 * Links a native view to the display it sits over and to the Lua state its events go to.
 * Preinitialize stores the display and the inverse of its device content scale, and the origin and
 * bounds getters use them to turn stage coordinates into screen ones. Before that call they work
 * with a zero origin and a scale of 1. DispatchEvent reaches listeners only through the handle
 * given to SetLuaStateHandle.
 */
#include "Display/Objects/Vyr_PlatformDisplayObject.h"

#include "Core/Vyr_Log.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"

namespace Vyr
{

PlatformDisplayObject::PlatformDisplayObject(Vyr_Allocator* allocator) :
	DisplayObject(allocator),
	fDisplay(nullptr),
	fScaleX(1.0f),
	fScaleY(1.0f)
{
}

PlatformDisplayObject::~PlatformDisplayObject() = default;

void PlatformDisplayObject::Preinitialize(const Display& display)
{
	float sx = 1.0f;
	float sy = 1.0f;
	display.CalculateDeviceContentScale(sx, sy);
	// The inverse is kept so that later conversions multiply: a content scale of 0.5 is stored as
	// 2. A zero scale is stored as 1, which avoids dividing by it.
	fScaleX = sx != 0.0f ? 1.0f / sx : 1.0f;
	fScaleY = sy != 0.0f ? 1.0f / sy : 1.0f;
	fDisplay = &display;
}

int PlatformDisplayObject::GetNativeProperty(lua_State* L, const char* key)
{
	Vyr_Log("WARNING: [object.getNativeProperty()] The native object does not support the key (%s) on this "
			"platform.\n",
		key);
	return 0;
}

bool PlatformDisplayObject::SetNativeProperty(lua_State* L, const char* key, int valueIndex)
{
	Vyr_Log("WARNING: [object.setNativeProperty()] The native object does not support the key (%s) on this "
			"platform.\n",
		key);
	return false;
}

void PlatformDisplayObject::SetLuaStateHandle(const LuaStateHandle& handle)
{
	fLuaState = std::make_unique<LuaStateHandle>(handle);
}

lua_State* PlatformDisplayObject::GetLuaState() const
{
	return fLuaState ? fLuaState->Get() : nullptr;
}

int PlatformDisplayObject::DispatchEvent(const MEvent& event) const
{
	lua_State* L = GetLuaState();
	return L ? DisplayObject::DispatchEvent(L, event, 0) : 0;
}

void PlatformDisplayObject::GetScreenOrigin(float& x, float& y) const
{
	x = fDisplay ? fDisplay->ScreenOriginX() : 0.0f;
	y = fDisplay ? fDisplay->ScreenOriginY() : 0.0f;
}

void PlatformDisplayObject::GetScreenBounds(Rect& out) const
{
	out = const_cast<PlatformDisplayObject*>(this)->StageBounds();
	if (fDisplay)
	{
		CalculateScreenBounds(*fDisplay, out, fScaleX, fScaleY);
	}
	else
	{
		out.Scale(fScaleX, fScaleY);
	}
}

void PlatformDisplayObject::CalculateScreenBounds(const Display& display, Rect& rect, float sx, float sy)
{
	// The origin is added before scaling, so it is scaled too: x 5 with origin 10 and scale 2 ends
	// at 30.
	rect.Translate(display.ScreenOriginX(), display.ScreenOriginY());
	rect.Scale(sx, sy);
}

PlatformDisplayObject* PlatformDisplayObject::FromDisplayObject(DisplayObject* object)
{
	// The static cast below checks nothing, so the proxy table has to identify the object as
	// native first.
	if (!object || !LuaNativeObjectProxyVTable::IsNative(object->GetProxyVTable()))
	{
		return nullptr;
	}
	return static_cast<PlatformDisplayObject*>(object);
}

} // namespace Vyr

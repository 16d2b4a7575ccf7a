/*
 * Lets scripts read and write the corner offsets, width and height of a rectangle path. Both
 * accessors find the rectangle tesselator again from the proxy on each call and turn the key into
 * its position in kKeys, which picks the corner, width or height to use. Unknown reads go on to
 * ShapeAdapter, unknown writes return false, and an accepted write ends by invalidating the path.
 */
#include "Display/Lua/Vyr_ShapeAdapter.h"

#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"

#include "Core/Vyr_PerfectHash.h"

#include "lua.h"

namespace Vyr
{

namespace
{

// Order matters: positions 0 to 7 go straight to the corner offset calls, so "y2" is corner offset
// 3, while 8 and 9 must match kWidth and kHeight.
const char* const kKeys[] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4", "width", "height"};

constexpr int kWidth = 8;
constexpr int kHeight = 9;

TesselatorRect* RectOf(ShapePath* path)
{
	TesselatorShape* tesselator = path ? path->GetTesselator() : nullptr;
	return tesselator && Tesselator::kRect == tesselator->GetType() ? static_cast<TesselatorRect*>(tesselator) : nullptr;
}

} // namespace

const ShapeAdapterRect& ShapeAdapterRect::Constant()
{
	static const ShapeAdapterRect sAdapter;
	return sAdapter;
}

const PerfectHash* ShapeAdapterRect::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kKeys, 10, 0, 1);
	return &sHash;
}

int ShapeAdapterRect::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	TesselatorRect* rect = RectOf(PathOf(proxy));
	const int index = rect ? PropertyNames()->Lookup(key) : -1;
	if (index < 0)
	{
		// With no rectangle behind the proxy nothing is pushed, not even the base adapter's keys.
		return rect ? ShapeAdapter::ValueForKey(proxy, L, key) : 0;
	}
	const float value = kWidth == index ? rect->GetWidth() : (kHeight == index ? rect->GetHeight() : rect->GetCornerOffset(index));
	lua_pushnumber(L, value);
	return 1;
}

bool ShapeAdapterRect::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	ShapePath* path = PathOf(proxy);
	TesselatorRect* rect = RectOf(path);
	const int index = rect ? PropertyNames()->Lookup(key) : -1;
	if (index < 0)
	{
		return false;
	}
	const float value = (float)lua_tonumber(L, valueIndex);
	if (index < kWidth)
	{
		rect->SetCornerOffset(index, value);
		Invalidate(*path, 0xC4, 0x91);
		return true;
	}
	kWidth == index ? rect->SetWidth(value) : rect->SetHeight(value);
	Invalidate(*path, 0x44, 0x89);
	return true;
}

} // namespace Vyr

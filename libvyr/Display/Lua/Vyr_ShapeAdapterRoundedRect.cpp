/*
 * Lets scripts read and write the width, height and radius of a rounded rectangle path. Each
 * access fetches the tesselator from the proxy and checks its type tag before the cast, then uses
 * the key's position in kKeys to choose the value. Reads of other keys go on to ShapeAdapter, and
 * a completed write invalidates the path.
 */
#include "Display/Lua/Vyr_ShapeAdapter.h"

#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorRoundedRect.h"

#include "Core/Vyr_PerfectHash.h"

#include "lua.h"

#include <algorithm>

namespace Vyr
{

namespace
{

const char* const kKeys[] = {"width", "height", "radius"};

TesselatorRoundedRect* RoundedOf(ShapePath* path)
{
	TesselatorShape* tesselator = path ? path->GetTesselator() : nullptr;
	return tesselator && Tesselator::kRoundedRect == tesselator->GetType() ? static_cast<TesselatorRoundedRect*>(tesselator) : nullptr;
}

} // namespace

const ShapeAdapterRoundedRect& ShapeAdapterRoundedRect::Constant()
{
	static const ShapeAdapterRoundedRect sAdapter;
	return sAdapter;
}

const PerfectHash* ShapeAdapterRoundedRect::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kKeys, 3, 0, 1);
	return &sHash;
}

int ShapeAdapterRoundedRect::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	TesselatorRoundedRect* rounded = RoundedOf(PathOf(proxy));
	const int index = rounded ? PropertyNames()->Lookup(key) : -1;
	if (index < 0)
	{
		return rounded ? ShapeAdapter::ValueForKey(proxy, L, key) : 0;
	}
	// Listed in the order of kKeys, because the lookup result indexes this array directly.
	const float values[] = {rounded->GetWidth(), rounded->GetHeight(), rounded->GetRadius()};
	lua_pushnumber(L, values[index]);
	return 1;
}

bool ShapeAdapterRoundedRect::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	ShapePath* path = PathOf(proxy);
	TesselatorRoundedRect* rounded = RoundedOf(path);
	const int index = rounded ? PropertyNames()->Lookup(key) : -1;
	if (index < 0)
	{
		return false;
	}
	const float value = (float)lua_tonumber(L, valueIndex);
	switch (index)
	{
	case 0:
		rounded->SetWidth(value);
		break;
	case 1:
		rounded->SetHeight(value);
		break;
	// Index 2, the radius: writing 30 on a 100 by 40 rectangle passes 20 to SetRadius. The limit
	// comes from the width and height at the time of the write.
	default:
		// A radius never exceeds half the shorter side.
		rounded->SetRadius(std::min(value, 0.5f * std::min(rounded->GetWidth(), rounded->GetHeight())));
		break;
	}
	Invalidate(*path, 0x44, 0x81);
	return true;
}

} // namespace Vyr

/*
 * Gives scripts read and write access to a circle path's radius. Both accessors first get the
 * circle tesselator from the proxy's path and give up when there is none, then look the key up in
 * a one-entry hash where index 0 means the radius. Reads of other keys go on to the shared
 * adapter, while writes to them are refused.
 */
#include "Display/Lua/Vyr_ShapeAdapter.h"

#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorCircle.h"

#include "Core/Vyr_PerfectHash.h"

#include "lua.h"

namespace Vyr
{

namespace
{

const char* const kKeys[] = {"radius"};

TesselatorCircle* CircleOf(ShapePath* path)
{
	TesselatorShape* tesselator = path ? path->GetTesselator() : nullptr;
	// The type is checked before the cast, since a path can carry another kind of tesselator or
	// none.
	return tesselator && Tesselator::kCircle == tesselator->GetType() ? static_cast<TesselatorCircle*>(tesselator) : nullptr;
}

} // namespace

const ShapeAdapterCircle& ShapeAdapterCircle::Constant()
{
	static const ShapeAdapterCircle sAdapter;
	return sAdapter;
}

const PerfectHash* ShapeAdapterCircle::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kKeys, 1, 0, 1);
	return &sHash;
}

int ShapeAdapterCircle::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	TesselatorCircle* circle = CircleOf(PathOf(proxy));
	if (!circle || PropertyNames()->Lookup(key) != 0)
	{
		return circle ? ShapeAdapter::ValueForKey(proxy, L, key) : 0;
	}
	lua_pushnumber(L, circle->GetRadius());
	return 1;
}

bool ShapeAdapterCircle::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	ShapePath* path = PathOf(proxy);
	TesselatorCircle* circle = CircleOf(path);
	if (!circle || PropertyNames()->Lookup(key) != 0)
	{
		return false;
	}
	circle->SetRadius((float)lua_tonumber(L, valueIndex));
	Invalidate(*path, 0x44, 0x81);
	return true;
}

} // namespace Vyr

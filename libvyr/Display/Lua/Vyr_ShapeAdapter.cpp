// The keys every shape path answers, the path's proxy, and the polygon's adapter.
#include "Display/Lua/Vyr_ShapeAdapter.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

const char* ShapeAdapter::StringForKind(int kind)
{
	// Indexed by Kind, so the order here must follow the enum, and kMesh must remain its last
	// value for the range check to hold.
	static const char* const kNames[] = {"circle", "polygon", "rect", "roundedRect", "mesh"};
	return kind >= 0 && kind <= kMesh ? kNames[kind] : nullptr;
}

ShapePath* ShapeAdapter::PathOf(const LuaUserdataProxy& proxy)
{
	return static_cast<ShapePath*>(proxy.GetObject());
}

void ShapeAdapter::Invalidate(ShapePath& path, unsigned pathBits, unsigned objectBits)
{
	path.Invalidate((uint16_t)pathBits);
	// A path may have no observer; then only the path's own bits are set.
	if (DisplayObject* owner = path.GetObserver())
	{
		owner->Invalidate((uint16_t)objectBits);
	}
}

// Returns the number of values left on the Lua stack, so 0 tells the caller that the key is not
// answered here. Derived adapters try their own keys first and end up here for the shared ones.
int ShapeAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	ShapePath* path = PathOf(proxy);
	if (!path || !key)
	{
		return 0;
	}
	if (std::strcmp(key, "type") == 0)
	{
		const char* name = StringForKind(fKind);
		if (!name)
		{
			return 0;
		}
		lua_pushstring(L, name);
		return 1;
	}
	const bool wantsBounds = std::strcmp(key, "textureBounds") == 0;
	if (!wantsBounds && std::strcmp(key, "textureVertices") != 0)
	{
		return 0;
	}
	VertexArray coordinates(path->GetFillGeometry()->GetAllocator());
	path->CopyFillTextureCoordinates(coordinates);
	if (wantsBounds)
	{
		Rect bounds;
		for (const Vertex2& uv : coordinates)
		{
			bounds.Union(uv.x, uv.y);
		}
		// With no coordinates the bounds stay empty, and the script gets {0, 0, 0, 0} rather than
		// the empty rectangle's limits.
		const float values[4] = {bounds.IsEmpty() ? 0 : bounds.xMin, bounds.IsEmpty() ? 0 : bounds.yMin,
			bounds.IsEmpty() ? 0 : bounds.xMax, bounds.IsEmpty() ? 0 : bounds.yMax};
		lua_createtable(L, 4, 0);
		for (int i = 0; i < 4; i++)
		{
			lua_pushnumber(L, values[i]);
			lua_rawseti(L, -2, i + 1);
		}
		return 1;
	}
	// A flat array of alternating x and y: four vertices give eight numbers.
	lua_createtable(L, coordinates.Length() * 2, 0);
	int n = 0;
	for (const Vertex2& uv : coordinates)
	{
		lua_pushnumber(L, uv.x);
		lua_rawseti(L, -2, ++n);
		lua_pushnumber(L, uv.y);
		lua_rawseti(L, -2, ++n);
	}
	return 1;
}

bool ShapeAdapter::SetValueForKey(LuaUserdataProxy&, lua_State*, const char*, int) const
{
	return false;
}

// The path holds a plain pointer to its proxy. Clearing it here makes a later PushProxy create a
// new proxy instead of pushing the finalized one.
void ShapeAdapter::WillFinalize(LuaUserdataProxy& proxy) const
{
	if (ShapePath* path = PathOf(proxy))
	{
		path->SetProxy(nullptr);
	}
}

const ShapeAdapterPolygon& ShapeAdapterPolygon::Constant()
{
	static const ShapeAdapterPolygon sAdapter;
	return sAdapter;
}

// Creates the proxy on first use and stores it in the path, so later pushes reuse the same proxy
// until WillFinalize clears it.
void ShapePath::PushProxy(lua_State* L)
{
	LuaUserdataProxy* proxy = GetProxy();
	if (!proxy)
	{
		proxy = LuaUserdataProxy::New(L, this);
		proxy->SetAdapter(GetAdapter());
		SetProxy(proxy);
	}
	proxy->Push(L);
}

} // namespace Vyr

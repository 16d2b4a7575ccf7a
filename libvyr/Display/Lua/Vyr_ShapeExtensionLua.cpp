// The extended-data userdata are proxies of the display object with one of two adapters (fill
// or stroke); their methods find the geometry again on every call, so a proxy whose object
// went answers nothing. Each path caches its two proxies and lets them go when it dies.
#include "Display/Lua/Vyr_ShapeExtensionLua.h"

#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Lua/Vyr_PathExtensionLua.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Geometry/Vyr_ShapePath.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Geometry.h"
#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Used for the PropertyNames hash alone. The accessors below compare the names themselves, so a
// new key has to be added in both places.
const char* const kKeys[] = {"getAttributeDetails", "setAttributeValue", "instances"};

bool IsLine(const DisplayObject& object)
{
	return LuaProxyVTable::Extends(object.GetProxyVTable(), LuaLineObjectProxyVTable::Constant());
}

DisplayPath& PathOf(DisplayObject& object)
{
	// Whatever is not a line is cast to ShapeObject without a check. Callers must already have a
	// geometry from GetShapeGeometry, or hold a proxy that PushExtendedData made after that test.
	if (IsLine(object))
	{
		return static_cast<LineObject&>(object).GetPath();
	}
	return static_cast<ShapeObject&>(object).GetPath();
}

unsigned VertexCountOf(DisplayObject& object, bool isFill)
{
	// isFill is ignored for a line, as in GetShapeGeometry, so the count and the geometry both
	// describe the stroke.
	if (IsLine(object))
	{
		return static_cast<LineObject&>(object).GetPath().GetStrokeVertexCount();
	}
	const ShapePath& path = static_cast<ShapeObject&>(object).GetPath();
	return isFill ? path.GetFillVertexCount() : path.GetStrokeVertexCount();
}

// The two shared instances differ only in fIsFill, and Target tells fill from stroke by their
// addresses. A proxy must therefore be given Fill() or Stroke(); with another instance its methods
// would find no geometry.
class ExtendedDataAdapter : public MLuaUserdataAdapter
{
public:
	explicit ExtendedDataAdapter(bool isFill) :
		fIsFill(isFill)
	{
	}

	static const ExtendedDataAdapter& Fill()
	{
		static const ExtendedDataAdapter sAdapter(true);
		return sAdapter;
	}
	static const ExtendedDataAdapter& Stroke()
	{
		static const ExtendedDataAdapter sAdapter(false);
		return sAdapter;
	}

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override
	{
		auto* object = static_cast<DisplayObject*>(proxy.GetObject());
		Geometry* geometry = object ? ShapeExtensionLua::GetShapeGeometry(*object, fIsFill) : nullptr;
		if (!geometry || !key)
		{
			return 0;
		}
		if (std::strcmp(key, "getAttributeDetails") == 0)
		{
			Lua::PushCachedFunction(L, GetAttributeDetails);
			return 1;
		}
		if (std::strcmp(key, "setAttributeValue") == 0)
		{
			Lua::PushCachedFunction(L, SetAttributeValue);
			return 1;
		}
		if (std::strcmp(key, "instances") == 0)
		{
			return PathExtensionLua::PushInstances(L, *geometry);
		}
		return 0;
	}

	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override
	{
		auto* object = static_cast<DisplayObject*>(proxy.GetObject());
		Geometry* geometry = object ? ShapeExtensionLua::GetShapeGeometry(*object, fIsFill) : nullptr;
		// "instances" is the one writable key; a write to either method name returns false.
		if (!geometry || !key || std::strcmp(key, "instances") != 0)
		{
			return false;
		}
		PathExtensionLua::SetInstances(L, *geometry, object, valueIndex);
		return true;
	}

	void WillFinalize(LuaUserdataProxy& proxy) const override
	{
		// The path keeps a plain pointer to this proxy. Clearing the slot makes the next
		// PushExtendedData create a new proxy instead of pushing one that has been finalized. When
		// the object is already gone there is no path left to clear.
		if (auto* object = static_cast<DisplayObject*>(proxy.GetObject()))
		{
			PathOf(*object).SetExtensionProxy(fIsFill, nullptr);
		}
	}

	const PerfectHash* PropertyNames() const override
	{
		static const PerfectHash sHash(nullptr, kKeys, 3, 0, 1);
		return &sHash;
	}

private:
	// The geometry and object of the proxy at argument 1 (a method called with a colon).
	static Geometry* Target(lua_State* L, DisplayObject*& object)
	{
		LuaUserdataProxy* proxy = LuaUserdataProxy::ToProxy(L, 1);
		const MLuaUserdataAdapter* adapter = proxy ? proxy->GetAdapter() : nullptr;
		object = proxy ? static_cast<DisplayObject*>(proxy->GetObject()) : nullptr;
		// Scripts can pass any value as self, so the adapter must be one of the two from this
		// class before the object is used as a line or shape.
		if (!object || (adapter != &Fill() && adapter != &Stroke()))
		{
			return nullptr;
		}
		return ShapeExtensionLua::GetShapeGeometry(*object, adapter == &Fill());
	}

	static int GetAttributeDetails(lua_State* L)
	{
		DisplayObject* object = nullptr;
		Geometry* geometry = Target(L, object);
		// Argument 1 is the proxy itself, so the attribute arguments start at 2.
		return geometry ? PathExtensionLua::GetAttributeDetails(L, *geometry, 2) : 0;
	}

	static int SetAttributeValue(lua_State* L)
	{
		DisplayObject* object = nullptr;
		Geometry* geometry = Target(L, object);
		return geometry ? PathExtensionLua::SetAttributeValue(L, *geometry, object, 2) : 0;
	}

	bool fIsFill;
};

} // namespace

Geometry* ShapeExtensionLua::GetShapeGeometry(DisplayObject& object, bool isFill)
{
	// Lines are tested first and always give their stroke, whatever isFill says. An object that is
	// neither line nor shape gives null, which the callers here use as their type check.
	if (IsLine(object))
	{
		return static_cast<LineObject&>(object).GetPath().GetStrokeGeometry();
	}
	if (!LuaProxyVTable::Extends(object.GetProxyVTable(), LuaShapeObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	ShapePath& path = static_cast<ShapeObject&>(object).GetPath();
	// The fill pointer is passed on as it is and may be null, while the stroke comes back by
	// reference and so is always there for a shape.
	return isFill ? path.GetFillGeometry() : &path.EnsureStrokeGeometry();
}

void ShapeExtensionLua::Attach(lua_State* L, DisplayObject& object, bool isFill, int valueIndex)
{
	Geometry* geometry = GetShapeGeometry(object, isFill);
	Display* display = LuaShapeObjectProxyVTable::DisplayOf(object);
	// An object that is on no stage has no display and so no factory. It ends in the same warning
	// as an unknown name.
	ShaderFactory* factory = display ? display->GetShaderFactory() : nullptr;
	// lua_tostring turns a number into a string in place, so it works on a copy and leaves the
	// caller's value alone. The name points into that copy, which is why the pop waits until after
	// the warnings.
	lua_pushvalue(L, valueIndex);
	const char* name = lua_tostring(L, -1);
	// The geometry shares the list with the registry: it stays valid if the name is unregistered.
	SharedPtr<FormatExtensionList> list = factory && name ? factory->FindVertexExtension(name) : SharedPtr<FormatExtensionList>();
	if (!geometry || !list.IsValid())
	{
		OrvaneLuaWarning(L, "Unable to find attribute `%s`", name ? name : "(nil)");
	}
	else if (geometry->GetExtensionList())
	{
		if (IsLine(object))
		{
			OrvaneLuaWarning(L, "Line object already has a stroke extension.\n");
		}
		else
		{
			OrvaneLuaWarning(L, "Shape object already has a %s extension.\n", isFill ? "fill" : "stroke");
		}
	}
	else
	{
		// The block gets its list first, then its data is updated for the current vertex count,
		// and last the object's geometry is invalidated. An existing list is never replaced, since
		// that case warned above.
		Geometry::ExtensionBlock* block = geometry->EnsureExtension();
		block->SetExtensionList(list);
		block->UpdateData(geometry->GetStoredOnGPU(), VertexCountOf(object, isFill));
		object.Invalidate(DisplayObject::kGeometryFlag);
	}
	lua_pop(L, 1);
}

int ShapeExtensionLua::PushExtendedData(lua_State* L, DisplayObject& object, bool isFill)
{
	Geometry* geometry = GetShapeGeometry(object, isFill);
	if (!geometry || !geometry->GetExtensionBlock())
	{
		lua_pushnil(L);
		return 1;
	}
	DisplayPath& path = PathOf(object);
	LuaUserdataProxy* proxy = path.GetExtensionProxy(isFill);
	if (!proxy)
	{
		// Made on the first read and cached in the path's fill or stroke slot, so later reads push
		// the same userdata until WillFinalize empties the slot.
		proxy = LuaUserdataProxy::New(L, &object);
		proxy->SetAdapter(isFill ? &ExtendedDataAdapter::Fill() : &ExtendedDataAdapter::Stroke());
		path.SetExtensionProxy(isFill, proxy);
	}
	proxy->Push(L);
	return 1;
}

void ShapeExtensionLua::Resize(DisplayObject& object, bool isFill)
{
	Geometry* geometry = GetShapeGeometry(object, isFill);
	// Does nothing until Attach has given the geometry a block, so it can be called for objects
	// without an extension.
	if (geometry && geometry->GetExtensionBlock())
	{
		geometry->EnsureExtension()->UpdateData(geometry->GetStoredOnGPU(), VertexCountOf(object, isFill));
	}
}

} // namespace Vyr

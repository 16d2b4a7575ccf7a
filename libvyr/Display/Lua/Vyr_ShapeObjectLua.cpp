// The shape's Lua side: its property table and methods.
#include "Display/Lua/Vyr_ShapeObjectLua.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Lua/Vyr_ShapeExtensionLua.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// The order must match ReadKey, because ValueForKey switches on the position the hash returns. A
// key added here also needs its enumerator and a new kReadKeyCount.
const char* const kReadKeys[] = {"path", "fill", "stroke", "blendMode", "setFillColor", "setStrokeColor", "strokeWidth",
	"innerstrokeWidth", "setFillVertexColor", "fillVertexCount", "setStrokeVertexColor", "strokeVertexCount",
	"fillExtendedData", "strokeExtendedData"};
constexpr int kReadKeyCount = 14;

enum ReadKey
{
	kPath,
	kFill,
	kStroke,
	kBlendMode,
	kSetFillColor,
	kSetStrokeColor,
	kStrokeWidth,
	kInnerStrokeWidth,
	kSetFillVertexColor,
	kFillVertexCount,
	kSetStrokeVertexColor,
	kStrokeVertexCount,
	kFillExtendedData,
	kStrokeExtendedData,
};

const PerfectHash& ReadHash()
{
	static const PerfectHash sHash(nullptr, kReadKeys, kReadKeyCount, 19, 2);
	return sHash;
}

bool IsLegacy(const DisplayObject& object)
{
	return object.IsProperty(DisplayObject::kIsV1Compatibility);
}

// The shape behind argument 1 of a method; null for anything else.
ShapeObject* ToShape(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (!object || !LuaProxyVTable::Extends(object->GetProxyVTable(), LuaShapeObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	return static_cast<ShapeObject*>(object);
}

void PushPaint(lua_State* L, Paint* paint)
{
	if (paint)
	{
		paint->PushProxy(L);
	}
	else
	{
		lua_pushnil(L);
	}
}

// A shape given a stroke width but no stroke gets the default stroke colour.
void ApplyDefaultStroke(ShapeObject& shape)
{
	// An existing stroke is kept, so changing the width never resets its paint. Without a display
	// the new stroke is opaque white with an empty texture pointer.
	if (shape.GetStroke())
	{
		return;
	}
	Display* display = LuaShapeObjectProxyVTable::DisplayOf(shape);
	const uint32_t color = display ? display->GetDefaults().GetStrokeColor() : 0xFFFFFFFF;
	SharedPtr<TextureResource> texture = display ? display->GetTextureFactory().GetDefault() : SharedPtr<TextureResource>();
	shape.SetStroke(Paint::NewColor(texture, color));
}

int SetVertexColor(lua_State* L, bool fill)
{
	ShapeObject* shape = ToShape(L);
	if (!shape)
	{
		return 0;
	}
	// Lua counts vertices from 1, so 1 becomes 0. A non-number raises a Lua error here, before a
	// paint has been created.
	const int index = (int)luaL_checkinteger(L, 2) - 1;
	Display* display = LuaShapeObjectProxyVTable::DisplayOf(*shape);
	// A shape without the paint in question gets a white one first. This happens before the index
	// is tested, so a call with a bad index can still leave the shape with a new paint.
	if (!(fill ? shape->GetFill() : shape->GetStroke()))
	{
		SharedPtr<TextureResource> texture = display ? display->GetTextureFactory().GetDefault() : SharedPtr<TextureResource>();
		fill ? shape->SetFill(Paint::NewColor(texture, 0xFFFFFFFF)) : shape->SetStroke(Paint::NewColor(texture, 0xFFFFFFFF));
	}
	const uint32_t color = LuaLibDisplay::ToColorArg(L, 3, IsLegacy(*shape));
	ShapePath& path = shape->GetPath();
	// An argument of 0 gives index -1, which the sign test stops before the cast could turn it
	// into a huge unsigned value. The shape is invalidated only when the path reports a change.
	const bool changed = index >= 0 && (fill ? path.SetFillVertexColor((unsigned)index, color) : path.SetStrokeVertexColor((unsigned)index, color));
	if (changed)
	{
		shape->Invalidate(DisplayObject::kGeometryFlag | DisplayObject::kColorFlag);
	}
	return 0;
}

// The shape's own write keys start with f, s, b or i; x, y and the other common writes go
// straight on to the DisplayObject table.
bool MayBeShapeWriteKey(const char* key)
{
	// A quick first-letter filter: true only means the key has to be compared in full. A null key
	// counts as '\0' and gives false.
	switch (key ? key[0] : '\0')
	{
	case 'f':
	case 's':
	case 'b':
	case 'i':
		return true;
	default:
		return false;
	}
}

} // namespace

const LuaShapeObjectProxyVTable& LuaShapeObjectProxyVTable::Constant()
{
	static const LuaShapeObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& ShapeObject::GetProxyVTable() const
{
	return LuaShapeObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaShapeObjectProxyVTable::Parent() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

// Callers have to handle null: the paint helpers here then use an empty texture pointer, and
// attaching an extension ends in a warning.
Display* LuaShapeObjectProxyVTable::DisplayOf(const DisplayObject& object)
{
	StageObject* stage = LuaDisplayObjectProxyVTable::GetSceneStage(object);
	return stage ? &stage->GetDisplay() : nullptr;
}

int LuaShapeObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	// The casts are unchecked and go by way of DisplayObject; this table must only be used with
	// owners that are shapes.
	const auto& shape = static_cast<const ShapeObject&>(static_cast<const DisplayObject&>(owner));
	const int index = key ? ReadHash().Lookup(key) : -1;
	switch (index)
	{
	case kPath:
		shape.GetPath().PushProxy(L);
		return 1;
	case kFill:
		PushPaint(L, shape.GetFill());
		return 1;
	case kStroke:
		PushPaint(L, shape.GetStroke());
		return 1;
	case kBlendMode:
		lua_pushstring(L, RenderTypes::StringForBlendType(shape.GetBlend()));
		return 1;
	case kSetFillColor:
		Lua::PushCachedFunction(L, SetFillColor);
		return 1;
	case kSetStrokeColor:
		Lua::PushCachedFunction(L, LuaShapeObjectProxyVTable::SetStrokeColor);
		return 1;
	case kStrokeWidth:
		lua_pushinteger(L, shape.GetStrokeWidth());
		return 1;
	case kInnerStrokeWidth:
		lua_pushinteger(L, shape.GetInnerStrokeWidth());
		return 1;
	case kSetFillVertexColor:
		Lua::PushCachedFunction(L, SetFillVertexColor);
		return 1;
	case kFillVertexCount:
		lua_pushinteger(L, shape.GetPath().GetFillVertexCount());
		return 1;
	case kSetStrokeVertexColor:
		Lua::PushCachedFunction(L, LuaShapeObjectProxyVTable::SetStrokeVertexColor);
		return 1;
	case kStrokeVertexCount:
		lua_pushinteger(L, shape.GetPath().GetStrokeVertexCount());
		return 1;
	case kFillExtendedData:
	case kStrokeExtendedData:
		// Reading may create the proxy and cache it in the path, so the const shape has to be
		// opened for writing.
		return ShapeExtensionLua::PushExtendedData(L, const_cast<ShapeObject&>(shape), kFillExtendedData == index);
	default:
		break;
	}
	// Reached for a null key and for keys that are not the shape's own. The table itself is passed
	// along, and "_properties" then has the shape's read keys added by WrapProperties.
	const int n = LuaDisplayObjectProxyVTable::Value(*this, L, shape, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		// Snapshots, sprites and texts add the braces in their own tables.
		const char* type = shape.GetClassName();
		// The class name is compared exactly, so a shape of another class gets false here and its
		// own table is left to finish the wrapping.
		const bool outermost = std::strcmp(type, "ShapeObject") == 0 || std::strcmp(type, "ImageObject") == 0;
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, shape, kReadKeys, kReadKeyCount, outermost);
	}
	return n;
}

bool LuaShapeObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& shape = static_cast<ShapeObject&>(static_cast<DisplayObject&>(owner));
	// A null key also leaves here, so the strcmp calls below never receive one.
	if (!MayBeShapeWriteKey(key))
	{
		return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
	bool handled = true;
	if (std::strcmp(key, "fill") == 0)
	{
		shape.SetFill(LuaLibDisplay::ToPaint(L, valueIndex, DisplayOf(shape)));
	}
	else if (std::strcmp(key, "stroke") == 0)
	{
		shape.SetStroke(LuaLibDisplay::ToPaint(L, valueIndex, DisplayOf(shape)));
	}
	else if (std::strcmp(key, "blendMode") == 0)
	{
		// The conversion to a string is done on a copy, because lua_tostring would change a number
		// at valueIndex in place.
		lua_pushvalue(L, valueIndex);
		shape.SetBlend(RenderTypes::BlendTypeForString(lua_tostring(L, -1)));
		lua_pop(L, 1);
	}
	else if (std::strcmp(key, "strokeWidth") == 0)
	{
		// The width splits into an inner half and the outer rest, each a byte.
		const lua_Integer width = lua_tointeger(L, valueIndex);
		// The odd unit goes to the outer part: a width of 5 gives inner 2 and outer 3, and 1 gives
		// inner 0 and outer 1. At 255 the parts are 127 and 128.
		const uint8_t inner = (uint8_t)((width >> 1) & 0x7F);
		shape.SetInnerStrokeWidth(inner);
		shape.SetOuterStrokeWidth((uint8_t)((width - inner) & 0xFF));
		ApplyDefaultStroke(shape);
	}
	else if (std::strcmp(key, "innerStrokeWidth") == 0)
	{
		shape.SetInnerStrokeWidth((uint8_t)(lua_tointeger(L, valueIndex) & 0xFF));
		ApplyDefaultStroke(shape);
	}
	else if (std::strcmp(key, "fillExtension") == 0 || std::strcmp(key, "strokeExtension") == 0)
	{
		// Only two keys reach this line, and their first letter tells fill from stroke.
		ShapeExtensionLua::Attach(L, shape, key[0] == 'f', valueIndex);
	}
	else
	{
		handled = false;
	}
	// A key can pass the first-letter filter without belonging to the shape. It then goes to the
	// DisplayObject table, whose result is returned, and RecordLastChange below is left for the
	// shape's own writes.
	if (!handled)
	{
		return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
	LuaDisplayObjectProxyVTable::RecordLastChange(L, shape);
	return true;
}

// Any key starting with f, s, b or i returns false here, even one the shape does not own, so
// "strokeWidth" still reaches the byte split and default stroke in SetValueForKey. A key such as
// "x" goes on to SetNumber.
bool LuaShapeObjectProxyVTable::SetNumberForKey(
	lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	// The shape's own keys take the ordinary way.
	return !MayBeShapeWriteKey(write.key) &&
		LuaDisplayObjectProxyVTable::SetNumber(L, static_cast<DisplayObject&>(owner), write);
}

// Unlike the write side, this looks the key up in the real read list, so a key that merely starts
// with f, s, b or i can still be answered by the DisplayObject table.
bool LuaShapeObjectProxyVTable::GetNumberForKey(
	lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const
{
	// The shape's own keys take the ordinary way.
	return ReadHash().Lookup(key, keyTag) < 0 &&
		LuaDisplayObjectProxyVTable::GetNumber(static_cast<const DisplayObject&>(owner), key, keyTag, value);
}

int LuaShapeObjectProxyVTable::SetFillColor(lua_State* L)
{
	ShapeObject* shape = ToShape(L);
	if (!shape)
	{
		return 0;
	}
	Display* display = DisplayOf(*shape);
	// The gradient test comes first, so a gradient replaces whatever fill there is. Otherwise an
	// existing fill is only recoloured and keeps its paint, and a shape without a fill gets a new
	// colour paint.
	if (Paint* gradient = LuaLibDisplay::ToGradientPaint(L, 2, display))
	{
		shape->SetFill(gradient);
	}
	else if (shape->GetFill())
	{
		shape->SetFillColor(LuaLibDisplay::ToColorArg(L, 2, IsLegacy(*shape)));
	}
	else
	{
		shape->SetFill(LuaLibDisplay::ToColorPaint(L, 2, IsLegacy(*shape), display));
	}
	return 0;
}

int LuaShapeObjectProxyVTable::SetStrokeColor(lua_State* L)
{
	ShapeObject* shape = ToShape(L);
	if (!shape)
	{
		return 0;
	}
	// The same choice between recolouring and creating as for the fill, but with no gradient case:
	// argument 2 is always read as a colour.
	if (shape->GetStroke())
	{
		shape->SetStrokeColor(LuaLibDisplay::ToColorArg(L, 2, IsLegacy(*shape)));
	}
	else
	{
		shape->SetStroke(LuaLibDisplay::ToColorPaint(L, 2, IsLegacy(*shape), DisplayOf(*shape)));
	}
	return 0;
}

int LuaShapeObjectProxyVTable::SetFillVertexColor(lua_State* L)
{
	// Lua calls these functions with nothing but the state, so each wrapper fixes the fill or
	// stroke choice for the shared helper.
	return SetVertexColor(L, true);
}

int LuaShapeObjectProxyVTable::SetStrokeVertexColor(lua_State* L)
{
	return SetVertexColor(L, false);
}

} // namespace Vyr

// The line's Lua side: its property table and methods.
#include "Display/Lua/Vyr_ShapeObjectLua.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Lua/Vyr_ShapeExtensionLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Paint/Vyr_Paint.h"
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

// The order must match ReadKey, since the lookup result is switched on as that enum. A new key
// needs an entry in both and a higher kReadKeyCount.
const char* const kReadKeys[] = {"setColor#", "setStrokeColor", "setStroke", "append", "blendMode", "width#",
	"strokeWidth", "stroke", "anchorSegments", "setStrokeVertexColor", "strokeVertexCount", "extendedData"};
constexpr int kReadKeyCount = 12;

enum ReadKey
{
	kSetColor,
	kSetStrokeColor,
	kSetStroke,
	kAppend,
	kBlendMode,
	kWidth,
	kStrokeWidth,
	kStroke,
	kAnchorSegments,
	kSetStrokeVertexColor,
	kStrokeVertexCount,
	kExtendedData,
};

const PerfectHash& ReadHash()
{
	static const PerfectHash sHash(nullptr, kReadKeys, kReadKeyCount, 20, 2);
	return sHash;
}

// The receiver of a line method, or null for anything that is not a line. The check on the
// property table chain is what makes the downcast valid, as a script can call these functions with
// another object as self.
LineObject* ToLine(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (!object || !LuaProxyVTable::Extends(object->GetProxyVTable(), LuaLineObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	return static_cast<LineObject*>(object);
}

bool IsLegacy(const DisplayObject& object)
{
	return object.IsProperty(DisplayObject::kIsV1Compatibility);
}

} // namespace

const LuaLineObjectProxyVTable& LuaLineObjectProxyVTable::Constant()
{
	static const LuaLineObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& LineObject::GetProxyVTable() const
{
	return LuaLineObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaLineObjectProxyVTable::Parent() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

int LuaLineObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& line = static_cast<const LineObject&>(static_cast<const DisplayObject&>(owner));
	// A null key, as an index that is not a string gives, skips the hash and falls through to the
	// DisplayObject table.
	switch (key ? ReadHash().Lookup(key) : -1)
	{
	case kSetColor:
	case kSetStrokeColor:
		Lua::PushCachedFunction(L, SetStrokeColor);
		return 1;
	case kSetStroke:
		Lua::PushCachedFunction(L, SetStroke);
		return 1;
	case kAppend:
		Lua::PushCachedFunction(L, Append);
		return 1;
	case kBlendMode:
		lua_pushstring(L, RenderTypes::StringForBlendType(line.GetBlend()));
		return 1;
	// On a line, "width" means the stroke width, both here and in SetValueForKey, and hides the
	// DisplayObject key of that name.
	case kWidth:
	case kStrokeWidth:
		lua_pushnumber(L, line.GetStrokeWidth());
		return 1;
	case kStroke:
		if (Paint* stroke = line.GetStroke())
		{
			stroke->PushProxy(L);
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	case kAnchorSegments:
		lua_pushboolean(L, line.ShouldOffsetWithAnchor());
		return 1;
	case kSetStrokeVertexColor:
		Lua::PushCachedFunction(L, SetStrokeVertexColor);
		return 1;
	case kStrokeVertexCount:
		lua_pushinteger(L, line.GetPath().GetStrokeVertexCount());
		return 1;
	case kExtendedData:
		// The const_cast is needed because the extension call takes a mutable object, while reads
		// receive a const owner.
		return ShapeExtensionLua::PushExtendedData(L, const_cast<LineObject&>(line), false);
	default:
		break;
	}
	const int n = LuaDisplayObjectProxyVTable::Value(*this, L, line, key);
	// When the base pushed a "_properties" result, the line's own keys are merged into it; doing
	// this for other keys would disturb their value.
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, line, kReadKeys, kReadKeyCount);
	}
	return n;
}

// Writes the line handles itself leave the chain of tests and reach RecordLastChange at the end.
// Ignored writes return early and are not recorded, and unknown keys go to the DisplayObject
// table.
bool LuaLineObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& line = static_cast<LineObject&>(static_cast<DisplayObject&>(owner));
	if (!key)
	{
		return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
	if (std::strcmp(key, "blendMode") == 0)
	{
		// lua_tostring converts a number in place, so it works on a copy and the caller's value
		// keeps its type.
		lua_pushvalue(L, valueIndex);
		line.SetBlend(RenderTypes::BlendTypeForString(lua_tostring(L, -1)));
		lua_pop(L, 1);
	}
	else if (std::strcmp(key, "width") == 0 || std::strcmp(key, "strokeWidth") == 0)
	{
		line.SetStrokeWidth((float)lua_tonumber(L, valueIndex));
	}
	else if (std::strcmp(key, "stroke") == 0)
	{
		line.SetStroke(LuaLibDisplay::ToPaint(L, valueIndex, LuaShapeObjectProxyVTable::DisplayOf(line)));
	}
	else if (std::strcmp(key, "anchorSegments") == 0)
	{
		line.SetAnchorSegments(lua_toboolean(L, valueIndex) != 0);
	}
	else if (std::strcmp(key, "strokeExtension") == 0)
	{
		ShapeExtensionLua::Attach(L, line, false, valueIndex);
	}
	else if (std::strcmp(key, "setColor") == 0 || std::strcmp(key, "setStrokeColor") == 0 ||
		std::strcmp(key, "setStroke") == 0 || std::strcmp(key, "append") == 0 ||
		std::strcmp(key, "strokeVertexCount") == 0 || std::strcmp(key, "setStrokeVertexColor") == 0)
	{
		// Methods and counts cannot be replaced; the write is taken and changes nothing.
		return true;
	}
	else
	{
		return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
	LuaDisplayObjectProxyVTable::RecordLastChange(L, line);
	return true;
}

int LuaLineObjectProxyVTable::SetStrokeColor(lua_State* L)
{
	LineObject* line = ToLine(L);
	if (!line)
	{
		return 0;
	}
	// An existing stroke paint is kept and just recoloured, so a stroke set earlier from another
	// kind of paint is not replaced. Without one, a plain colour paint is created from the same
	// arguments.
	if (line->GetStroke())
	{
		line->SetStrokeColor(LuaLibDisplay::ToColorArg(L, 2, IsLegacy(*line)));
	}
	else
	{
		line->SetStroke(LuaLibDisplay::ToColorPaint(L, 2, IsLegacy(*line), LuaShapeObjectProxyVTable::DisplayOf(*line)));
	}
	return 0;
}

int LuaLineObjectProxyVTable::SetStroke(lua_State* L)
{
	if (LineObject* line = ToLine(L))
	{
		line->SetStroke(LuaLibDisplay::ToPaint(L, 2, LuaShapeObjectProxyVTable::DisplayOf(*line)));
	}
	return 0;
}

int LuaLineObjectProxyVTable::Append(lua_State* L)
{
	LineObject* line = ToLine(L);
	if (!line)
	{
		return 0;
	}
	const int top = lua_gettop(L);
	// A trailing odd coordinate has no partner and is left out.
	for (int i = 2; i + 1 <= top; i += 2)
	{
		line->Append((float)luaL_checknumber(L, i), (float)luaL_checknumber(L, i + 1));
	}
	// Runs once after the loop, when the path already has the added points, instead of once per
	// point.
	ShapeExtensionLua::Resize(*line, false);
	return 0;
}

int LuaLineObjectProxyVTable::SetStrokeVertexColor(lua_State* L)
{
	LineObject* line = ToLine(L);
	if (!line)
	{
		return 0;
	}
	// Scripts count vertices from 1, the path from 0.
	const int index = (int)luaL_checkinteger(L, 2) - 1;
	// A line without a stroke first gets an opaque white colour paint, so that there is a paint
	// for the vertex colours to apply to. With no display the paint is made with an empty texture
	// pointer.
	if (!line->GetStroke())
	{
		Display* display = LuaShapeObjectProxyVTable::DisplayOf(*line);
		SharedPtr<TextureResource> texture = display ? display->GetTextureFactory().GetDefault() : SharedPtr<TextureResource>();
		line->SetStroke(Paint::NewColor(texture, 0xFFFFFFFF));
	}
	const uint32_t color = LuaLibDisplay::ToColorArg(L, 3, IsLegacy(*line));
	// The sign test comes before the cast: script index 0 becomes -1, which as unsigned would be a
	// huge index. Invalidation follows only when the path accepted the colour, so a rejected index
	// causes no redraw work here.
	if (index >= 0 && line->GetPath().SetStrokeVertexColor((unsigned)index, color))
	{
		line->Invalidate(DisplayObject::kGeometryFlag | DisplayObject::kColorFlag);
	}
	return 0;
}

} // namespace Vyr

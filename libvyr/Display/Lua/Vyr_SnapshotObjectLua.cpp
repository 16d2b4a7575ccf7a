// The snapshot's Lua side: its property table and the invalidate method.
#include "Display/Lua/Vyr_SnapshotObjectLua.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Objects/Vyr_SnapshotObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"
#include "Renderer/Vyr_RenderTypes.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Positions are the values of Key, on which both accessors switch. Reordering one without the
// other would make a key answer for its neighbour.
const char* const kKeys[] = {
	"group", "invalidate", "textureFilter", "textureWrapX", "textureWrapY", "clearColor", "canvas", "canvasMode"};
constexpr int kKeyCount = 8;

enum Key
{
	kGroup,
	kInvalidate,
	kTextureFilter,
	kTextureWrapX,
	kTextureWrapY,
	kClearColor,
	kCanvas,
	kCanvasMode,
};

const PerfectHash& Hash()
{
	static const PerfectHash sHash(nullptr, kKeys, kKeyCount, 6, 1);
	return sHash;
}

// Gives null when argument 1 is not a snapshot, which turns the method call into a no-op rather
// than a bad cast.
SnapshotObject* ToSnapshot(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	// A plug-in's snapshot has a table of its own over the snapshot's.
	if (!object || !LuaProxyVTable::Extends(object->GetProxyVTable(), LuaSnapshotObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	return static_cast<SnapshotObject*>(object);
}

void PushGroup(lua_State* L, GroupObject& group)
{
	LuaDisplayObjectProxyVTable::PushObject(L, group);
}

} // namespace

const LuaSnapshotObjectProxyVTable& LuaSnapshotObjectProxyVTable::Constant()
{
	static const LuaSnapshotObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& SnapshotObject::GetProxyVTable() const
{
	return LuaSnapshotObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaSnapshotObjectProxyVTable::Parent() const
{
	return LuaShapeObjectProxyVTable::Constant();
}

int LuaSnapshotObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& snapshot = static_cast<const SnapshotObject&>(static_cast<const DisplayObject&>(owner));
	// A null key takes the same way as an unknown one: -1 matches no case and the Shape table gets
	// its turn.
	switch (key ? Hash().Lookup(key) : -1)
	{
	case kGroup:
		PushGroup(L, snapshot.GetGroup());
		return 1;
	case kInvalidate:
		Lua::PushCachedFunction(L, Invalidate);
		return 1;
	case kTextureFilter:
		lua_pushstring(L, RenderTypes::StringForTextureFilter(RenderTypes::_TextureFilter(snapshot.GetTextureFilter())));
		return 1;
	case kTextureWrapX:
		lua_pushstring(L, RenderTypes::StringForTextureWrap(RenderTypes::_TextureWrap(snapshot.GetTextureWrapX())));
		return 1;
	case kTextureWrapY:
		lua_pushstring(L, RenderTypes::StringForTextureWrap(RenderTypes::_TextureWrap(snapshot.GetTextureWrapY())));
		return 1;
	case kClearColor:
	{
		// One read gives four Lua results, lowest byte first and each scaled to 0 .. 1. For
		// example 0x80FF0040 pushes about 0.251, 0, 1 and 0.502, so the return value has to be 4.
		const uint32_t c = snapshot.GetClearColor();
		for (int shift = 0; shift < 32; shift += 8)
		{
			lua_pushnumber(L, lua_Number((c >> shift) & 0xFF) / 255.0);
		}
		return 4;
	}
	case kCanvas:
		PushGroup(L, snapshot.GetCanvas());
		return 1;
	case kCanvasMode:
		lua_pushstring(L, SnapshotObject::StringForCanvasMode(snapshot.GetCanvasMode()));
		return 1;
	default:
		break;
	}
	// The Shape table answers its own keys and passes the rest to the DisplayObject table. For
	// "_properties" the snapshot's keys are added after that result exists, so the order of the
	// two calls matters.
	const int n = LuaShapeObjectProxyVTable::Constant().ValueForKey(L, owner, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, owner, kKeys, kKeyCount);
	}
	return n;
}

bool LuaSnapshotObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& snapshot = static_cast<SnapshotObject&>(static_cast<DisplayObject&>(owner));
	switch (key ? Hash().Lookup(key) : -1)
	{
	// Returning true after the warning ends the write here. With false or a fall through to the
	// Shape table, the key would be offered to tables that do not know it is read-only.
	case kGroup:
	case kInvalidate:
	case kCanvas:
		OrvaneLuaWarning(L, "the '%s' property of snapshot objects is read-only", key);
		return true;
	case kTextureFilter:
		// lua_tostring gives null for a value that is neither string nor number, so the converters
		// called here and below can be handed a null name.
		snapshot.SetTextureFilter(RenderTypes::TextureFilterForString(lua_tostring(L, valueIndex)));
		return true;
	case kTextureWrapX:
		snapshot.SetTextureWrapX(RenderTypes::TextureWrapForString(lua_tostring(L, valueIndex)));
		return true;
	case kTextureWrapY:
		snapshot.SetTextureWrapY(RenderTypes::TextureWrapForString(lua_tostring(L, valueIndex)));
		return true;
	case kClearColor:
	{
		// Set to 0 beforehand, so SetClearColor gets a defined value even when the reader writes
		// nothing.
		uint32_t color = 0;
		LuaLibDisplay::ReadColorTable(L, valueIndex, color);
		snapshot.SetClearColor(color);
		return true;
	}
	case kCanvasMode:
		snapshot.SetCanvasMode(SnapshotObject::CanvasModeForString(lua_tostring(L, valueIndex)));
		return true;
	default:
		// Keys the snapshot does not own, such as "fill" or "strokeWidth", are written through the
		// Shape table, and its result is returned.
		return LuaShapeObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
}

int LuaSnapshotObjectProxyVTable::Invalidate(lua_State* L)
{
	if (SnapshotObject* snapshot = ToSnapshot(L))
	{
		// The target name is optional for scripts: when argument 2 is absent or nil, lua_tostring
		// gives null and that is what the converter receives.
		snapshot->RequestInvalidate(SnapshotObject::InvalidateTargetForString(lua_tostring(L, 2)));
	}
	return 0;
}

} // namespace Vyr

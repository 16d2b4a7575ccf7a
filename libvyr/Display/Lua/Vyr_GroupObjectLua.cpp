// The group's Lua side: its property table, group:insert and group:remove, and the shared
// removal into the display's orphanage.
#include "Display/Lua/Vyr_GroupObjectLua.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_StageObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxy.h"

#include "orvane/OrvaneLua.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

const char* const kKeys[] = {"insert", "remove", "numChildren", "anchorChildren"};

enum Key
{
	kInsert,
	kRemove,
	kNumChildren,
	kAnchorChildren,
};

const PerfectHash& Hash()
{
	static const PerfectHash sHash(nullptr, kKeys, 4, 0, 1);
	return sHash;
}

GroupObject* ToGroup(lua_State* L, int index)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObject(L, index);
	return object ? object->AsGroupObject() : nullptr;
}

} // namespace

const LuaGroupObjectProxyVTable& LuaGroupObjectProxyVTable::Constant()
{
	static const LuaGroupObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& GroupObject::GetProxyVTable() const
{
	return LuaGroupObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaGroupObjectProxyVTable::Parent() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

int LuaGroupObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	return Value(*this, L, static_cast<const GroupObject&>(static_cast<const DisplayObject&>(owner)), key);
}

int LuaGroupObjectProxyVTable::Value(const LuaProxyVTable& table, lua_State* L, const GroupObject& group, const char* key)
{
	if (!key)
	{
		// group[n]: the n-th child. The key is the second argument of the index call.
		if (lua_type(L, 2) != LUA_TNUMBER)
		{
			return 0;
		}
		lua_Integer n = lua_tointeger(L, 2);
		if (n < 1 || n > group.NumChildren())
		{
			return 0;
		}
		const LuaProxy* proxy = group.ChildAt(int(n - 1)).GetProxy();
		if (!proxy)
		{
			return 0;
		}
		return proxy->PushTable(L);
	}
	switch (Hash().Lookup(key))
	{
	case kInsert:
		Lua::PushCachedFunction(L, Insert);
		return 1;
	case kRemove:
		Lua::PushCachedFunction(L, Remove);
		return 1;
	case kNumChildren:
		lua_pushinteger(L, group.NumChildren());
		return 1;
	case kAnchorChildren:
		lua_pushboolean(L, group.IsProperty(DisplayObject::kIsAnchorChildren));
		return 1;
	default:
		break;
	}
	int n = LuaDisplayObjectProxyVTable::Value(table, L, group, key);
	if (n > 0 && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(table, L, group, kKeys, 4);
	}
	return n;
}

bool LuaGroupObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	if (key && std::strcmp(key, "anchorChildren") == 0)
	{
		auto& object = static_cast<DisplayObject&>(owner);
		object.SetAnchorChildren(lua_toboolean(L, valueIndex) != 0);
		LuaDisplayObjectProxyVTable::RecordLastChange(L, object);
		return true;
	}
	return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
}

bool LuaGroupObjectProxyVTable::SetNumberForKey(
	lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	// "anchorChildren" is no number key of the DisplayObject table: it takes the ordinary way.
	return LuaDisplayObjectProxyVTable::SetNumber(L, static_cast<DisplayObject&>(owner), write);
}

bool LuaGroupObjectProxyVTable::GetNumberForKey(
	lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const
{
	// The group's own keys are none of the number keys GetNumber answers, so they still take
	// the ordinary way, and a read of x or y misses no hash of the group's first.
	return LuaDisplayObjectProxyVTable::GetNumber(static_cast<const DisplayObject&>(owner), key, keyTag, value);
}

int LuaGroupObjectProxyVTable::Insert(lua_State* L)
{
	GroupObject* group = ToGroup(L, 1);
	return group ? InsertInto(L, *group, 2) : 0;
}

int LuaGroupObjectProxyVTable::InsertInto(lua_State* L, GroupObject& target, int first)
{
	GroupObject* group = &target;
	// The index as a whole number kept within int, so that 1e308 or NaN is only out of range.
	const lua_Number whole = std::trunc(lua_tonumber(L, first));
	const bool indexed = whole != 0;
	int childIndex = indexed ? first + 1 : first;
	bool resetTransform = lua_toboolean(L, childIndex + 1) != 0;
	int position = group->NumChildren();
	if (indexed)
	{
		position = whole == whole ? int(std::clamp<lua_Number>(whole, -1e9, 1e9)) - 1 : -1;
	}
	DisplayObject* child = LuaDisplayObjectProxyVTable::ToDisplayObject(L, childIndex);
	if (!child)
	{
		return 0;
	}
	if (child == group)
	{
		return luaL_error(L, "ERROR: attempt to insert display object into itself");
	}
	if (child->IsProperty(DisplayObject::kIsRenderedOffscreen))
	{
		OrvaneLuaWarning(L, "Insertion failed: display objects that are owned by offscreen resources cannot be inserted into groups");
		return 0;
	}
	GroupObject* oldParent = child->GetParent();
	if (position < 0 || position > group->NumChildren())
	{
		OrvaneLuaWarning(L, "group index %d out of range (should be 1 to %d)", position + 1, group->NumChildren());
	}
	if (!group->Insert(position, child, resetTransform))
	{
		return 0;
	}
	StageObject* stage = LuaDisplayObjectProxyVTable::GetSceneStage(*group);
	if (oldParent != group && stage && oldParent == &stage->GetDisplay().GetOrphanage())
	{
		// Back from the orphanage: the table is held again for as long as the object lives.
		if (LuaProxy* proxy = child->GetProxy())
		{
			lua_pushvalue(L, childIndex);
			proxy->AcquireTableRef(L);
			lua_pop(L, 1);
		}
		child->OnBecomingOnscreen();
	}
	return 0;
}

int LuaGroupObjectProxyVTable::Remove(lua_State* L)
{
	GroupObject* group = ToGroup(L, 1);
	if (!group)
	{
		return 0;
	}
	int position = -1;
	if (lua_istable(L, 2))
	{
		DisplayObject* child = LuaDisplayObjectProxyVTable::ToDisplayObject(L, 2);
		position = child ? group->Find(child) : -1;
	}
	else
	{
		position = int(lua_tointeger(L, 2)) - 1;
	}
	return RemoveChild(L, *group, position);
}

int LuaGroupObjectProxyVTable::RemoveChild(lua_State* L, GroupObject& group, int position)
{
	if (position < 0)
	{
		lua_pushnil(L);
		return 1;
	}
	StageObject* stage = LuaDisplayObjectProxyVTable::GetSceneStage(group);
	if (!stage)
	{
		return luaL_error(L, "ERROR: attempt to remove an object that's already been removed from the stage or "
							 "whose parent/ancestor group has already been removed");
	}
	DisplayObject* child = group.Remove(position);
	if (!child)
	{
		lua_pushnil(L);
		return 1;
	}
	if (stage->GetFocus() == child)
	{
		stage->SetFocus(nullptr);
	}
	stage->SetFocus(child, nullptr);
	child->SetFocusId(nullptr);
	child->RemovedFromParent(L, &group);
	LuaDisplayObjectProxyVTable::PushObject(L, *child);
	Display& display = stage->GetDisplay();
	// An object in the middle of a hit delivery waits in the reserve stage, which the
	// delivery empties into the orphanage when it ends.
	StageObject& holder = child->IsProperty(DisplayObject::kIsInHitList) ? display.GetReserveStage() : display.GetOrphanage();
	holder.Insert(-1, child, false);
	child->ReleaseExtensions();
	child->OnBecameOffscreen();
	return 1;
}

} // namespace Vyr

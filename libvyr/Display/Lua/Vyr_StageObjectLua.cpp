// The stage's Lua side: its property table and stage:setFocus.
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_GroupObjectLua.h"
#include "Display/Objects/Vyr_StageObject.h"

#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_MPlatformDevice.h"
#include "Lua/Vyr_MRuntime.h"

#include <cstring>

namespace Vyr
{

namespace
{

// These are the names this table adds to the "_properties" dump. ValueForKey passes their count as
// a literal 1, so a second key has to change that number too.
const char* const kKeys[] = {"setFocus"};

} // namespace

const LuaStageObjectProxyVTable& LuaStageObjectProxyVTable::Constant()
{
	static const LuaStageObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& StageObject::GetProxyVTable() const
{
	return LuaStageObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaStageObjectProxyVTable::Parent() const
{
	return LuaGroupObjectProxyVTable::Constant();
}

int LuaStageObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& stage = static_cast<const StageObject&>(static_cast<const DisplayObject&>(owner));
	if (key && std::strcmp(key, "setFocus") == 0)
	{
		Lua::PushCachedFunction(L, SetFocus);
		return 1;
	}
	// Passing *this hands the group's lookup the stage's own table. A positive result means that a
	// value is now on top of the Lua stack, which the "_properties" step below relies on.
	int n = LuaGroupObjectProxyVTable::Value(*this, L, stage, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, stage, kKeys, 1);
	}
	return n;
}

bool LuaStageObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	return LuaGroupObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
}

int LuaStageObjectProxyVTable::SetFocus(lua_State* L)
{
	DisplayObject* self = LuaDisplayObjectProxyVTable::ToDisplayObject(L, 1);
	GroupObject* group = self ? self->AsGroupObject() : nullptr;
	StageObject* stage = group ? group->GetStagePointer() : nullptr;
	// The receiver must itself be the stage. A group that merely leads to some stage fails the
	// comparison, and the call then returns without an error.
	if (!stage || static_cast<DisplayObject*>(stage) != self)
	{
		return 0;
	}
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 2);
	// The argument count is tested, not the value, so leaving out the touch id differs from
	// passing nil: setFocus(obj) has two stack entries, setFocus(obj, nil) has three.
	if (lua_gettop(L) < 3)
	{
		stage->SetFocus(object);
		return 0;
	}
	// lua_touserdata gives null for anything that is not a userdata, so nil or a number as the id
	// counts as no touch.
	const void* touchId = lua_touserdata(L, 3);
	MPlatformDevice& device = stage->GetDisplay().GetRuntime().GetPlatform().GetDevice();
	if (device.HasEventSource(MPlatformDevice::kMultitouchEvent))
	{
		stage->SetFocus(object, touchId);
		return 0;
	}
	// Without multitouch events the id only switches focus on or off: a non-null id focuses the
	// object, while setFocus(obj, nil) clears the focus even though an object was given.
	stage->SetFocus(touchId ? object : nullptr);
	return 0;
}

} // namespace Vyr

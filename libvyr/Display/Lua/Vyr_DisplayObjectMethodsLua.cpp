// The methods of the DisplayObject table. Each takes its object from the table at 1 and
// does nothing when the object is gone.
#include "Display/Lua/Vyr_DisplayObjectLua.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Lua/Vyr_GroupObjectLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Objects/Vyr_StageObject.h"

#include "Lua/Vyr_FilePath.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"

namespace Vyr
{

namespace
{

// Carries Lua method calls over to DisplayObject and its parent group, each method returning the
// number of results it leaves on the Lua stack. Self comes first: a first argument that is not a
// table raises a Lua error, and a gone object gives null, which is tested before the other
// arguments are read. Methods that look up or change the object's place in the tree also leave out
// objects that are rendered offscreen or have no parent.
DisplayObject* Self(lua_State* L)
{
	return LuaDisplayObjectProxyVTable::ToDisplayObject(L, 1);
}

} // namespace

int DisplayObjectMethodsLua::Translate(lua_State* L)
{
	if (DisplayObject* object = Self(L))
	{
		// Both arguments are checked before the call is made, so a missing or non-numeric one
		// raises a Lua error with the object still unmoved.
		object->Translate(float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)));
	}
	return 0;
}

int DisplayObjectMethodsLua::Scale(lua_State* L)
{
	if (DisplayObject* object = Self(L))
	{
		object->Scale(float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)), false);
	}
	return 0;
}

int DisplayObjectMethodsLua::Rotate(lua_State* L)
{
	if (DisplayObject* object = Self(L))
	{
		object->Rotate(float(luaL_checknumber(L, 2)));
	}
	return 0;
}

int DisplayObjectMethodsLua::GetParent(lua_State* L)
{
	DisplayObject* object = Self(L);
	// A removed object can still have an internal parent in the orphanage or reserve stage. The
	// scene stage test hides that parent, so Lua sees nil.
	if (!object || !LuaDisplayObjectProxyVTable::GetSceneStage(*object) || object->IsProperty(DisplayObject::kIsRenderedOffscreen) ||
		!object->GetParent())
	{
		lua_pushnil(L);
		return 1;
	}
	LuaDisplayObjectProxyVTable::PushObject(L, *object->GetParent());
	return 1;
}

int DisplayObjectMethodsLua::SetReferencePoint(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (!object)
	{
		return 0;
	}
	if (!object->IsProperty(DisplayObject::kIsV1Compatibility))
	{
		return luaL_error(L, "ERROR: object:setReferencePoint() is only available in graphicsCompatibility 1.0 mode. "
							 "Use anchor points instead.");
	}
	// Only an explicit nil resets the point; a call without the argument is not nil to Lua and
	// takes the first branch.
	bool hasPoint = !lua_isnil(L, 2);
	if (hasPoint)
	{
		object->SetReferencePoint(
			EnumForUserdata(LuaLibDisplay::ReferencePointsBase(), lua_touserdata(L, 2), LuaLibDisplay::kReferencePointCount, 0));
	}
	else
	{
		object->ResetReferencePoint();
	}
	if (object->AsGroupObject())
	{
		// A group anchors its children just while a reference point is set, so a reset switches
		// that off again.
		object->SetAnchorChildren(hasPoint);
	}
	return 0;
}

int DisplayObjectMethodsLua::RemoveSelf(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (!object)
	{
		lua_pushnil(L);
		return 1;
	}
	GroupObject* parent = object->GetParent();
	if (object->IsProperty(DisplayObject::kIsRenderedOffscreen) || !parent)
	{
		return 0;
	}
	// Removal goes by index, hence the Find, and the result count is whatever RemoveChild leaves
	// on the stack.
	return LuaGroupObjectProxyVTable::RemoveChild(L, *parent, parent->Find(object));
}

int DisplayObjectMethodsLua::LocalToContent(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (!object)
	{
		return 0;
	}
	Vertex2 point = {float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3))};
	object->LocalToContent(point);
	lua_pushnumber(L, point.x);
	lua_pushnumber(L, point.y);
	return 2;
}

int DisplayObjectMethodsLua::ContentToLocal(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (!object)
	{
		// The arguments come back as they were given.
		return lua_gettop(L) >= 2 ? 2 : lua_gettop(L);
	}
	// Unlike LocalToContent, this reads with lua_tonumber, so a missing or non-numeric coordinate
	// counts as 0 and raises no error.
	Vertex2 point = {float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3))};
	object->ContentToLocal(point);
	lua_pushnumber(L, point.x);
	lua_pushnumber(L, point.y);
	return 2;
}

int DisplayObjectMethodsLua::ToFront(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (object && !object->IsProperty(DisplayObject::kIsRenderedOffscreen) && object->GetParent())
	{
		// Re-inserting into the same parent changes only the order; ToBack does the same with
		// index 0.
		object->GetParent()->Insert(-1, object, false);
	}
	return 0;
}

int DisplayObjectMethodsLua::ToBack(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (object && !object->IsProperty(DisplayObject::kIsRenderedOffscreen) && object->GetParent())
	{
		object->GetParent()->Insert(0, object, false);
	}
	return 0;
}

int DisplayObjectMethodsLua::SetMask(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (!object)
	{
		return 0;
	}
	// The mask stays null for nil, for no argument or without a runtime, and SetMask below then
	// replaces the current mask with null.
	BitmapMask* mask = nullptr;
	if (!lua_isnoneornil(L, 2))
	{
		const FilePath& path = FilePath::Check(L, 2);
		MRuntime* runtime = LuaContext::GetRuntime(L);
		if (runtime)
		{
			mask = BitmapMask::Create(
				runtime->GetDisplay(), path.GetFileName().c_str(), int(path.GetBaseDirectory()));
		}
	}
	object->SetMask(object->GetAllocator(), mask);
	return 0;
}

int DisplayObjectMethodsLua::SetHasListener(lua_State* L)
{
	DisplayObject* object = Self(L);
	if (!object)
	{
		return 0;
	}
	int mask = DisplayObject::ListenerMaskForEventName(lua_tostring(L, 2));
	// A name that maps to no listener bit is ignored. A missing third argument reads as false and
	// clears the bit.
	if (mask)
	{
		object->SetHasListener(uint8_t(mask), lua_toboolean(L, 3) != 0);
	}
	return 0;
}

} // namespace Vyr

// The plug-in interface's extension display objects: method streams, the one pusher behind
// the fifteen OrvaneObjectsPush functions, and the handle operations callbacks may use.
#include "orvane/OrvaneObjects.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Lua/Vyr_ObjectsMethodStream.h"
#include "Display/Lua/Vyr_ObjectsProxyKinds.h"
#include "Display/Objects/Vyr_ObjectsProxy.h"
#include "Display/Scene/Vyr_Display.h"

#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"

#include "lauxlib.h"
#include "lua.h"

namespace
{

using Vyr::DisplayObject;
using Vyr::GroupObject;
using Vyr::HandleScope;
using Vyr::ObjectsKind;
using Vyr::ObjectsProxyFields;

// Empties the stack, the caller's arguments included, so a refused push leaves no stream or
// half-built call behind.
int Fail(lua_State* L)
{
	lua_settop(L, 0);
	return 0;
}

Vyr::Display* DisplayOf(lua_State* L)
{
	Vyr::MRuntime* runtime = Vyr::LuaContext::GetRuntime(L);
	return runtime ? &runtime->GetDisplay() : nullptr;
}

// Calls the kind's display constructor with the caller's arguments and the stream below
// them; the pending values serve this one creation, whatever the constructor does.
int Push(lua_State* L, void* userData, const OrvaneObjectsStream* argument, ObjectsKind::Id id)
{
	const ObjectsKind& kind = ObjectsKind::For(id);
	Vyr::Display* display = DisplayOf(L);
	if (!display || !Vyr::ObjectsMethodStream::Push(L, argument))
	{
		return Fail(L);
	}
	lua_insert(L, 1);
	// The raw address is good only while the userdata stays reachable; slot 1 keeps it so until
	// the registry takes over below.
	const auto* stream = static_cast<const uint8_t*>(lua_touserdata(L, 1));
	if (!display->PushConstructors(L))
	{
		return Fail(L);
	}
	// With two arguments the stack is now stream, two arguments, constructor table. The
	// constructor is fetched, moved to slot 2 and the table popped, leaving stream, constructor,
	// two arguments: the top is 4, so the call takes 4 - 2 = 2 arguments.
	lua_getfield(L, -1, kind.constructorName);
	lua_insert(L, 2);
	lua_pop(L, 1);
	ObjectsProxyFields::SetPending(stream, userData);
	display->SetPendingObjectFactory(kind.factory);
	// An error raised before the constructor took them must not leave them to a later one.
	const int status = lua_pcall(L, lua_gettop(L) - 2, 1, 0);
	display->TakePendingObjectFactory();
	// Must be read before ClearPending. Values still pending mean no object took the stream, so
	// whatever the constructor returned is not accepted.
	const bool made = !ObjectsProxyFields::IsPending();
	ObjectsProxyFields::ClearPending();
	if (status != 0)
	{
		// Rethrows the constructor's error, which is on top of the stack. lua_error does not
		// return, so the cleanup has to come first.
		return lua_error(L);
	}
	DisplayObject* object = made ? Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 2) : nullptr;
	if (!object)
	{
		return Fail(L);
	}
	// Puts the object below the stream; both branches then consume the stream and leave the object
	// as the single result.
	lua_insert(L, 1);
	if (argument->isReference)
	{
		// Kept for the rest of the state's life: objects hold the stream's address.
		lua_pushlightuserdata(L, const_cast<uint8_t*>(stream));
		lua_insert(L, -2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
	else
	{
		// luaL_ref pops the stream, and the object's own fields keep the reference that anchors
		// it.
		kind.fieldsOf(*object).SetStreamRef(luaL_ref(L, LUA_REGISTRYINDEX));
	}
	return 1;
}

DisplayObject* DecodeObject(OrvaneObjectHandle handle)
{
	return static_cast<DisplayObject*>(
		HandleScope::Decode(reinterpret_cast<void*>(uintptr_t(handle)), Vyr::GetDisplayObjectHandleKind()));
}

GroupObject* DecodeGroup(OrvaneObjectHandle handle)
{
	// FillSlot hands over a DisplayObject pointer for either kind, so the void pointer is cast
	// back to that type before AsGroupObject narrows it.
	auto* object = static_cast<DisplayObject*>(
		HandleScope::Decode(reinterpret_cast<void*>(uintptr_t(handle)), Vyr::GetGroupObjectHandleKind()));
	return object ? object->AsGroupObject() : nullptr;
}

// Fails without a scope or with a zero slot. A null object is passed on, so FillReservedSlot
// settles that case.
bool FillSlot(HandleScope* scope, OrvaneObjectHandle slot, DisplayObject* object, const Vyr::HandleKind* kind)
{
	return scope && slot && scope->FillReservedSlot(reinterpret_cast<void*>(uintptr_t(slot)), object, kind);
}

} // namespace

extern "C"
{
	int OrvaneObjectsBuildMethodStream(lua_State* L, const OrvaneObjectsMethod* list)
	{
		if (!Vyr::ObjectsMethodStream::Build(L, list))
		{
			return -1;
		}
		// Pops the stream and anchors it in the registry under the returned integer, until that
		// reference is released.
		return luaL_ref(L, LUA_REGISTRYINDEX);
	}

// VYR_OBJECTS_PUSH(Circle) defines OrvaneObjectsPushCircle, which passes ObjectsKind::kCircle to
// Push.
#define VYR_OBJECTS_PUSH(Name) \
	int OrvaneObjectsPush##Name(lua_State* L, void* userData, const OrvaneObjectsStream* stream) \
	{ \
		return Push(L, userData, stream, ObjectsKind::k##Name); \
	}
	VYR_OBJECTS_PUSH(Circle)
	VYR_OBJECTS_PUSH(Container)
	VYR_OBJECTS_PUSH(EmbossedText)
	VYR_OBJECTS_PUSH(Emitter)
	VYR_OBJECTS_PUSH(Group)
	VYR_OBJECTS_PUSH(Image)
	VYR_OBJECTS_PUSH(ImageRect)
	VYR_OBJECTS_PUSH(Line)
	VYR_OBJECTS_PUSH(Mesh)
	VYR_OBJECTS_PUSH(Polygon)
	VYR_OBJECTS_PUSH(Rect)
	VYR_OBJECTS_PUSH(RoundedRect)
	VYR_OBJECTS_PUSH(Snapshot)
	VYR_OBJECTS_PUSH(Sprite)
	VYR_OBJECTS_PUSH(Text)
#undef VYR_OBJECTS_PUSH

	int OrvaneObjectInvalidate(OrvaneObjectHandle handle)
	{
		DisplayObject* object = DecodeObject(handle);
		if (!object)
		{
			return 0;
		}
		object->InvalidateDisplay();
		return 1;
	}

	// Reserves a slot in the innermost scope, or gives 0 outside any scope. The getters below look
	// up the innermost scope again when they fill it, so reserve and fill within the same one.
	OrvaneObjectHandle OrvaneObjectGetAvailableSlot(void)
	{
		HandleScope* scope = HandleScope::Innermost();
		return scope ? ObjectsProxyFields::ToHandle(scope->ReserveSlot()) : 0;
	}

	int OrvaneObjectGetParent(OrvaneObjectHandle handle, OrvaneObjectHandle slot)
	{
		HandleScope* scope = HandleScope::Innermost();
		DisplayObject* object = DecodeObject(handle);
		if (!object)
		{
			return 0;
		}
		// An offscreen root (a snapshot's or a container's own group) shows no parent.
		GroupObject* parent = object->IsProperty(DisplayObject::kIsRenderedOffscreen) ? nullptr : object->GetParent();
		return FillSlot(scope, slot, parent, Vyr::GetGroupObjectHandleKind()) ? 1 : 0;
	}

	int OrvaneGroupObjectGetChild(OrvaneObjectHandle handle, int32_t index, OrvaneObjectHandle slot)
	{
		HandleScope* scope = HandleScope::Innermost();
		GroupObject* group = DecodeGroup(handle);
		// With three children, indices 0 to 2 pass. The check has to precede ChildAt, whose
		// reference result cannot report a missing child.
		if (!group || index < 0 || index >= group->NumChildren())
		{
			return 0;
		}
		return FillSlot(scope, slot, &group->ChildAt(index), Vyr::GetDisplayObjectHandleKind()) ? 1 : 0;
	}

	int OrvaneGroupObjectGetNumChildren(OrvaneObjectHandle handle)
	{
		GroupObject* group = DecodeGroup(handle);
		// 0 stands both for an empty group and for a handle that did not decode.
		return group ? group->NumChildren() : 0;
	}

	int OrvaneObjectSendMessage(OrvaneObjectHandle handle, const char* message, const void* data, uint32_t size)
	{
		DisplayObject* object = DecodeObject(handle);
		if (!object)
		{
			return 0;
		}
		object->SendMessage(message, data, size);
		return 1;
	}
}

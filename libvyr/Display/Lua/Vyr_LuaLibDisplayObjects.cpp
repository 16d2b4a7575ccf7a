// The display library's containers, snapshots, meshes, emitters and sprites.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Objects/Vyr_ContainerObject.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectFactories.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Lua/Vyr_ImageSheetLua.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Lua/Vyr_ShapeAdapterMesh.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Objects/Vyr_SnapshotObject.h"
#include "Display/Objects/Vyr_SpriteObject.h"

#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

// Builds containers, snapshots, meshes, emitters and sprites from the arguments on the Lua stack.
// A builder takes the display's pending factory first, reads its arguments, creates the object
// through that factory or with new when there is none, and hands it to AssignParentAndPush. A zero
// from that call ends the builder with no result for Lua. Set-up that can fail (mesh, emitter,
// sprite) runs before insertion, while the object can still simply be deleted; the snapshot's
// set-up and the mesh's fill and position come after it.
bool IsLegacy(Display& display)
{
	return display.GetDefaults().IsV1Compatibility();
}

// Null covers a value that is no table, a table without a display object and an object that is no
// group, so callers need only one test.
GroupObject* GroupOf(lua_State* L, int index)
{
	DisplayObject* object = lua_istable(L, index) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, index) : nullptr;
	return object ? object->AsGroupObject() : nullptr;
}

// Leaves value alone unless the field holds a real number, so the caller's value serves as the
// default. A numeric string such as "5" does not count.
void NumberField(lua_State* L, int table, const char* key, float& value)
{
	lua_getfield(L, table, key);
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		value = (float)lua_tonumber(L, -1);
	}
	lua_pop(L, 1);
}

} // namespace

// The warning does not stop the call: legacy projects still get their container.
int LuaLibDisplay::NewContainer(lua_State* L)
{
	if (IsLegacy(GetDisplay(L)))
	{
		OrvaneLuaWarning(L, "display.newContainer() is only supported in graphics 2.0. Your mileage may vary in graphicsCompatibility 1.0 mode");
	}
	return NewContainerWithoutWarning(L);
}

int LuaLibDisplay::NewContainerWithoutWarning(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Container>(display.TakePendingObjectFactory());
	int next = 1;
	GroupObject* parent = OptionalParent(L, next);
	// Both checks raise a Lua error on a bad argument, and they run before the container is
	// allocated, so nothing is left to free.
	const float width = (float)luaL_checknumber(L, next);
	const float height = (float)luaL_checknumber(L, next + 1);
	// The cast is not checked at run time: a pending factory has to return a ContainerObject or a
	// class derived from it.
	auto* container = static_cast<ContainerObject*>(factory ? factory(display.GetAllocator(), nullptr, width, height)
															: new ContainerObject(display.GetAllocator(), nullptr, width, height));
	container->Initialize(display);
	return AssignParentAndPush(L, display, container, parent);
}

int LuaLibDisplay::NewSnapshot(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Snapshot>(display.TakePendingObjectFactory());
	int next = 1;
	GroupObject* parent = OptionalParent(L, next);
	const float width = (float)luaL_checknumber(L, next);
	const float height = (float)luaL_checknumber(L, next + 1);
	SnapshotObject* snapshot = factory ? factory(display.GetAllocator(), display, width, height)
									   : new SnapshotObject(display, width, height);
	if (IsLegacy(display))
	{
		OrvaneLuaWarning(L, "display.newSnapshot() is only supported in graphics 2.0. Your mileage may vary in graphicsCompatibility 1.0 mode");
	}
	if (0 == AssignParentAndPush(L, display, snapshot, parent))
	{
		return 0;
	}
	// Runs only once the snapshot is inserted and pushed, whereas a container is initialized
	// before its insertion.
	snapshot->Initialize(L, display, width, height);
	return 1;
}

// Takes an optional parent, an optional x and y, then an options table whose fields win over the
// arguments: newMesh(10, 20, {x = 5}) places the mesh at (5, 20).
int LuaLibDisplay::NewMesh(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Shape>(display.TakePendingObjectFactory());
	int next = 1;
	GroupObject* parent = OptionalParent(L, next);
	float x = 0.f, y = 0.f;
	// The pair counts only when both are numbers. A single number is not skipped, so it fails the
	// table check below.
	if (lua_type(L, next) == LUA_TNUMBER && lua_type(L, next + 1) == LUA_TNUMBER)
	{
		x = (float)lua_tonumber(L, next);
		y = (float)lua_tonumber(L, next + 1);
		next += 2;
	}
	if (!lua_istable(L, next))
	{
		OrvaneLuaError(L, "display.newMesh() bad argument #%d: table expected but got %s", next, luaL_typename(L, next));
		return 0;
	}
	const int options = lua_gettop(L);
	lua_getfield(L, options, "parent");
	if (GroupObject* group = GroupOf(L, -1))
	{
		parent = group;
	}
	lua_pop(L, 1);
	NumberField(L, options, "x", x);
	NumberField(L, options, "y", y);
	lua_getfield(L, options, "hasZ");
	// Follows Lua's truth rule: nil and false are false, and everything else is true, even 0.
	const bool hasZ = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);

	Vyr_Allocator* allocator = display.GetAllocator();
	auto* path = new ShapePath(allocator, new TesselatorMesh(allocator, ShapeAdapterMesh::GetMeshMode(L, options)));
	path->SetAdapter(&ShapeAdapterMesh::Constant());
	if (!ShapeAdapterMesh::InitializeMesh(L, options, *path, hasZ))
	{
		// No shape holds the path yet, so it is freed here, and before luaL_error, which does not
		// return.
		delete path;
		return luaL_error(L, "%s", ShapeAdapterMesh::InitializeError());
	}
	path->Invalidate(ClosedPath::kFillIndices);
	ShapeObject* shape = factory ? factory(allocator, path) : new ShapeObject(allocator, path);
	if (0 == AssignParentAndPush(L, display, shape, parent))
	{
		return 0;
	}
	// The paint is created only after insertion has succeeded, so the early return above has none
	// to release.
	shape->SetFill(Paint::NewColor(display.GetTextureFactory().GetDefault(), display.GetDefaults().GetFillColor()));
	shape->Translate(x, y);
	if (IsLegacy(display))
	{
		OrvaneLuaWarning(L, "display.newMesh() is only supported in graphics 2.0");
	}
	return 1;
}

int LuaLibDisplay::NewEmitter(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Emitter>(display.TakePendingObjectFactory());
	EmitterObject* emitter = factory ? factory(display.GetAllocator()) : new EmitterObject(display.GetAllocator());
	// Reads its settings from the Lua stack before insertion; on failure the emitter is still this
	// function's to delete.
	if (!emitter->Initialize(L, display))
	{
		delete emitter;
		return luaL_error(L, "ERROR: invalid EmitterObject");
	}
	return AssignParentAndPush(L, display, emitter, nullptr);
}

int LuaLibDisplay::NewSprite(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Sprite>(display.TakePendingObjectFactory());
	int a = 1;
	GroupObject* parent = OptionalParent(L, a);
	SharedPtr<ImageSheet> sheet = ImageSheetLua::ToImageSheet(L, a);
	if (!sheet.IsValid())
	{
		OrvaneLuaError(L, "display.newSprite() requires argument #%d to be an imageSheet", a);
		return 0;
	}
	const int data = a + 1;
	if (!lua_istable(L, data))
	{
		OrvaneLuaError(L, "display.newSprite() requires argument #%d to a table containing sequence data", data);
		return 0;
	}
	SpriteObject* sprite = factory ? factory(display.GetAllocator(), sheet, display.GetSpritePlayer())
								   : new SpriteObject(display.GetAllocator(), sheet, display.GetSpritePlayer());
	// Sequences are read first: a sprite without one would have nothing to show.
	const int count = int(lua_objlen(L, data));
	// A table with array entries is a list of sequences; one with only named fields has length 0
	// and is itself the single sequence.
	if (count > 0)
	{
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(L, data, i);
			// The entry was just pushed, so the stack top is its absolute index.
			sprite->AddSequence(SpriteSequence::New(L, lua_gettop(L)));
			lua_pop(L, 1);
		}
	}
	else
	{
		sprite->AddSequence(SpriteSequence::New(L, data));
	}
	// The count is tested first, so Initialize never runs on a sprite without sequences.
	if (sprite->GetSequenceCount() == 0 || !sprite->Initialize())
	{
		delete sprite;
		OrvaneLuaError(L, "display.newSprite() failed. Returning 'nil'");
		return 0;
	}
	return AssignParentAndPush(L, display, sprite, parent);
}

} // namespace Vyr

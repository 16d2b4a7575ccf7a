/*
 * Keeps the named records that effect definitions refer to: data types, shell transforms and
 * vertex extensions. Each kind has its own table in the registry of fL, keyed by the address of a
 * constant and filled with userdata that FindRecord later reads. Data types and shell transforms
 * are stored as byte copies, while a vertex extension is stored as a shared pointer to a list
 * built from the record. A name that is taken must be unregistered before it can be registered
 * again. The external info functions are separate and work on the registry of the state passed in.
 */
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_FormatExtensionList.h"
#include "orvane/OrvaneLua.h"
#include "orvane/OrvaneRendererRecords.h"
#include "Display/Shader/Vyr_ShaderFactoryHost.h"
#include "Display/Shader/Vyr_ShaderFactoryLua.h"
#include "Display/Shader/Vyr_Shader.h"

#include <cstring>
#include <new>
#include <string>

namespace Vyr
{

using namespace ShaderFactoryLua;

typedef SharedPtr<FormatExtensionList> SharedExtensionList;

static const char kExtensionMetatable[] = "Vyr.ShaderFactory.vertexExtension";

// Lua frees the userdata's memory but knows nothing of C++ destructors, so the shared pointer's
// reference is given up here.
static int
ReleaseExtension(lua_State* L)
{
	static_cast<SharedExtensionList*>(lua_touserdata(L, 1))->~SharedExtensionList();
	return 0;
}

// Pushes the registry's table under key, made on first use.
static void
PushRegistry(lua_State* L, const void* key)
{
	lua_pushlightuserdata(L, const_cast<void*>(key));
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_newtable(L);
		lua_pushlightuserdata(L, const_cast<void*>(key));
		// The second copy is consumed by lua_rawset, leaving the new table on top for the caller.
		lua_pushvalue(L, -2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
}

// Pushes the table and answers whether name is free in it.
static bool
PushRegistryIfFree(lua_State* L, const void* key, const char* name)
{
	PushRegistry(L, key);
	lua_getfield(L, -1, name);
	const bool free = lua_isnil(L, -1);
	lua_pop(L, 1);
	if (!free)
	{
		// When the name is taken the table is popped too, so callers can return at once without
		// cleaning the stack.
		lua_pop(L, 1);
	}
	return free;
}

// Copies the record's bytes, so the caller's structure may go afterwards, but whatever its
// pointers refer to must live on. A null name or record, or a name already in use, gives false and
// changes nothing.
bool ShaderFactory::Register(const void* registryKey, const char* name, const void* record, size_t size)
{
	if (!name || !record || !PushRegistryIfFree(fL, registryKey, name))
	{
		return false;
	}
	memcpy(lua_newuserdata(fL, size), record, size);
	lua_setfield(fL, -2, name);
	lua_pop(fL, 1);
	return true;
}

// Answers whether the name was registered. Setting nil drops the table's hold on the record, which
// Lua may then collect.
bool ShaderFactory::Unregister(const void* registryKey, const char* name)
{
	if (!name)
	{
		return false;
	}
	lua_pushlightuserdata(fL, const_cast<void*>(registryKey));
	lua_rawget(fL, LUA_REGISTRYINDEX);
	bool found = false;
	if (lua_istable(fL, -1))
	{
		lua_getfield(fL, -1, name);
		found = !lua_isnil(fL, -1);
		lua_pop(fL, 1);
		lua_pushnil(fL);
		lua_setfield(fL, -2, name);
	}
	lua_pop(fL, 1);
	return found;
}

bool ShaderFactory::RegisterDataType(const char* name, const OrvaneEffectDataType* record)
{
	// The size field has to match this build's structure, because Register copies exactly that
	// many bytes. A null record passes this test and is refused by Register.
	if (record && sizeof(OrvaneEffectDataType) != record->size)
	{
		OrvaneLuaError(fL, "Data Type - invalid binary version for callback structure; size value isn't valid");
		return false;
	}
	return Register(&kDataTypesKey, name, record, sizeof(OrvaneEffectDataType));
}

bool ShaderFactory::UnregisterDataType(const char* name)
{
	return Unregister(&kDataTypesKey, name);
}

bool ShaderFactory::RegisterShellTransform(const char* name, const OrvaneShellTransform* record)
{
	if (record && sizeof(OrvaneShellTransform) != record->size)
	{
		OrvaneLuaError(fL, "Shell transform - invalid binary version for callback structure; size value isn't valid");
		return false;
	}
	return Register(&kShellTransformsKey, name, record, sizeof(OrvaneShellTransform));
}

bool ShaderFactory::UnregisterShellTransform(const char* name)
{
	if (!name)
	{
		return false;
	}
	// Loaded effects stop using the transform first: its callbacks may go with it.
	PushRegistry(fL, &kShellTransformsKey);
	lua_getfield(fL, -1, name);
	// For an unknown name this is null, which skips the loop, and Unregister then answers false.
	const OrvaneShellTransform* record = static_cast<const OrvaneShellTransform*>(lua_touserdata(fL, -1));
	for (int category = ShaderResource::kFilter; record && category <= ShaderResource::kGenerator; category++)
	{
		PushKernelTable(category);
		for (lua_pushnil(fL); lua_next(fL, -2); lua_pop(fL, 1))
		{
			Shader* prototype = ToPrototype(fL, -1);
			ShaderResource* resource = prototype ? prototype->GetResource().Get() : nullptr;
			const OrvaneShellTransform* used = resource ? resource->GetShellTransform() : nullptr;
			// Compares contents rather than addresses. Only the resource changes here, not the
			// kernel table, so the lua_next walk is undisturbed.
			if (used && 0 == memcmp(used, record, sizeof(OrvaneShellTransform)))
			{
				resource->SetShellTransform(nullptr);
			}
		}
		lua_pop(fL, 1);
	}
	lua_pop(fL, 2);
	// Comes last because record points into the userdata that this call releases.
	return Unregister(&kShellTransformsKey, name);
}

// Whether the device can draw the extension's attributes.
static bool
IsSupported(const OrvaneVertexExtension& extension, const VertexAttributeSupport& support)
{
	// An extension without attributes is refused, as is one with more than the device's maximum.
	if ((extension.instanceByID && !support.hasPerInstance) || 0 == extension.count || !extension.attributes || (int)extension.count > support.maxCount)
	{
		return false;
	}
	for (uint32_t i = 0; i < extension.count; i++)
	{
		const OrvaneVertexExtensionAttribute& attribute = extension.attributes[i];
		if (attribute.componentCount < 1 || attribute.componentCount > 4)
		{
			return false;
		}
		if ((attribute.instancesToReplicate || attribute.windowSize) && !support.hasInstancing)
		{
			return false;
		}
		// Replicating over one instance needs only instancing, but 3 instances pass the test above
		// and still need divisors.
		if (attribute.instancesToReplicate > 1 && !support.hasDivisors)
		{
			return false;
		}
	}
	return true;
}

bool ShaderFactory::RegisterVertexExtension(const char* name, const OrvaneVertexExtension* record)
{
	if (!record)
	{
		return false;
	}
	if (sizeof(OrvaneVertexExtension) != record->size)
	{
		OrvaneLuaError(fL, "Data Type - invalid binary version for extension structure; size value isn't valid");
		return false;
	}
	VertexAttributeSupport support = {};
	fDisplay.GetVertexAttributes(support);
	// PushRegistryIfFree is tested last because it leaves the table on the stack when it succeeds;
	// the earlier refusals push nothing.
	if (!name || !IsSupported(*record, support) || !PushRegistryIfFree(fL, &kVertexExtensionsKey, name))
	{
		return false;
	}
	FormatExtensionList* list = new FormatExtensionList();
	list->Build(fAllocator, record);
	// Built in place inside the userdata, and before the metatable is attached, so "__gc" does not
	// meet an unbuilt pointer.
	new (lua_newuserdata(fL, sizeof(SharedExtensionList))) SharedExtensionList(list);
	// Pushes the metatable either way, but answers nonzero only when it has just been made, so
	// "__gc" is set once.
	if (luaL_newmetatable(fL, kExtensionMetatable))
	{
		lua_pushcfunction(fL, &ReleaseExtension);
		lua_setfield(fL, -2, "__gc");
	}
	lua_setmetatable(fL, -2);
	lua_setfield(fL, -2, name);
	lua_pop(fL, 1);
	return true;
}

bool ShaderFactory::UnregisterVertexExtension(const char* name)
{
	return Unregister(&kVertexExtensionsKey, name);
}

// Answers an empty pointer for a null or unknown name, and does not create the registry table when
// it is missing.
SharedPtr<FormatExtensionList>
ShaderFactory::FindVertexExtension(const char* name)
{
	SharedExtensionList result;
	if (!name)
	{
		return result;
	}
	lua_pushlightuserdata(fL, const_cast<char*>(&kVertexExtensionsKey));
	lua_rawget(fL, LUA_REGISTRYINDEX);
	if (lua_istable(fL, -1))
	{
		lua_getfield(fL, -1, name);
		if (lua_isuserdata(fL, -1))
		{
			result = *static_cast<SharedExtensionList*>(lua_touserdata(fL, -1));
		}
		lua_pop(fL, 1);
	}
	lua_pop(fL, 1);
	return result;
}

static void
PushExternalInfoKey(lua_State* L, const char* name, const char* kind)
{
	// The kind comes before the name: kind "filter" and name "glow" give
	// "orvaneshaderexternalinfo:filter:glow". A null part becomes empty text.
	lua_pushfstring(L, "orvaneshaderexternalinfo:%s:%s", kind ? kind : "", name ? name : "");
}

void ShaderFactory::SetExternalInfo(lua_State* L, const char* name, const char* kind)
{
	PushExternalInfoKey(L, name, kind);
	// Expects the value on top of the caller's stack and consumes it; the key is moved beneath it
	// because lua_settable wants key, then value.
	lua_insert(L, -2);
	lua_settable(L, LUA_REGISTRYINDEX);
}

void ShaderFactory::ClearExternalInfo(lua_State* L, const char* name, const char* kind)
{
	PushExternalInfoKey(L, name, kind);
	// Storing nil removes the entry, so the registry no longer keeps the value alive.
	lua_pushnil(L);
	lua_settable(L, LUA_REGISTRYINDEX);
}

} // namespace Vyr

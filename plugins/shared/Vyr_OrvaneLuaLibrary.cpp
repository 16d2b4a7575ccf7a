/*
 * Ties a C++ library object to the Lua library it provides. OpenInstance initializes the object,
 * has Open build the library, then stores the object in the registry as a userdata whose finalizer
 * deletes it. The getters supply the library's details, from metadata once a factory has made the
 * library and from defaults before that, unless a subclass overrides them. GetProperty finds the
 * object again through its closure's upvalue and passes the lookup on to ValueForKey.
 */
#include "Vyr_OrvaneLuaLibrary.h"

#include "orvane/OrvaneLibrary.h"

#include <cstdlib>
#include <cstring>

namespace Orvane
{

namespace
{

constexpr const char kMetatableName[] = "Orvane::LuaLibrary";

char* CopyText(const char* text)
{
	// strdup allocates with malloc, so the destructor releases these with free, not delete.
	return text ? strdup(text) : nullptr;
}

} // namespace

LuaLibraryMetadata::LuaLibraryMetadata(const char* name, const char* publisherId, int version, int revision) :
	name(CopyText(name)),
	publisherId(CopyText(publisherId)),
	version(version),
	revision(revision)
{
}

LuaLibraryMetadata::~LuaLibraryMetadata()
{
	std::free(name);
	std::free(publisherId);
}

LuaLibrary::LuaLibrary() :
	fMetadata(nullptr)
{
}

LuaLibrary::~LuaLibrary()
{
	delete fMetadata;
}

bool LuaLibrary::Initialize(lua_State*, void*)
{
	return true;
}

const char* LuaLibrary::GetName() const
{
	return fMetadata ? fMetadata->name : nullptr;
}

const char* LuaLibrary::GetPublisherId() const
{
	return fMetadata ? fMetadata->publisherId : kEnginePublisherId;
}

int LuaLibrary::GetVersion() const
{
	return fMetadata ? fMetadata->version : 0;
}

int LuaLibrary::GetRevision() const
{
	return fMetadata ? fMetadata->revision : 0;
}

int LuaLibrary::ValueForKey(lua_State*)
{
	return 0;
}

lua_CFunction LuaLibrary::GetFactory() const
{
	return nullptr;
}

const luaL_Reg* LuaLibrary::GetFunctions() const
{
	return nullptr;
}

int LuaLibrary::Open(lua_State* L)
{
	int n = 0;
	lua_CFunction factory = GetFactory();
	if (factory)
	{
		n = OrvaneLibraryNewWithFactory(L, factory, GetFunctions(), this);
		if (n > 0)
		{
			// The four fields land just above the library: with it at index 3, name is at 4 and
			// revision at 7.
			int library = lua_gettop(L);
			lua_getfield(L, library, "name");
			lua_getfield(L, library, "publisherId");
			lua_getfield(L, library, "version");
			lua_getfield(L, library, "revision");
			// The constructor copies the strings while they are still on the stack, since Lua may
			// collect them after lua_settop. A missing number reads as 0.
			LuaLibraryMetadata* metadata = new LuaLibraryMetadata(lua_tostring(L, library + 1), lua_tostring(L, library + 2),
				int(lua_tointeger(L, library + 3)), int(lua_tointeger(L, library + 4)));
			delete fMetadata;
			fMetadata = metadata;
			lua_settop(L, library);
		}
	}
	else
	{
		n = OrvaneLibraryNew(L, GetName(), GetPublisherId(), GetVersion(), GetRevision(), GetFunctions(), this);
	}
	if (n < 1)
	{
		return n;
	}
	lua_getfield(L, -1, "usesProviders");
	// Anything but nil counts here, even false.
	bool usesProviders = !lua_isnil(L, -1);
	lua_pop(L, 1);
	if (!usesProviders)
	{
		// Light userdata owns nothing, so the closure does not keep the object alive.
		lua_pushlightuserdata(L, this);
		lua_pushcclosure(L, GetProperty, 1);
		OrvaneLibrarySetExtension(L, -2);
	}
	return n;
}

int LuaLibrary::OpenInstance(lua_State* L, LuaLibrary* library)
{
	if (!L || !library)
	{
		delete library;
		return 0;
	}
	if (!library->Initialize(L, OrvaneLuaGetContext(L)))
	{
		delete library;
		return 0;
	}
	int n = library->Open(L);
	const char* name = library->GetName();
	if (!name)
	{
		delete library;
		return n;
	}
	// The registry entry keeps the userdata from being collected, so the object lasts until the
	// entry is replaced or the state closes.
	OrvaneLuaPushUserdata(L, library, kMetatableName);
	lua_setfield(L, LUA_REGISTRYINDEX, name);
	return n;
}

void LuaLibrary::InitializeMetatable(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
}

int LuaLibrary::Finalizer(lua_State* L)
{
	LuaLibrary** box = static_cast<LuaLibrary**>(luaL_checkudata(L, 1, kMetatableName));
	if (box && *box)
	{
		delete *box;
		*box = nullptr;
	}
	return 0;
}

LuaLibrary* LuaLibrary::GetLibrary(lua_State* L)
{
	return static_cast<LuaLibrary*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int LuaLibrary::GetProperty(lua_State* L)
{
	LuaLibrary* library = GetLibrary(L);
	return library ? library->ValueForKey(L) : 0;
}

} // namespace Orvane

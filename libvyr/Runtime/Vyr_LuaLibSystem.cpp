// The system library: registration, the directory constants, file arguments and paths,
// the proxy functions and the table's own properties. The other functions live beside
// this file by topic (Info, Preferences, Events).
#include "Runtime/Vyr_LuaLibSystem.h"

#include "Core/Vyr_DeviceOrientation.h"
#include "Core/Vyr_String.h"
#include "Display/Scene/Vyr_Display.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_MPlatformDevice.h"
#include "Runtime/Vyr_LuaLibSystemFunctions.h"
#include "Runtime/Vyr_Runtime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <strings.h>

namespace Vyr
{

namespace
{

// ScheduleNotification looks its metatable up under the same name, so the two strings must stay
// equal.
const char kNotificationMetatable[] = "notification";
const char kSystemMetatable[] = "LuaLibSystem";

// A string (or number) argument's bytes; null for other types and for text holding a NUL,
// which no file name of the platform can carry.
const char* ToFileName(lua_State* L, int index, size_t& length)
{
	// The type is tested first because lua_tolstring turns a number into a string in place. For
	// other types length is left untouched, so callers set it to zero beforehand.
	const int type = lua_type(L, index);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
	{
		return nullptr;
	}
	const char* name = lua_tolstring(L, index, &length);
	// Text such as "a\0b" has length 3 but strlen 1, and is refused.
	return std::strlen(name) == length ? name : nullptr;
}

int PathForFileFunction(lua_State* L)
{
	return LuaLibSystem::PathForFile(L, 0);
}

// Returns no value when the table cannot be used, and one value, possibly nil, when it can. The
// image flag is of no use to scripts here and is dropped.
int PathForTable(lua_State* L)
{
	bool isImage = false;
	return LuaLibSystem::ToFileArgTable(L, 1, isImage) ? 1 : 0;
}

// The system table's read-only properties; fields scripts set on the table shadow them.
int SystemIndex(lua_State* L)
{
	const char* key = lua_tostring(L, 2);
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	// Orientation needs only the platform, while launchOrientation below needs a runtime with a
	// display. When those are missing, the property reads as nil, like an unknown key.
	if (key != nullptr && std::strcmp(key, "orientation") == 0 && platform != nullptr)
	{
		lua_pushstring(L, DeviceOrientation::StringForType(platform->GetDevice().GetOrientation()));
		return 1;
	}
	Runtime* runtime = Runtime::FromLua(L);
	if (key != nullptr && std::strcmp(key, "launchOrientation") == 0 && runtime != nullptr && runtime->HasDisplay())
	{
		lua_pushstring(L, DeviceOrientation::StringForType(runtime->GetDisplay().GetLaunchOrientation()));
		return 1;
	}
	lua_pushnil(L);
	return 1;
}

// The __gc function of notification userdata. It clears the box after the release, so a handle is
// released once at most.
int CollectNotification(lua_State* L)
{
	void** box = static_cast<void**>(luaL_checkudata(L, 1, kNotificationMetatable));
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if (*box != nullptr && platform != nullptr)
	{
		platform->ReleaseNotification(*box);
		*box = nullptr;
	}
	return 0;
}

// Adds functions to the table on top of the stack, up to the entry with a null name. Each
// lua_setfield pops its function, so the table is on top again for the next one.
void RegisterAll(lua_State* L, const luaL_Reg* functions)
{
	for (; functions->name != nullptr; ++functions)
	{
		lua_pushcfunction(L, functions->func);
		lua_setfield(L, -2, functions->name);
	}
}

} // namespace

namespace LuaLibSystemFunctions
{

MPlatform* Platform(lua_State* L)
{
	return LuaContext::GetPlatform(L);
}

const luaL_Reg kPaths[] = {
	{"__proxyregister", LuaProxy::Register},
	{"pathForFile", PathForFileFunction},
	{"pathForTable", PathForTable},
	{nullptr, nullptr},
};

} // namespace LuaLibSystemFunctions

const char* LuaLibSystem::DirectoryConstantsBase()
{
	return Lua::DirectoryConstantsBase();
}

const char* LuaLibSystem::ToFileArgs(lua_State* L, int& index, int& kind)
{
	// Set before any test, so callers have a usable directory even when there is no name.
	kind = MPlatform::kResourceDirectory;
	size_t length = 0;
	const int type = lua_type(L, index);
	const char* name = (type == LUA_TSTRING || type == LUA_TNUMBER) ? lua_tolstring(L, index, &length) : nullptr;
	if (name == nullptr)
	{
		return nullptr;
	}
	// With a name at 1 and a directory constant at 2, index ends at 3; without the constant it
	// ends at 2. When there is no name it does not move.
	++index;
	if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
	{
		kind = Lua::ToDirectory(L, index, MPlatform::kResourceDirectory);
		++index;
	}
	return name;
}

bool LuaLibSystem::ToFileArgTable(lua_State* L, int index, bool& isImage)
{
	isImage = false;
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if (!lua_istable(L, index) || platform == nullptr)
	{
		return false;
	}
	// Made absolute because the fields read below stay on the stack. With three values, -1 becomes
	// 3; left at -1, the second lookup would hit the file name instead of the table.
	index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
	const int top = lua_gettop(L);
	lua_getfield(L, index, "filename");
	size_t length = 0;
	const char* name = ToFileName(L, -1, length);
	lua_getfield(L, index, "baseDir");
	const bool hasDirectory = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
	// Unlike PathForFile, this reader insists on a directory constant. Each way out resets the
	// stack to top, so a failure leaves nothing behind.
	if (name == nullptr || length > kMaxFileNameLength || !hasDirectory)
	{
		lua_settop(L, top);
		return false;
	}
	const int kind = Lua::ToDirectory(L, -1, MPlatform::kResourceDirectory);
	lua_getfield(L, index, "type");
	const char* type = lua_tostring(L, -1);
	String path;
	// The name and the type point into Lua strings, so both are used before lua_settop drops the
	// values that keep them alive.
	platform->PathForFile(name, kind, 0, path);
	isImage = type != nullptr && strcasecmp(type, "image") == 0;
	lua_settop(L, top);
	// A resource that is not there has no path: the slot holds nil.
	if (path.GetString() == nullptr)
	{
		lua_pushnil(L);
	}
	else
	{
		lua_pushstring(L, path.GetString());
	}
	return true;
}

int LuaLibSystem::PathForFile(lua_State* L, int offset)
{
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	size_t length = 0;
	const char* name = ToFileName(L, offset + 1, length);
	// Counts bytes: 127 pass, while 128 return no value at all, not even nil. The test comes
	// before the null test, so it also holds for a long name with a NUL inside.
	if (length > kMaxFileNameLength)
	{
		return 0;
	}
	const int directoryType = lua_type(L, offset + 2);
	if (directoryType != LUA_TNONE && directoryType != LUA_TNIL && directoryType != LUA_TLIGHTUSERDATA)
	{
		// The warning does not end the call: the lookup below goes on, with the resource directory
		// as its default.
		OrvaneLuaWarning(L, "system.pathForFile: invalid base directory (expected constant got a %s)",
			lua_typename(L, directoryType));
	}
	const int kind = Lua::ToDirectory(L, offset + 2, MPlatform::kResourceDirectory);
	// A true third argument asks the platform to test that the file exists; a missing, nil or
	// false one gives no flags.
	const unsigned flags = lua_type(L, offset + 3) != LUA_TNONE && lua_toboolean(L, offset + 3) ? MPlatform::kTestFileExists : 0;
	// The type tells a name that was given but refused from one left out. The first gives nil; the
	// second goes to the platform as null.
	const int nameType = lua_type(L, offset + 1);
	// A name the platform cannot carry names no file; asking with null would answer the directory.
	if (platform == nullptr || (name == nullptr && (nameType == LUA_TSTRING || nameType == LUA_TNUMBER)))
	{
		lua_pushnil(L);
		return 1;
	}
	String path;
	platform->PathForFile(name, kind, flags, path);
	if (path.GetString() == nullptr)
	{
		lua_pushnil(L);
	}
	else
	{
		lua_pushstring(L, path.GetString());
	}
	return 1;
}

void LuaLibSystem::Initialize(lua_State* L)
{
	const int top = lua_gettop(L);
	static const luaL_Reg kNone[] = {{nullptr, nullptr}};
	// An empty list creates the global table and leaves it on top of the stack, where the steps
	// below fill it through index -2.
	luaL_register(L, "system", kNone);
	for (const luaL_Reg* functions : {LuaLibSystemFunctions::kPaths, LuaLibSystemFunctions::kEvents,
			 LuaLibSystemFunctions::kInfo, LuaLibSystemFunctions::kPreferences, LuaLibSystemFunctions::kServices})
	{
		RegisterAll(L, functions);
	}
	// Closures over the keys and the metatable that every property access needs.
	LuaProxy::PushIndex(L);
	lua_setfield(L, -2, "__proxyindex");
	LuaProxy::PushNewIndex(L);
	lua_setfield(L, -2, "__proxynewindex");

	static const struct
	{
		const char* name;
		int kind;
	} kDirectories[] = {
		{"DocumentsDirectory", MPlatform::kDocumentsDirectory},
		{"TemporaryDirectory", MPlatform::kTemporaryDirectory},
		{"ResourceDirectory", MPlatform::kResourceDirectory},
		{"CachesDirectory", MPlatform::kCachesDirectory},
		{"SystemCachesDirectory", MPlatform::kSystemCachesDirectory},
		{"PluginsDirectory", MPlatform::kPluginsDirectory},
		{"VirtualTexturesDirectory", MPlatform::kVirtualTexturesDirectory},
		{"ApplicationSupportDirectory", MPlatform::kApplicationSupportDirectory},
	};
	for (const auto& directory : kDirectories)
	{
		// Constants are light userdata, the type by which ToFileArgs, ToFileArgTable and
		// PathForFile recognise a directory.
		lua_pushlightuserdata(L, UserdataForEnum(DirectoryConstantsBase(), directory.kind));
		lua_setfield(L, -2, directory.name);
	}

	// Created at registration so that ScheduleNotification finds it; without it a dropped
	// notification would not be released.
	luaL_newmetatable(L, kNotificationMetatable);
	lua_pushcfunction(L, CollectNotification);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);

	luaL_newmetatable(L, kSystemMetatable);
	lua_pushcfunction(L, SystemIndex);
	lua_setfield(L, -2, "__index");
	// Takes the metatable off the stack and attaches it to the system table below. Lua then calls
	// SystemIndex only for keys the table lacks.
	lua_setmetatable(L, -2);
	lua_settop(L, top);
}

} // namespace Vyr

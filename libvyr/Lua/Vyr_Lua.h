// The Lua glue: the small operations the engine and the exported C interface use
// for references, metatables, modules, protected calls, errors and events.
#pragma once

#include "Lua/Vyr_LuaContext.h"

#include "lua.h"
#include "lauxlib.h"

#include <algorithm>
#include <cstdarg>
#include <string>

namespace Vyr
{

class DisplayObject;
class LuaContext;
class LuaProxyVTable;
class MPlatform;
class String;

class Lua
{
public:
	// Registry keys under which the context records its main thread and the runtime's critical section.
	static constexpr const char* kThreadKey = "_orvane.thread.libvyr/Vyr_Lua";
	static constexpr const char* kCriticalSectionKey = "_orvane.criticalSection.libvyr/Vyr_Lua";
	static constexpr const char* kGlobalContextKey = "OrvaneGlobalContext";
	// Registry key of the weak-valued table from a wrapper's address to its Lua userdata.
	static constexpr const char* kUserdataWrapperKey = "userdataWrapper";

	// A value held in the registry by NewRef.
	struct Ref
	{
		int table;
		int reference;
	};
	struct ModuleLoader
	{
		const char* name;
		lua_CFunction loader;
	};
	using ChunkLoader = int (*)(lua_State* L);
	using ArgumentPusher = int (*)(lua_State* L);

	// Status labels of error reports.
	static const char* LabelForStatus(int status);
	// The base of the directory constants: the constant of directory kind k is base + k
	// (Vyr::UserdataForEnum), for the 12 kinds of MPlatform::Directory.
	static const char* DirectoryConstantsBase();
	// The kind of the directory constant at index, else defaultKind.
	static int ToDirectory(lua_State* L, int index, int defaultKind = 0);

	static lua_State* New(bool openStandardLibraries);
	static void Delete(lua_State* L);
	static lua_State* GetOrvaneThread(lua_State* L);
	static void InitializeContext(lua_State* L, void* context, const char* metatableName);
	static void* GetContext(lua_State* L);
	static int Normalize(lua_State* L, int index);
	// Writes the value at index as the JSON member "key": value into buffer from position;
	// tables are written member by member. Answers the characters written.
	static int PropertyToJSON(lua_State* L, int index, const char* key, char* buffer, size_t size, int position);

	static Ref* NewRef(lua_State* L, int index);
	static void DeleteRef(lua_State* L, Ref* ref);
	static bool EqualRef(lua_State* L, const Ref* ref, int index);

	static void PushRuntime(lua_State* L);
	static bool IsListener(lua_State* L, int index, const char* eventName);
	static void PushCachedFunction(lua_State* L, lua_CFunction function);

	static void NewGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer);
	static void NewMetatable(lua_State* L, const char* name, const luaL_Reg functions[]);
	static void InitializeGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer);
	static void InitializeMetatable(lua_State* L, const char* name, const luaL_Reg functions[]);
	static void PushUserdata(lua_State* L, void* pointer, const char* metatableName);
	static void* ToUserdata(lua_State* L, int index);
	static void* CheckUserdata(lua_State* L, int index, const char* metatableName);

	static void RegisterModuleLoader(lua_State* L, const char* name, lua_CFunction loader, int nupvalues);
	static void RegisterModuleLoaders(lua_State* L, const ModuleLoader loaders[], int count, int nupvalues);
	static int OpenModule(lua_State* L, lua_CFunction chunkLoader);
	// The module opener of one embedded chunk, for a preload table: OpenModule with Loader.
	template <ChunkLoader Loader>
	static int OpenEmbedded(lua_State* L)
	{
		return OpenModule(L, Loader);
	}
	static void InsertPackageLoader(lua_State* L, lua_CFunction loader, int position, void* upvalue);
	static bool RequireModule(lua_State* L, const char* name);

	static void CopyTable(lua_State* to, lua_State* from, int index);
	static void CopyValue(lua_State* to, lua_State* from, int index);
	static void SetNumberField(lua_State* L, const char* key, size_t keyLength, lua_Number value);

	// Reads a file name (a string or number) at index and, when a light userdata follows,
	// its directory kind (not a directory constant, or kind 12 and above: the resource
	// directory); result := the platform's path for them, or empty without a file name.
	// Answers the index after the arguments consumed (index itself without a file name).
	static int PathForFileArgs(lua_State* L, MPlatform& platform, int index, String& result);
	// The display object behind the proxy table at index when its property table is the
	// given one, else null. Defined with the display objects' Lua side, which knows the type.
	static DisplayObject* GetDisplayObjectWithVTable(lua_State* L, int index, const LuaProxyVTable* propertyTable);
	// Pushes the "userdataWrapper" table of the registry, making it on first use.
	static void PushUserdataWrapperTable(lua_State* L);
	// Pushes the registry table at key, made on first use with weak values, so that Lua
	// alone decides when what it caches goes.
	static void PushWeakValuedRegistryTable(lua_State* L, const char* key);

	// Protected calls and error reports.
	static void SetErrorHandler(lua_CFunction handler);
	static lua_CFunction GetErrorHandler(lua_CFunction defaultHandler);
	static int DoCall(lua_State* L, int narg, int nresults);
	static int DoCallWithTraceback(lua_State* L, int narg, int nresults);
	static int TracebackHandler(lua_State* L);
	static int ReportError(lua_State* L, const char* label, bool raiseEvent);
	static int DoBuffer(lua_State* L, ChunkLoader loader, ArgumentPusher pusher);
	static int DoFile(lua_State* L, const char* path, int narg, bool clear);
	// luaL_loadfile, the chunk named by its path in the game's folder when it lies there.
	static int LoadFile(lua_State* L, const char* path);
	// The game's folder, whose scripts (also those require finds) are named from it.
	static void SetGameFolder(lua_State* L, const std::string& folder);
	static int CallFunction(lua_State* L, const char* signature, const char* methodName, ...);
	static int CallFunctionV(lua_State* L, const char* signature, va_list arguments, const char* methodName);

	// Events as Lua tables.
	static void NewEvent(lua_State* L, const char* name);
	static void DispatchEvent(lua_State* L, const Ref* listener, int nresults);
	static void DispatchRuntimeEvent(lua_State* L, int nresults);
	static int RuntimeDispatchEvent(lua_State* L, int index, int nresults);
	static void AddOrvaneViewListener(lua_State* L, lua_CFunction listener, void* userdata);

	static void DisableParserFunctions(lua_State* L);
};

// A native object that Lua holds as a boxed userdata of the wrapper. The userdata lives in
// the weak "userdataWrapper" table while Lua holds it; the wrapper touches the state only
// while its handle reports the state alive.
class LuaUserdataWrapper
{
public:
	// Makes the userdata (with the registered metatable of the name, none when null) and enters it.
	LuaUserdataWrapper(const LuaStateHandle& handle, void* object, const char* metatableName);
	// Removes the entry while the state lives; a userdata Lua still holds then boxes null.
	~LuaUserdataWrapper();
	LuaUserdataWrapper(const LuaUserdataWrapper&) = delete;
	LuaUserdataWrapper& operator=(const LuaUserdataWrapper&) = delete;

	// The shared, empty wrapper of objects detached from Lua: no state, no object.
	static LuaUserdataWrapper& GetNullWrapper();

	// Pushes the userdata onto the wrapper's state; false with nothing pushed when the state
	// is gone or Lua no longer holds the userdata.
	bool Push() const;
	void* GetObject() const { return fObject; }
	// The native object is gone; the userdata stays, reaching nothing.
	void ForgetObject() { fObject = nullptr; }
	lua_State* GetState() const { return fHandle.Get(); }

private:
	LuaUserdataWrapper() :
		fHandle{AliveMarker(), nullptr},
		fObject(nullptr)
	{
	}

	LuaStateHandle fHandle;
	void* fObject;
};

// Logs when the stack top at the end of a scope differs from the one at its start.
class LuaStackCheck
{
public:
	LuaStackCheck(lua_State* L, const char* label, int extraValues = 0);
	~LuaStackCheck();
	LuaStackCheck(const LuaStackCheck&) = delete;
	LuaStackCheck& operator=(const LuaStackCheck&) = delete;

private:
	lua_State* fL;
	const char* fLabel;
	int fExpectedTop;
};

// A number argument as an int: truncated, NaN as 0, held within int's range, so that no number a
// script passes makes an undefined conversion.
inline int ToClampedInt(lua_State* L, int index)
{
	const lua_Number n = lua_tonumber(L, index);
	return n == n ? int(std::clamp<lua_Number>(n, -2147483648.0, 2147483647.0)) : 0;
}

// Enum constants as light userdata: value i of a family is the address of character i of its base text.
inline void* UserdataForEnum(const char* base, int value)
{
	return const_cast<char*>(base + value);
}
inline bool IsEnumUserdata(const char* base, const void* p, int count)
{
	const char* c = static_cast<const char*>(p);
	return c >= base && c - base < count;
}
inline int EnumForUserdata(const char* base, const void* p, int count, int defaultValue)
{
	return IsEnumUserdata(base, p, count) ? int(static_cast<const char*>(p) - base) : defaultValue;
}

} // namespace Vyr

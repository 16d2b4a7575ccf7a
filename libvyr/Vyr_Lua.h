// The Lua glue: the small operations the engine and the exported C interface use
// for references, metatables, modules, protected calls, errors and events.
#pragma once

#include "lua.h"
#include "lauxlib.h"

#include <cstdarg>

namespace Vyr
{

class LuaContext;

class Lua
{
public:
	// Registry keys under which the context records its main thread and the runtime's critical section.
	static constexpr const char* kThreadKey = "_orvane.thread.libvyr/Vyr_Lua";
	static constexpr const char* kCriticalSectionKey = "_orvane.criticalSection.libvyr/Vyr_Lua";
	static constexpr const char* kGlobalContextKey = "OrvaneGlobalContext";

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

	static lua_State* New(bool openStandardLibraries);
	static void Delete(lua_State* L);
	static lua_State* GetOrvaneThread(lua_State* L);
	static void InitializeContext(lua_State* L, void* context, const char* metatableName);
	static void* GetContext(lua_State* L);
	static int Normalize(lua_State* L, int index);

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
	static void InsertPackageLoader(lua_State* L, lua_CFunction loader, int position, void* upvalue);
	static bool RequireModule(lua_State* L, const char* name);

	static void CopyTable(lua_State* to, lua_State* from, int index);
	static void CopyValue(lua_State* to, lua_State* from, int index);
	static void SetNumberField(lua_State* L, const char* key, size_t keyLength, lua_Number value);

	// Protected calls and error reports.
	static void SetErrorHandler(lua_CFunction handler);
	static lua_CFunction GetErrorHandler(lua_CFunction defaultHandler);
	static int DoCall(lua_State* L, int narg, int nresults);
	static int DoCallWithTraceback(lua_State* L, int narg, int nresults);
	static int TracebackHandler(lua_State* L);
	static int ReportError(lua_State* L, const char* label, bool raiseEvent);
	static int DoBuffer(lua_State* L, ChunkLoader loader, ArgumentPusher pusher);
	static int DoFile(lua_State* L, const char* path, int narg, bool clear);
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

// The exported C interface through which compiled plug-ins reach the engine's Lua state:
// references, events, boxed pointers, module loaders, protected calls and log lines.
#pragma once

#include "lua.h"
#include "lauxlib.h"

#include <stdarg.h>
#include <stddef.h>

// Default visibility keeps a symbol in the dynamic symbol table even when the engine is built with
// hidden visibility, so that separately compiled plug-ins can resolve it.
#define ORVANE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C"
{
#endif

	// A value kept in the registry; made by OrvaneLuaNewRef, freed by OrvaneLuaDeleteRef.
	typedef struct OrvaneLuaRefRecord* OrvaneLuaRef;

	// This type, the next one and lua_CFunction share one signature, so the compiler accepts any
	// of them in place of another, such as the two callbacks of OrvaneLuaDoBuffer swapped.
	typedef int (*OrvaneLuaChunkLoader)(lua_State* L);
	typedef int (*OrvaneLuaArgumentPusher)(lua_State* L);

	ORVANE_EXPORT lua_State* OrvaneLuaGetOrvaneThread(lua_State* L);
	ORVANE_EXPORT lua_State* OrvaneLuaNew(int flags);
	ORVANE_EXPORT void OrvaneLuaDelete(lua_State* L);
	// A negative Lua index counts from the top and so shifts with each push: with three values, -1
	// is slot 3, but after one more push slot 3 is -2.
	ORVANE_EXPORT int OrvaneLuaNormalize(lua_State* L, int index);
	ORVANE_EXPORT void OrvaneLuaInitializeContext(lua_State* L, void* context, const char* metatableName);
	// The result is untyped: the caller must cast it to the type it really has, and the compiler
	// cannot catch a wrong cast.
	ORVANE_EXPORT void* OrvaneLuaGetContext(lua_State* L);

	ORVANE_EXPORT OrvaneLuaRef OrvaneLuaNewRef(lua_State* L, int index);
	// The reference is an opaque pointer, not the int that luaL_ref answers, so the two kinds
	// cannot be mixed without a compiler diagnostic.
	ORVANE_EXPORT void OrvaneLuaDeleteRef(lua_State* L, OrvaneLuaRef ref);
	ORVANE_EXPORT int OrvaneLuaEqualRef(lua_State* L, OrvaneLuaRef ref, int index);

	ORVANE_EXPORT void OrvaneLuaNewEvent(lua_State* L, const char* eventName);
	// The listener is named by a reference, not by a stack index as in OrvaneLuaIsListener.
	ORVANE_EXPORT void OrvaneLuaDispatchEvent(lua_State* L, OrvaneLuaRef listenerRef, int nresults);
	ORVANE_EXPORT void OrvaneLuaDispatchRuntimeEvent(lua_State* L, int nresults);
	ORVANE_EXPORT int OrvaneLuaRuntimeDispatchEvent(lua_State* L, int index);
	ORVANE_EXPORT int OrvaneLuaIsListener(lua_State* L, int index, const char* eventName);
	ORVANE_EXPORT void OrvaneLuaPushRuntime(lua_State* L);

	ORVANE_EXPORT void OrvaneLuaNewGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer);
	ORVANE_EXPORT void OrvaneLuaNewMetatable(lua_State* L, const char* name, const luaL_Reg methods[]);
	ORVANE_EXPORT void OrvaneLuaInitializeGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer);
	// methods has no count; by Lua's convention a {NULL, NULL} entry ends it.
	ORVANE_EXPORT void OrvaneLuaInitializeMetatable(lua_State* L, const char* name, const luaL_Reg methods[]);
	ORVANE_EXPORT void OrvaneLuaPushUserdata(lua_State* L, void* pointer, const char* metatableName);
	ORVANE_EXPORT void* OrvaneLuaToUserdata(lua_State* L, int index);
	// Unlike OrvaneLuaToUserdata, this takes the metatable name the value is expected to have;
	// with the other, the caller has to know the pointer's type by itself.
	ORVANE_EXPORT void* OrvaneLuaCheckUserdata(lua_State* L, int index, const char* metatableName);

	ORVANE_EXPORT void OrvaneLuaRegisterModuleLoader(lua_State* L, const char* name, lua_CFunction loader, int nupvalues);
	ORVANE_EXPORT void OrvaneLuaRegisterModuleLoaders(lua_State* L, const luaL_Reg list[], int nupvalues);
	ORVANE_EXPORT int OrvaneLuaOpenModule(lua_State* L, lua_CFunction chunkLoader);
	ORVANE_EXPORT void OrvaneLuaInsertPackageLoader(lua_State* L, lua_CFunction loader, int position);
	ORVANE_EXPORT int OrvaneLuaPushModule(lua_State* L, const char* name);

	ORVANE_EXPORT lua_CFunction OrvaneLuaGetErrorHandler(void);
	// The handler is a bare C function pointer, so no upvalues can travel with it.
	ORVANE_EXPORT void OrvaneLuaSetErrorHandler(lua_CFunction handler);
	ORVANE_EXPORT int OrvaneLuaDoCall(lua_State* L, int nargs, int nresults);
	ORVANE_EXPORT int OrvaneLuaDoBuffer(lua_State* L, OrvaneLuaChunkLoader chunkLoader, OrvaneLuaArgumentPusher pushArgs);
	ORVANE_EXPORT int OrvaneLuaDoFile(lua_State* L, const char* path, int nargs, int clearResults);

	// The prefix and the Lua position are written as text; only format is a format.
	ORVANE_EXPORT void OrvaneLuaLogPrefixV(lua_State* L, const char* prefix, const char* format, va_list arguments)
		__attribute__((format(printf, 3, 0)));
	// Format checking starts at the third parameter, so a percent sign in prefix is not treated as
	// a conversion.
	ORVANE_EXPORT void OrvaneLuaLogPrefix(lua_State* L, const char* prefix, const char* format, ...)
		__attribute__((format(printf, 3, 4)));
	ORVANE_EXPORT void OrvaneLuaLog(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
	ORVANE_EXPORT void OrvaneLuaLogV(lua_State* L, const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
	ORVANE_EXPORT void OrvaneLuaWarning(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
	ORVANE_EXPORT void OrvaneLuaError(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));

	// The caller provides the storage and states its capacity in size. position is a signed int
	// while size is unsigned, so a comparison of the two converts a negative position to a huge
	// value.
	ORVANE_EXPORT int OrvaneLuaPropertyToJSON(lua_State* L, int index, const char* key, char* buffer, size_t size, int position);

#ifdef __cplusplus
}
#endif

// The exported library interface: plug-in libraries and providers as Lua "OrvaneLibrary"
// instances, calls of their functions by signature, the standard event keys and the log.
#pragma once

#include "orvane/OrvaneLua.h"

#ifdef __cplusplus
// C linkage keeps the symbol names unmangled, so C and C++ plug-ins link to them alike. It also
// rules out overloading, so the va_list forms below need names of their own.
extern "C"
{
#endif

	ORVANE_EXPORT const char* OrvaneEventNameKey(void);
	ORVANE_EXPORT const char* OrvaneEventProviderKey(void);
	ORVANE_EXPORT const char* OrvaneEventPhaseKey(void);
	ORVANE_EXPORT const char* OrvaneEventTypeKey(void);
	ORVANE_EXPORT const char* OrvaneEventResponseKey(void);
	ORVANE_EXPORT const char* OrvaneEventIsErrorKey(void);
	ORVANE_EXPORT const char* OrvaneEventErrorCodeKey(void);
	ORVANE_EXPORT const char* OrvaneEventDataKey(void);
	ORVANE_EXPORT const char* OrvaneEventAdsRequestName(void);
	ORVANE_EXPORT const char* OrvaneEventGameNetworkName(void);
	ORVANE_EXPORT const char* OrvaneEventPopupName(void);
	ORVANE_EXPORT const char* OrvaneLibraryClassName(void);
	ORVANE_EXPORT const char* OrvaneVersionBuildString(void);

	// Makes "OrvanePrototype", "OrvaneLibrary" and "OrvaneProvider" requirable.
	ORVANE_EXPORT int OrvaneLibraryInitialize(lua_State* L);
	// functions comes without a count, so by Lua's convention for luaL_Reg arrays it ends with a
	// {NULL, NULL} entry.
	ORVANE_EXPORT int OrvaneLibraryNew(lua_State* L, const char* name, const char* publisherId, int version, int revision,
		const luaL_Reg functions[], void* context);
	ORVANE_EXPORT int OrvaneLibraryNewWithFactory(lua_State* L, lua_CFunction factory, const luaL_Reg functions[], void* context);
	ORVANE_EXPORT void OrvaneLibrarySetExtension(lua_State* L, int index);
	ORVANE_EXPORT void OrvaneLibraryProviderDefine(lua_State* L, const char* libraryName);
	// Three strings in a row: swapping two of them still compiles, so keep the order library,
	// provider, publisher.
	ORVANE_EXPORT int OrvaneLibraryProviderNew(lua_State* L, const char* libraryName, const char* providerName,
		const char* publisherId);
	ORVANE_EXPORT void OrvaneLibraryPushProperty(lua_State* L, const char* libraryName, const char* key);
	// C's default promotions apply to the arguments after signature: a float arrives as a double,
	// a short as an int. The compiler does not compare them with signature, so a mismatch goes
	// unreported.
	ORVANE_EXPORT int OrvaneLibraryCallFunction(lua_State* L, const char* libraryName, const char* functionName,
		const char* signature, ...);
	// After the call the caller's va_list is indeterminate if the callee read from it: take a
	// va_copy first to walk the arguments twice.
	ORVANE_EXPORT int OrvaneLibraryCallFunctionV(lua_State* L, const char* libraryName, const char* functionName,
		const char* signature, va_list arguments);
	ORVANE_EXPORT int OrvaneLibraryCallMethod(lua_State* L, const char* libraryName, const char* methodName,
		const char* signature, ...);
	ORVANE_EXPORT int OrvaneLibraryCallMethodV(lua_State* L, const char* libraryName, const char* methodName,
		const char* signature, va_list arguments);

	ORVANE_EXPORT int OrvaneLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
	// The 0 marks arguments hidden in a va_list: the compiler can check the format string but not
	// their types.
	ORVANE_EXPORT void OrvaneLogV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

#ifdef __cplusplus
}
#endif

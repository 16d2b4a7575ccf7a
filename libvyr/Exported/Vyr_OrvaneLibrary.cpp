// The OrvaneLibrary* functions: libraries and providers made from the embedded
// "OrvaneLibrary" and "OrvaneProvider" classes, and calls of library functions.

#include "orvane/OrvaneLibrary.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaIndexChecks.h"
#include "Vyr_OrvaneLibraryChunks.h"

#include <cstring>
#include <string>

namespace
{

// Builds libraries and providers as Lua objects and calls their functions from a signature string.
// OrvaneLibraryInitialize registers the loaders of the embedded modules; the other functions reach
// those modules by name through OrvaneLuaPushModule, so registration has to come first. A new
// library starts as a plain table of functions and fields that is then handed to the library
// class's "new". Providers go through a base class per library, registered by
// OrvaneLibraryProviderDefine and created by ProviderClassLoader. The native side keeps no mutable
// state of its own: everything lives in the Lua state.
constexpr const char kLibraryModule[] = "OrvaneLibrary";
constexpr const char kProviderModule[] = "OrvaneProvider";

// Gives each library its own base provider module: "ads" becomes "OrvaneProvider.ads". The name
// must not be null, which both callers check.
std::string ProviderModuleName(const char* libraryName)
{
	return std::string(kProviderModule) + "." + libraryName;
}

// Each function becomes a closure over the context when there is one.
void RegisterFunctions(lua_State* L, const luaL_Reg functions[], void* context)
{
	if (!functions)
	{
		return;
	}
	// The first entry lacking a name or a function ends the list, so a half-filled entry hides
	// those after it.
	for (const luaL_Reg* entry = functions; entry->name && entry->func; ++entry)
	{
		if (context)
		{
			// The context becomes upvalue 1 of the closure.
			lua_pushlightuserdata(L, context);
			lua_pushcclosure(L, entry->func, 1);
		}
		else
		{
			lua_pushcfunction(L, entry->func);
		}
		// The receiving table must be on top on entry; the function just pushed moves it to -2.
		lua_setfield(L, -2, entry->name);
	}
}

// Whether the value at index answers true to instanceOf(OrvaneLibrary); the stack is unchanged.
bool IsLibrary(lua_State* L, int index)
{
	// The pushes below would shift a relative index, so an absolute one is needed.
	index = Vyr::Lua::Normalize(L, index);
	if (!lua_istable(L, index))
	{
		return false;
	}
	int top = lua_gettop(L);
	bool result = false;
	lua_getfield(L, index, "instanceOf");
	if (lua_isfunction(L, -1) && OrvaneLuaPushModule(L, kLibraryModule))
	{
		// The stack holds instanceOf and the class; copying the value and swapping the two makes
		// the value the receiver and the class its argument.
		lua_pushvalue(L, index);
		lua_insert(L, -2);
		// Only a real boolean true counts; a truthy 1 or a string does not.
		result = OrvaneLuaDoCall(L, 2, 1) == 0 && lua_isboolean(L, -1) && lua_toboolean(L, -1);
	}
	lua_settop(L, top);
	return result;
}

// The signature's letters are known and its stack arguments name values of the stack.
bool IsValidSignature(lua_State* L, const char* signature, va_list arguments)
{
	// Reading uses up a va_list, and the caller's list is still needed for the call itself, so the
	// check walks a copy.
	va_list copy;
	va_copy(copy, arguments);
	bool valid = true;
	const char* letter = signature;
	// Each letter takes its argument from the list in turn. For "dp>b", d reads an int, p reads an
	// int that must be a readable index, and ">" ends the walk. An unknown letter must stop it,
	// since the type to read next is unknown.
	for (; valid && *letter && *letter != '>'; ++letter)
	{
		switch (*letter)
		{
		case 'b':
		case 'd':
			(void)va_arg(copy, int);
			break;
		case 'f':
			(void)va_arg(copy, double);
			break;
		case 'l':
			(void)va_arg(copy, void*);
			break;
		case 's':
			(void)va_arg(copy, const char*);
			break;
		case 'p':
		case 't':
		{
			int index = va_arg(copy, int);
			valid = Vyr::IsReadableIndex(L, index);
			break;
		}
		default:
			valid = false;
			break;
		}
	}
	va_end(copy);
	if (valid && *letter == '>')
	{
		// The letters after ">" are not checked here, but a second ">" makes the signature
		// invalid.
		valid = std::strchr(letter + 1, '>') == nullptr;
	}
	if (!valid)
	{
		Vyr_Log("ERROR: invalid call signature '%s'\n", signature);
	}
	return valid;
}

// The glue's call, answering 0 and leaving the caller's stack when no results came.
int CallWithSignature(lua_State* L, int top, const char* signature, va_list arguments, const char* methodName)
{
	// top is the height before the module or function was pushed. With top 3 and 2 results the
	// height must be 5; at another height everything above top is dropped and 0 is answered.
	int n = Vyr::Lua::CallFunctionV(L, signature, arguments, methodName);
	if (lua_gettop(L) != top + n)
	{
		lua_settop(L, top);
		return 0;
	}
	return n;
}

// Runs as a module's loader, with the module's name as argument 1. It calls OrvaneProvider's
// newClass with that name and returns the class as the module's value.
int ProviderClassLoader(lua_State* L)
{
	const char* moduleName = lua_tostring(L, 1);
	if (!moduleName || !OrvaneLuaPushModule(L, kProviderModule))
	{
		return 0;
	}
	lua_getfield(L, -1, "newClass");
	// newClass goes beneath the provider module, which so becomes the receiver, with the name
	// after it.
	lua_insert(L, -2);
	lua_pushstring(L, moduleName);
	if (OrvaneLuaDoCall(L, 2, 1) != 0)
	{
		Vyr_Log("ERROR: Could not define a new provider class (%s).\n", moduleName);
		return 0;
	}
	return 1;
}

} // namespace

// C linkage keeps these names unmangled. The strings returned by the getters below have static
// storage, so callers must not free them.
extern "C"
{
	const char* OrvaneEventNameKey(void)
	{
		return "name";
	}
	const char* OrvaneEventProviderKey(void)
	{
		return "provider";
	}
	const char* OrvaneEventPhaseKey(void)
	{
		return "phase";
	}
	const char* OrvaneEventTypeKey(void)
	{
		return "type";
	}
	const char* OrvaneEventResponseKey(void)
	{
		return "response";
	}
	const char* OrvaneEventIsErrorKey(void)
	{
		return "isError";
	}
	const char* OrvaneEventErrorCodeKey(void)
	{
		return "errorCode";
	}
	const char* OrvaneEventDataKey(void)
	{
		return "data";
	}
	const char* OrvaneEventAdsRequestName(void)
	{
		return "adsRequest";
	}
	const char* OrvaneEventGameNetworkName(void)
	{
		return "gameNetwork";
	}
	const char* OrvaneEventPopupName(void)
	{
		return "popup";
	}
	const char* OrvaneLibraryClassName(void)
	{
		return kLibraryModule;
	}
	const char* OrvaneVersionBuildString(void)
	{
		return "2025.3718";
	}

	int OrvaneLibraryInitialize(lua_State* L)
	{
		if (!L)
		{
			return 0;
		}
		Vyr::LuaStackCheck check(L, "OrvaneLibraryInitialize");
		// OpenEmbedded turns each embedded chunk into a function that fits the list. The null
		// entry ends it.
		static const luaL_Reg kLoaders[] = {
			{"OrvanePrototype", Vyr::Lua::OpenEmbedded<OrvanePluginLuaLoad_OrvanePrototype>},
			{kLibraryModule, Vyr::Lua::OpenEmbedded<OrvanePluginLuaLoad_OrvaneLibrary>},
			{kProviderModule, Vyr::Lua::OpenEmbedded<OrvanePluginLuaLoad_OrvaneProvider>},
			{nullptr, nullptr},
		};
		OrvaneLuaRegisterModuleLoaders(L, kLoaders, 0);
		return 0;
	}

	int OrvaneLibraryNew(lua_State* L, const char* name, const char* publisherId, int version, int revision,
		const luaL_Reg functions[], void* context)
	{
		if (!L)
		{
			return 0;
		}
		// Four hash places are reserved for name, publisherId, version and revision; functions
		// make the table grow.
		lua_createtable(L, 0, 4);
		int library = lua_gettop(L);
		// Functions go in before the fields, so a function named "version" is overwritten by the
		// number.
		RegisterFunctions(L, functions, context);
		if (name)
		{
			lua_pushstring(L, name);
			lua_setfield(L, library, "name");
		}
		else
		{
			// A missing name or publisher is logged only; the library is still made without that
			// field.
			Vyr_Log("ERROR: %s must have a 'name' parameter.\n", "OrvaneLibraryNew");
		}
		if (publisherId)
		{
			lua_pushstring(L, publisherId);
			lua_setfield(L, library, "publisherId");
		}
		else
		{
			Vyr_Log("ERROR: %s must have a 'publisherId' parameter.\n", "OrvaneLibraryNew");
		}
		lua_pushinteger(L, version);
		lua_setfield(L, library, "version");
		lua_pushinteger(L, revision);
		lua_setfield(L, library, "revision");
		if (OrvaneLuaPushModule(L, kLibraryModule))
		{
			lua_getfield(L, -1, "new");
			lua_insert(L, -2);
			lua_pushvalue(L, library);
			OrvaneLuaDoCall(L, 2, 1);
		}
		// The table itself is the result and what "new" returned is dropped, so the class's work
		// shows only in changes to that table.
		lua_settop(L, library);
		return 1;
	}

	int OrvaneLibraryNewWithFactory(lua_State* L, lua_CFunction factory, const luaL_Reg functions[], void* context)
	{
		if (!L || !factory)
		{
			return 0;
		}
		int top = lua_gettop(L);
		int pushed = factory(L);
		// A module opener takes the values below it as its arguments: the pushed values are
		// counted from the new top.
		int newTop = lua_gettop(L);
		// base is the height to keep below the factory's results. With 2 values before and 1
		// pushed, newTop is 3 and base 2; a factory that cleared the stack first gives newTop 1
		// and base 0. If the count is impossible, the lower of the two heights is used.
		int base = pushed >= 1 && pushed <= newTop ? newTop - pushed : (newTop < top ? newTop : top);
		if (pushed < 1 || pushed > newTop || !IsLibrary(L, -1))
		{
			lua_settop(L, base);
			return 0;
		}
		RegisterFunctions(L, functions, context);
		if (lua_gettop(L) != base + 1)
		{
			// The last value pushed is the library; it moves down over the first result and the
			// rest are cut off. With base 2 and height 5 it ends at position 3.
			lua_replace(L, base + 1);
			lua_settop(L, base + 1);
		}
		return 1;
	}

	void OrvaneLibrarySetExtension(lua_State* L, int index)
	{
		if (!L || lua_gettop(L) < 1)
		{
			return;
		}
		index = Vyr::Lua::Normalize(L, index);
		int function = lua_gettop(L);
		// The function must be on top and the library at a real position below it; index >= 1
		// keeps out the registry and other pseudo-indices.
		if (lua_isfunction(L, function) && index >= 1 && index < function && IsLibrary(L, index))
		{
			lua_getfield(L, index, "setExtension");
			lua_pushvalue(L, index);
			lua_pushvalue(L, function);
			OrvaneLuaDoCall(L, 2, 0);
		}
		// The top value is consumed even when it was not a function or the target was not a
		// library.
		lua_settop(L, function - 1);
	}

	void OrvaneLibraryProviderDefine(lua_State* L, const char* libraryName)
	{
		if (!L || !libraryName)
		{
			return;
		}
		// Only the loader is registered here; ProviderClassLoader makes the class when the module
		// is loaded.
		OrvaneLuaRegisterModuleLoader(L, ProviderModuleName(libraryName).c_str(), ProviderClassLoader, 0);
	}

	int OrvaneLibraryProviderNew(lua_State* L, const char* libraryName, const char* providerName, const char* publisherId)
	{
		if (!L || !libraryName || !providerName || !publisherId)
		{
			return 0;
		}
		int top = lua_gettop(L);
		if (!OrvaneLuaPushModule(L, ProviderModuleName(libraryName).c_str()))
		{
			Vyr_Log("ERROR: Could not create a new provider {name=%s, publisherId=%s} for library (%s). The base provider "
					"module does not exist.\n",
				providerName, publisherId, libraryName);
			lua_settop(L, top);
			return 0;
		}
		lua_getfield(L, -1, "new");
		// Puts "new" beneath the base class, so that the call gets the class and then the table of
		// name and publisherId.
		lua_insert(L, -2);
		lua_createtable(L, 0, 2);
		lua_pushstring(L, providerName);
		lua_setfield(L, -2, "name");
		lua_pushstring(L, publisherId);
		lua_setfield(L, -2, "publisherId");
		if (OrvaneLuaDoCall(L, 2, 1) != 0)
		{
			Vyr_Log("ERROR: Could not create a new provider {name=%s, publisherId=%s} for library (%s). There was an error "
					"with the base provider.\n",
				providerName, publisherId, libraryName);
			lua_settop(L, top);
			return 0;
		}
		return 1;
	}

	void OrvaneLibraryPushProperty(lua_State* L, const char* libraryName, const char* key)
	{
		if (!L)
		{
			return;
		}
		// With a valid state exactly one value is pushed, nil for each failure, so the caller can
		// pop one in every case.
		if (!libraryName || !key || !OrvaneLuaPushModule(L, libraryName))
		{
			lua_pushnil(L);
			return;
		}
		if (lua_istable(L, -1))
		{
			lua_getfield(L, -1, key);
		}
		else
		{
			lua_pushnil(L);
		}
		lua_remove(L, -2);
	}

	int OrvaneLibraryCallFunctionV(lua_State* L, const char* libraryName, const char* functionName, const char* signature,
		va_list arguments)
	{
		// The signature is checked before the module is pushed, while relative indices still match
		// the caller's stack.
		if (!L || !libraryName || !functionName || !signature || !IsValidSignature(L, signature, arguments))
		{
			return 0;
		}
		int top = lua_gettop(L);
		if (!OrvaneLuaPushModule(L, libraryName))
		{
			return 0;
		}
		if (lua_istable(L, -1))
		{
			lua_getfield(L, -1, functionName);
		}
		else
		{
			lua_pushnil(L);
		}
		lua_remove(L, -2);
		if (!lua_isfunction(L, -1))
		{
			Vyr_Log("Function expected at top of stack.");
			lua_settop(L, top);
			return 0;
		}
		// The function now stands alone above top; a null method name marks a plain function call.
		return CallWithSignature(L, top, signature, arguments, nullptr);
	}

	int OrvaneLibraryCallFunction(lua_State* L, const char* libraryName, const char* functionName, const char* signature, ...)
	{
		va_list arguments;
		va_start(arguments, signature);
		int result = OrvaneLibraryCallFunctionV(L, libraryName, functionName, signature, arguments);
		va_end(arguments);
		return result;
	}

	int OrvaneLibraryCallMethodV(lua_State* L, const char* libraryName, const char* methodName, const char* signature,
		va_list arguments)
	{
		if (!L || !libraryName || !methodName || !signature || !IsValidSignature(L, signature, arguments))
		{
			return 0;
		}
		int top = lua_gettop(L);
		if (!OrvaneLuaPushModule(L, libraryName))
		{
			return 0;
		}
		// Here the module itself stays on top and the glue gets the method's name, unlike the
		// function call above.
		return CallWithSignature(L, top, signature, arguments, methodName);
	}

	int OrvaneLibraryCallMethod(lua_State* L, const char* libraryName, const char* methodName, const char* signature, ...)
	{
		va_list arguments;
		va_start(arguments, signature);
		int result = OrvaneLibraryCallMethodV(L, libraryName, methodName, signature, arguments);
		va_end(arguments);
		return result;
	}

	int OrvaneLog(const char* format, ...)
	{
		if (!format)
		{
			return 0;
		}
		va_list arguments;
		va_start(arguments, format);
		int result = Vyr_LogV(format, arguments);
		va_end(arguments);
		return result;
	}

	void OrvaneLogV(const char* format, va_list arguments)
	{
		// The list stays the caller's, who must end it with va_end.
		if (format)
		{
			Vyr_LogV(format, arguments);
		}
	}

} // extern "C"

// The OrvaneLua* functions: checks of their handles, then the engine's Lua glue.

#include "orvane/OrvaneLua.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaCallerPosition.h"
#include "Lua/Vyr_LuaIndexChecks.h"

#include <cstdio>
#include <string>

// Offers the engine's Lua glue as C functions that mostly test their state, pointers and stack
// positions before passing the call to Vyr::Lua; a few pass straight through. A refused call
// answers 0, null or nothing, while the functions that run Lua code answer an error status.
// References handed out are heap records of a table index and a luaL_ref number, made by
// OrvaneLuaNewRef and freed by OrvaneLuaDeleteRef. The logging functions all end in
// OrvaneLuaLogPrefixV, which joins prefix, caller position and message.
struct OrvaneLuaRefRecord
{
	int table;
	int reference;
};

namespace
{

using Vyr::Lua;

// The status answered for a call that could not be made: never mistaken for success.
constexpr int kBadCallStatus = LUA_ERRRUN;

using Vyr::IsReadableIndex;
using Vyr::IsStackIndex;

// The dispatch functions take the event from the top of the stack, so an empty stack means there
// is nothing to send.
bool HasValueOnTop(lua_State* L)
{
	return lua_gettop(L) >= 1;
}

} // namespace

extern "C"
{
	lua_State* OrvaneLuaGetOrvaneThread(lua_State* L)
	{
		return L ? Lua::GetOrvaneThread(L) : nullptr;
	}

	lua_State* OrvaneLuaNew(int flags)
	{
		// Only bit 0 of the flags is read: 1 and 3 pass true, 2 passes false.
		return Lua::New((flags & 1) != 0);
	}

	void OrvaneLuaDelete(lua_State* L)
	{
		Lua::Delete(L);
	}

	int OrvaneLuaPropertyToJSON(lua_State* L, int index, const char* key, char* buffer, size_t size, int position)
	{
		return Lua::PropertyToJSON(L, index, key, buffer, size, position);
	}

	int OrvaneLuaNormalize(lua_State* L, int index)
	{
		// 0 is never a valid Lua index, so it can stand for "no state".
		return L ? Lua::Normalize(L, index) : 0;
	}

	void OrvaneLuaInitializeContext(lua_State* L, void* context, const char* metatableName)
	{
		if (L)
		{
			Lua::InitializeContext(L, context, metatableName);
		}
	}

	void* OrvaneLuaGetContext(lua_State* L)
	{
		return L ? Lua::GetContext(L) : nullptr;
	}

	OrvaneLuaRef OrvaneLuaNewRef(lua_State* L, int index)
	{
		if (!L || !IsReadableIndex(L, index))
		{
			return nullptr;
		}
		// luaL_ref pops the value it stores; referencing a copy leaves the caller's stack as it
		// was.
		lua_pushvalue(L, index);
		// The caller owns the record and must give it back to OrvaneLuaDeleteRef with a state that
		// shares this registry.
		return new OrvaneLuaRefRecord{LUA_REGISTRYINDEX, luaL_ref(L, LUA_REGISTRYINDEX)};
	}

	void OrvaneLuaDeleteRef(lua_State* L, OrvaneLuaRef ref)
	{
		if (!L || !ref)
		{
			return;
		}
		// The registry entry is released first because the call reads the record; the handle is
		// dangling afterwards.
		luaL_unref(L, ref->table, ref->reference);
		delete ref;
	}

	int OrvaneLuaEqualRef(lua_State* L, OrvaneLuaRef ref, int index)
	{
		if (!L || !ref || !IsReadableIndex(L, index))
		{
			return 0;
		}
		// The glue has its own reference type; this temporary one lives only for the call.
		const Lua::Ref glue{ref->table, ref->reference};
		return Lua::EqualRef(L, &glue, index) ? 1 : 0;
	}

	void OrvaneLuaNewEvent(lua_State* L, const char* eventName)
	{
		Lua::NewEvent(L, eventName);
	}

	void OrvaneLuaDispatchEvent(lua_State* L, OrvaneLuaRef listenerRef, int nresults)
	{
		if (!L || !listenerRef || !HasValueOnTop(L))
		{
			return;
		}
		const Lua::Ref glue{listenerRef->table, listenerRef->reference};
		Lua::DispatchEvent(L, &glue, nresults);
	}

	void OrvaneLuaDispatchRuntimeEvent(lua_State* L, int nresults)
	{
		if (!L || !HasValueOnTop(L))
		{
			return;
		}
		Lua::DispatchRuntimeEvent(L, nresults);
	}

	int OrvaneLuaRuntimeDispatchEvent(lua_State* L, int index)
	{
		if (!L)
		{
			return 0;
		}
		// Pseudo-indices are refused here, as the registry is itself a table and would pass the
		// table test.
		if (!IsStackIndex(L, index) || !lua_istable(L, index))
		{
			Vyr_Log("[ERROR] Lua::RuntimeDispatchEvent() expected the 'event' at index (%d) to be a Lua table.\n", index);
			return 0;
		}
		return Lua::RuntimeDispatchEvent(L, index, 0);
	}

	int OrvaneLuaIsListener(lua_State* L, int index, const char* eventName)
	{
		if (!L || !IsReadableIndex(L, index))
		{
			return 0;
		}
		return Lua::IsListener(L, index, eventName) ? 1 : 0;
	}

	void OrvaneLuaPushRuntime(lua_State* L)
	{
		if (L)
		{
			Lua::PushRuntime(L);
		}
	}

	void OrvaneLuaNewGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer)
	{
		if (L && name && finalizer)
		{
			Lua::NewGCMetatable(L, name, finalizer);
		}
	}

	void OrvaneLuaNewMetatable(lua_State* L, const char* name, const luaL_Reg methods[])
	{
		if (L && name)
		{
			Lua::NewMetatable(L, name, methods);
		}
	}

	void OrvaneLuaInitializeGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer)
	{
		if (L && name && finalizer)
		{
			Lua::InitializeGCMetatable(L, name, finalizer);
		}
	}

	void OrvaneLuaInitializeMetatable(lua_State* L, const char* name, const luaL_Reg methods[])
	{
		if (L && name)
		{
			Lua::InitializeMetatable(L, name, methods);
		}
	}

	void OrvaneLuaPushUserdata(lua_State* L, void* pointer, const char* metatableName)
	{
		if (L && metatableName)
		{
			Lua::PushUserdata(L, pointer, metatableName);
		}
	}

	void* OrvaneLuaToUserdata(lua_State* L, int index)
	{
		// Only a full userdata with room for a pointer is read: on a 64-bit platform a block of 4
		// bytes gives null, as does a light userdata.
		if (!L || !IsReadableIndex(L, index) || lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*))
		{
			return nullptr;
		}
		return Lua::ToUserdata(L, index);
	}

	void* OrvaneLuaCheckUserdata(lua_State* L, int index, const char* metatableName)
	{
		if (!L || !metatableName)
		{
			return nullptr;
		}
		return Lua::CheckUserdata(L, index, metatableName);
	}

	void OrvaneLuaRegisterModuleLoader(lua_State* L, const char* name, lua_CFunction loader, int nupvalues)
	{
		// The upvalues must already be on the stack: nupvalues 2 with a single value there
		// registers nothing.
		if (!L || !name || !loader || nupvalues < 0 || nupvalues > lua_gettop(L))
		{
			return;
		}
		Lua::RegisterModuleLoader(L, name, loader, nupvalues);
	}

	void OrvaneLuaRegisterModuleLoaders(lua_State* L, const luaL_Reg list[], int nupvalues)
	{
		if (!L || !list || nupvalues < 0 || nupvalues > lua_gettop(L))
		{
			return;
		}
		// With height 5 and 2 upvalues the first is at 4. The position is absolute, so it stays
		// right while copies are pushed.
		int firstUpvalue = lua_gettop(L) - nupvalues + 1;
		for (const luaL_Reg* entry = list; entry->func; ++entry)
		{
			// An entry without a name is skipped; only a null function ends the list.
			if (!entry->name)
			{
				continue;
			}
			// Every loader gets fresh copies, so the originals remain for the next entry.
			for (int u = 0; u < nupvalues; ++u)
			{
				lua_pushvalue(L, firstUpvalue + u);
			}
			Lua::RegisterModuleLoader(L, entry->name, entry->func, nupvalues);
		}
		// Removes the original upvalues; in the example the height falls to 3. A call refused
		// above leaves them in place.
		lua_settop(L, firstUpvalue - 1);
	}

	int OrvaneLuaOpenModule(lua_State* L, lua_CFunction chunkLoader)
	{
		if (!L || !chunkLoader)
		{
			return 0;
		}
		return Lua::OpenModule(L, chunkLoader);
	}

	void OrvaneLuaInsertPackageLoader(lua_State* L, lua_CFunction loader, int position)
	{
		if (L && loader)
		{
			Lua::InsertPackageLoader(L, loader, position, nullptr);
		}
	}

	int OrvaneLuaPushModule(lua_State* L, const char* name)
	{
		if (!L || !name)
		{
			return 0;
		}
		int top = lua_gettop(L);
		if (Lua::RequireModule(L, name))
		{
			return 1;
		}
		// A failed load may leave values behind. Restoring the height lets callers rely on an
		// unchanged stack with 0, and on the module being on top with 1.
		lua_settop(L, top);
		return 0;
	}

	lua_CFunction OrvaneLuaGetErrorHandler(void)
	{
		return Lua::GetErrorHandler(nullptr);
	}

	void OrvaneLuaSetErrorHandler(lua_CFunction handler)
	{
		Lua::SetErrorHandler(handler);
	}

	int OrvaneLuaDoCall(lua_State* L, int nargs, int nresults)
	{
		// The function and its arguments must all be present: 2 arguments need 3 values. A refused
		// call leaves them on the stack, so the caller still has to remove them.
		if (!L || nargs < 0 || lua_gettop(L) < nargs + 1)
		{
			return kBadCallStatus;
		}
		return Lua::DoCall(L, nargs, nresults);
	}

	int OrvaneLuaDoBuffer(lua_State* L, OrvaneLuaChunkLoader chunkLoader, OrvaneLuaArgumentPusher pushArgs)
	{
		if (!L || !chunkLoader)
		{
			return kBadCallStatus;
		}
		return Lua::DoBuffer(L, chunkLoader, pushArgs);
	}

	int OrvaneLuaDoFile(lua_State* L, const char* path, int nargs, int clearResults)
	{
		// Only the arguments are counted, as the function to run comes from the file.
		if (!L || !path || nargs < 0 || lua_gettop(L) < nargs)
		{
			return kBadCallStatus;
		}
		return Lua::DoFile(L, path, nargs, clearResults != 0);
	}

	void OrvaneLuaLogPrefixV(lua_State* L, const char* prefix, const char* format, va_list arguments)
	{
		if (!format)
		{
			return;
		}
		std::string where;
		if (L)
		{
			Vyr::LuaCallerPosition::Push(L);
			size_t length = 0;
			// The text belongs to the Lua string and is sure to last only while that is on the
			// stack, so it is copied before the pop.
			const char* text = lua_tolstring(L, -1, &length);
			where.assign(text ? text : "", text ? length : 0);
			lua_pop(L, 1);
			// The message follows the position's colon directly.
			if (!where.empty() && where.back() == ' ')
			{
				where.pop_back();
			}
		}
		va_list copy;
		// The arguments are read twice, first to measure and then to write, and a va_list can be
		// walked only once.
		va_copy(copy, arguments);
		int length = vsnprintf(nullptr, 0, format, copy);
		va_end(copy);
		// A formatting error gives a negative length and so an empty message; prefix and position
		// are still logged.
		std::string message(length > 0 ? size_t(length) : 0, '\0');
		if (length > 0)
		{
			// For "hi" the length is 2 and the size passed is 3; the terminator lands on the
			// string's own closing null.
			vsnprintf(message.data(), message.size() + 1, format, arguments);
		}
		// The finished text goes through "%s", so a percent sign in it is not read as a format
		// again.
		Vyr_Log("%s%s%s", prefix ? prefix : "", where.c_str(), message.c_str());
	}

	void OrvaneLuaLogPrefix(lua_State* L, const char* prefix, const char* format, ...)
	{
		va_list arguments;
		va_start(arguments, format);
		OrvaneLuaLogPrefixV(L, prefix, format, arguments);
		va_end(arguments);
	}

	void OrvaneLuaLog(lua_State* L, const char* format, ...)
	{
		va_list arguments;
		va_start(arguments, format);
		OrvaneLuaLogPrefixV(L, nullptr, format, arguments);
		va_end(arguments);
	}

	void OrvaneLuaLogV(lua_State* L, const char* format, va_list arguments)
	{
		OrvaneLuaLogPrefixV(L, nullptr, format, arguments);
	}

	void OrvaneLuaWarning(lua_State* L, const char* format, ...)
	{
		va_list arguments;
		va_start(arguments, format);
		OrvaneLuaLogPrefixV(L, "WARNING: ", format, arguments);
		va_end(arguments);
	}

	void OrvaneLuaError(lua_State* L, const char* format, ...)
	{
		va_list arguments;
		va_start(arguments, format);
		// This only logs: no Lua error is raised, and control returns to the caller.
		OrvaneLuaLogPrefixV(L, "ERROR: ", format, arguments);
		va_end(arguments);
	}

} // extern "C"

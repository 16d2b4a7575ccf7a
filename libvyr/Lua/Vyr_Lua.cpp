/*
 * Helper layer over the Lua C API with which native code creates states, boxes pointers as
 * userdata, copies values between states, installs module loaders and sends events to scripts. The
 * registry is the shared store: context, thread, critical section, cached functions, metatables
 * and listener references are found there. DispatchEvent and DispatchRuntimeEvent expect the event
 * table on top of the stack, hold the registered critical section during the call and run the
 * script through DoCall. Arguments and results travel on the Lua stack, so the order of pushes,
 * inserts and pops matters throughout.
 */
#include "Lua/Vyr_Lua.h"

#include "Lua/Vyr_LuaProxy.h"
#include "Core/Vyr_Log.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_LuaHost.h"
#include "Core/Vyr_String.h"

#include "lualib.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

const char* Lua::LabelForStatus(int status)
{
	switch (status)
	{
	case LUA_ERRRUN:
		return "Runtime error";
	case LUA_ERRSYNTAX:
		return "Syntax error";
	case LUA_ERRMEM:
		return "Out of Memory error";
	default:
		return "Generic error";
	}
}

lua_State* Lua::New(bool openStandardLibraries)
{
	lua_State* L = luaL_newstate();
	// luaL_newstate answers null when memory runs out, and that null goes back to the caller.
	if (L && openStandardLibraries)
	{
		luaL_openlibs(L);
	}
	return L;
}

void Lua::Delete(lua_State* L)
{
	if (L)
	{
		// Has to come before lua_close, which frees the state that is passed here.
		LuaProxy::CloseState(L);
		lua_close(L);
	}
}

lua_State* Lua::GetOrvaneThread(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kThreadKey);
	// Null when nothing is stored under the key, because lua_touserdata answers null for nil.
	lua_State* thread = static_cast<lua_State*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return thread;
}

// With a metatable name the context is stored as a boxed userdata, whose metatable can carry a
// finalizer; without one it is a bare light userdata. GetContext accepts both forms. A null
// context leaves the registry unchanged.
void Lua::InitializeContext(lua_State* L, void* context, const char* metatableName)
{
	if (!context)
	{
		return;
	}
	if (metatableName)
	{
		PushUserdata(L, context, metatableName);
	}
	else
	{
		lua_pushlightuserdata(L, context);
	}
	lua_setfield(L, LUA_REGISTRYINDEX, kGlobalContextKey);
}

void* Lua::GetContext(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kGlobalContextKey);
	void* result = nullptr;
	// For light userdata lua_touserdata gives the pointer itself, but for full userdata it gives
	// the box's address, so that kind needs one more step through ToUserdata.
	if (lua_islightuserdata(L, -1))
	{
		result = lua_touserdata(L, -1);
	}
	else if (lua_type(L, -1) == LUA_TUSERDATA)
	{
		result = ToUserdata(L, -1);
	}
	lua_pop(L, 1);
	return result;
}

// Makes a negative index absolute: with five values on the stack, -1 becomes 5 and -2 becomes 4.
// Pseudo-indices such as LUA_REGISTRYINDEX are negative too and would be altered, so they must not
// be passed.
int Lua::Normalize(lua_State* L, int index)
{
	return index < 0 ? index + lua_gettop(L) + 1 : index;
}

Lua::Ref* Lua::NewRef(lua_State* L, int index)
{
	// luaL_ref pops the value it stores, so a copy is pushed and the caller's stack stays as it
	// was. The Ref belongs to the caller, who releases it with DeleteRef.
	lua_pushvalue(L, index);
	return new Ref{LUA_REGISTRYINDEX, luaL_ref(L, LUA_REGISTRYINDEX)};
}

void Lua::DeleteRef(lua_State* L, Ref* ref)
{
	if (!ref)
	{
		return;
	}
	luaL_unref(L, ref->table, ref->reference);
	delete ref;
}

bool Lua::EqualRef(lua_State* L, const Ref* ref, int index)
{
	if (!ref)
	{
		return false;
	}
	// Has to happen before the push below, which would shift the meaning of a negative index.
	index = Normalize(L, index);
	lua_rawgeti(L, ref->table, ref->reference);
	// lua_equal honours an __eq metamethod, so this can run script code and is not a pure identity
	// test.
	bool equal = lua_equal(L, -1, index) != 0;
	lua_pop(L, 1);
	return equal;
}

void Lua::PushRuntime(lua_State* L)
{
	lua_getglobal(L, "Runtime");
}

// A function counts as a listener for any event, a table only if it has a function under the
// event's name. lua_getfield follows __index, so an inherited method counts too.
bool Lua::IsListener(lua_State* L, int index, const char* eventName)
{
	if (lua_isfunction(L, index))
	{
		return true;
	}
	if (!lua_istable(L, index) || !eventName)
	{
		return false;
	}
	lua_getfield(L, index, eventName);
	bool result = lua_isfunction(L, -1);
	lua_pop(L, 1);
	return result;
}

void Lua::PushCachedFunction(lua_State* L, lua_CFunction function)
{
	// The function's address is the registry key, so later pushes in the same state reuse one
	// function value that compares equal to itself.
	void* key = reinterpret_cast<void*>(function);
	lua_pushlightuserdata(L, key);
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (lua_isfunction(L, -1))
	{
		return;
	}
	lua_pop(L, 1);
	lua_pushcfunction(L, function);
	lua_pushlightuserdata(L, key);
	// The key and this copy are popped by lua_rawset, which leaves the function on the stack for
	// the caller.
	lua_pushvalue(L, -2);
	lua_rawset(L, LUA_REGISTRYINDEX);
}

// Leaves the metatable on the stack for further setup; InitializeGCMetatable is the form that pops
// it.
void Lua::NewGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer)
{
	luaL_newmetatable(L, name);
	lua_pushcfunction(L, finalizer);
	lua_setfield(L, -2, "__gc");
}

void Lua::NewMetatable(lua_State* L, const char* name, const luaL_Reg functions[])
{
	luaL_newmetatable(L, name);
	if (functions)
	{
		luaL_register(L, nullptr, functions);
	}
}

void Lua::InitializeGCMetatable(lua_State* L, const char* name, lua_CFunction finalizer)
{
	NewGCMetatable(L, name, finalizer);
	lua_pop(L, 1);
}

void Lua::InitializeMetatable(lua_State* L, const char* name, const luaL_Reg functions[])
{
	NewMetatable(L, name, functions);
	lua_pop(L, 1);
}

// Lua owns just the box; the object behind it is freed only if the metatable's finalizer does so.
// If the name was not registered, nil is pushed instead, the userdata has no metatable, and
// CheckUserdata will reject it.
void Lua::PushUserdata(lua_State* L, void* pointer, const char* metatableName)
{
	void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
	*box = pointer;
	luaL_getmetatable(L, metatableName);
	lua_setmetatable(L, -2);
}

void* Lua::ToUserdata(lua_State* L, int index)
{
	void** box = static_cast<void**>(lua_touserdata(L, index));
	// The type test keeps out light userdata, whose pointer is not a box and must not be
	// dereferenced.
	return (box && lua_type(L, index) == LUA_TUSERDATA) ? *box : nullptr;
}

// A wrong type raises an argument error, so a null answer means the box itself holds null, as
// after a finalizer cleared it.
void* Lua::CheckUserdata(lua_State* L, int index, const char* metatableName)
{
	void** box = static_cast<void**>(luaL_checkudata(L, index, metatableName));
	return box ? *box : nullptr;
}

void Lua::RegisterModuleLoader(lua_State* L, const char* name, lua_CFunction loader, int nupvalues)
{
	const ModuleLoader one[] = {{name, loader}};
	RegisterModuleLoaders(L, one, 1, nupvalues);
}

void Lua::RegisterModuleLoaders(lua_State* L, const ModuleLoader loaders[], int count, int nupvalues)
{
	// The caller has pushed the upvalues last: with a top of 5 and two upvalues, the first is at
	// 4.
	int firstUpvalue = lua_gettop(L) - nupvalues + 1;
	lua_getglobal(L, "package");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "preload");
		if (lua_istable(L, -1))
		{
			for (int i = 0; i < count; ++i)
			{
				for (int u = 0; u < nupvalues; ++u)
				{
					// lua_pushcclosure pops its upvalues, so each loader gets its own copies and
					// the originals remain for the next one.
					lua_pushvalue(L, firstUpvalue + u);
				}
				lua_pushcclosure(L, loaders[i].loader, nupvalues);
				lua_setfield(L, -2, loaders[i].name);
			}
		}
	}
	// Drops the upvalues and whatever was pushed above them, also when package or preload is not a
	// table.
	lua_settop(L, firstUpvalue - 1);
}

// The chunk loader has to push a function and answer 0, or push an error value and answer
// non-zero, in which case that value is raised.
int Lua::OpenModule(lua_State* L, lua_CFunction chunkLoader)
{
	int nargs = lua_gettop(L);
	if (chunkLoader(L) != 0)
	{
		lua_error(L);
	}
	// lua_call wants the function below its arguments, so the chunk moves under the ones this
	// function received.
	lua_insert(L, 1);
	lua_call(L, nargs, 1);
	return 1;
}

void Lua::InsertPackageLoader(lua_State* L, lua_CFunction loader, int position, void* upvalue)
{
	int top = lua_gettop(L);
	lua_getglobal(L, "package");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "loaders");
	}
	// Also catches a missing package table: nothing was pushed after it, so the same non-table
	// value is tested here.
	if (!lua_istable(L, -1))
	{
		lua_settop(L, top);
		return;
	}
	int loaders = lua_gettop(L);
	int count = int(lua_objlen(L, loaders));
	// A position outside 1..count + 1 means append. With four loaders and position 2, entries 4, 3
	// and 2 move to 5, 4 and 3, and slot 2 is free.
	int at = (position >= 1 && position <= count + 1) ? position : count + 1;
	// Moving from the end keeps an entry from being overwritten before it has been moved.
	for (int i = count; i >= at; --i)
	{
		lua_rawgeti(L, loaders, i);
		lua_rawseti(L, loaders, i + 1);
	}
	if (upvalue)
	{
		lua_pushlightuserdata(L, upvalue);
		lua_pushcclosure(L, loader, 1);
	}
	else
	{
		lua_pushcfunction(L, loader);
	}
	lua_rawseti(L, loaders, at);
	lua_settop(L, top);
}

bool Lua::RequireModule(lua_State* L, const char* name)
{
	if (!name)
	{
		return false;
	}
	lua_getglobal(L, "require");
	lua_pushstring(L, name);
	return DoCall(L, 1, 1) == 0;
}

namespace
{

// Deep enough for any configuration table; stops self-referencing tables.
constexpr int kMaxCopyDepth = 64;

bool IsCopyable(int type)
{
	return type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}

// Pushes one value on the target for whatever it finds. The two states need separate stacks,
// because pushes on a shared one would displace the key and value that lua_next left for the copy.
void CopyValueAtDepth(lua_State* to, lua_State* from, int index, int depth)
{
	// The iteration below pushes onto the source stack, which would make a negative index point
	// elsewhere.
	index = Lua::Normalize(from, index);
	luaL_checkstack(to, 3, "copying a table");
	switch (lua_type(from, index))
	{
	case LUA_TBOOLEAN:
		lua_pushboolean(to, lua_toboolean(from, index));
		break;
	case LUA_TNUMBER:
		// Reads without changing the source value. lua_tolstring would turn a numeric key into a
		// string in place and confuse lua_next.
		lua_pushnumber(to, lua_tonumber(from, index));
		break;
	case LUA_TSTRING:
	{
		size_t length = 0;
		// The explicit length preserves strings that contain zero bytes.
		const char* text = lua_tolstring(from, index, &length);
		lua_pushlstring(to, text, length);
		break;
	}
	case LUA_TTABLE:
		lua_newtable(to);
		// The outermost table is depth 0; one reached at depth 64 is copied as an empty table,
		// which ends the recursion.
		if (depth >= kMaxCopyDepth)
		{
			break;
		}
		luaL_checkstack(from, 3, "copying a table");
		lua_pushnil(from);
		while (lua_next(from, index))
		{
			int keyType = lua_type(from, -2);
			int valueType = lua_type(from, -1);
			// Entries with a table as key, or with a function, userdata or thread as key or value,
			// are left out.
			if (keyType != LUA_TTABLE && IsCopyable(keyType) && IsCopyable(valueType))
			{
				CopyValueAtDepth(to, from, -2, depth + 1);
				CopyValueAtDepth(to, from, -1, depth + 1);
				lua_rawset(to, -3);
			}
			// Pops the value but keeps the key, from which lua_next finds the following entry.
			lua_pop(from, 1);
		}
		break;
	default:
		lua_pushnil(to);
		break;
	}
}

} // namespace

void Lua::CopyTable(lua_State* to, lua_State* from, int index)
{
	CopyValueAtDepth(to, from, index, 0);
}

void Lua::CopyValue(lua_State* to, lua_State* from, int index)
{
	CopyValueAtDepth(to, from, index, 0);
}

void Lua::SetNumberField(lua_State* L, const char* key, size_t keyLength, lua_Number value)
{
	lua_pushlstring(L, key, keyLength);
	lua_pushnumber(L, value);
	lua_settable(L, -3);
}

// Reads a file name and an optional directory constant, and answers the index after the last
// argument used: from 1, a name alone gives 2 and a name with a directory gives 3. Without a name
// the index comes back unmoved.
int Lua::PathForFileArgs(lua_State* L, MPlatform& platform, int index, String& result)
{
	index = Normalize(L, index);
	int type = lua_type(L, index);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
	{
		result.Set(nullptr);
		return index;
	}
	// A number becomes its text in place, as luaL_checkstring does.
	const char* name = lua_tostring(L, index);
	++index;
	int kind = MPlatform::kResourceDirectory;
	if (lua_islightuserdata(L, index))
	{
		kind = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, index),
			MPlatform::kDirectoryKindCount, MPlatform::kResourceDirectory);
		++index;
	}
	platform.PathForFile(name, kind, 0, result);
	return index;
}

const char* Lua::DirectoryConstantsBase()
{
	// Identity is by address only: kinds 8 to 11 point past the text and stay distinct.
	static const char kBase[] = "01234567";
	return kBase;
}

int Lua::ToDirectory(lua_State* L, int index, int defaultKind)
{
	if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
	{
		return defaultKind;
	}
	return EnumForUserdata(DirectoryConstantsBase(), lua_touserdata(L, index), MPlatform::kDirectoryKindCount, defaultKind);
}

void Lua::PushWeakValuedRegistryTable(lua_State* L, const char* key)
{
	lua_getfield(L, LUA_REGISTRYINDEX, key);
	if (lua_istable(L, -1))
	{
		return;
	}
	lua_pop(L, 1);
	lua_newtable(L);
	lua_createtable(L, 0, 1);
	// Weak values let Lua collect an object that nothing but this table refers to.
	lua_pushliteral(L, "v");
	lua_setfield(L, -2, "__mode");
	lua_setmetatable(L, -2);
	lua_pushvalue(L, -1);
	lua_setfield(L, LUA_REGISTRYINDEX, key);
}

void Lua::PushUserdataWrapperTable(lua_State* L)
{
	PushWeakValuedRegistryTable(L, kUserdataWrapperKey);
}

// Registers a userdata whose box points to this wrapper, keyed by the wrapper's address in the
// weak table. That table does not keep the userdata alive, so it can be collected before the
// wrapper goes, after which Push answers false.
LuaUserdataWrapper::LuaUserdataWrapper(const LuaStateHandle& handle, void* object, const char* metatableName) :
	fHandle(handle),
	fObject(object)
{
	lua_State* L = fHandle.Get();
	if (!L)
	{
		return;
	}
	Lua::PushUserdataWrapperTable(L);
	lua_pushlightuserdata(L, this);
	void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
	*box = this;
	if (metatableName)
	{
		luaL_getmetatable(L, metatableName);
		lua_setmetatable(L, -2);
	}
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

LuaUserdataWrapper::~LuaUserdataWrapper()
{
	lua_State* L = fHandle.Get();
	if (!L)
	{
		return;
	}
	Lua::PushUserdataWrapperTable(L);
	lua_pushlightuserdata(L, this);
	lua_rawget(L, -2);
	// Scripts may still hold the userdata, so its box is emptied to keep it from pointing at the
	// destroyed wrapper. If it was collected already, the lookup gave nil.
	if (lua_type(L, -1) == LUA_TUSERDATA)
	{
		*static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
	}
	lua_pop(L, 1);
	// Removes the entry, so a later wrapper at the same address cannot find the old userdata.
	lua_pushlightuserdata(L, this);
	lua_pushnil(L);
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

LuaUserdataWrapper& LuaUserdataWrapper::GetNullWrapper()
{
	static LuaUserdataWrapper nullWrapper;
	return nullWrapper;
}

bool LuaUserdataWrapper::Push() const
{
	lua_State* L = fHandle.Get();
	if (!L)
	{
		return false;
	}
	Lua::PushUserdataWrapperTable(L);
	lua_pushlightuserdata(L, const_cast<LuaUserdataWrapper*>(this));
	lua_rawget(L, -2);
	// Takes out the wrapper table beneath, leaving just the looked-up value; the failure path pops
	// that too, so the stack is unchanged.
	lua_remove(L, -2);
	if (lua_type(L, -1) != LUA_TUSERDATA)
	{
		lua_pop(L, 1);
		return false;
	}
	return true;
}

int Lua::CallFunction(lua_State* L, const char* signature, const char* methodName, ...)
{
	va_list arguments;
	va_start(arguments, methodName);
	int result = CallFunctionV(L, signature, arguments, methodName);
	va_end(arguments);
	return result;
}

// The signature has one letter per argument, then an optional '>' and one character per result:
// "ds>b" pushes an integer and a string and asks for one result. Only the number of characters
// after '>' counts, not which they are. With a method name, the table on top supplies the function
// and is passed as its first argument.
int Lua::CallFunctionV(lua_State* L, const char* signature, va_list arguments, const char* methodName)
{
	if (!L || !signature)
	{
		return 0;
	}
	int functionIndex = lua_gettop(L);
	int nargs = 0;
	if (methodName && lua_istable(L, -1))
	{
		lua_getfield(L, -1, methodName);
		if (lua_isfunction(L, -1))
		{
			// Swaps method and table: with the table at 5, the method lands at 5 and the table at
			// 6 as the first argument, so functionIndex is 5.
			lua_insert(L, -2);
			functionIndex = lua_gettop(L) - 1;
			nargs = 1;
		}
		else
		{
			Vyr_Log("Could not call object method (%s): No method with that name exists in table at top of stack.",
				methodName);
			lua_pop(L, 1);
		}
	}
	else if (methodName)
	{
		Vyr_Log("Could not call object method (%s): Table expected at top of stack.", methodName);
	}
	else if (!lua_isfunction(L, -1))
	{
		Vyr_Log("Function expected at top of stack.");
	}
	// An empty stack gives index 0, which is not a valid slot to test.
	if (functionIndex < 1 || !lua_isfunction(L, functionIndex))
	{
		return 0;
	}
	int callerTop = functionIndex - 1;
	const char* letter = signature;
	for (; *letter && *letter != '>'; ++letter)
	{
		luaL_checkstack(L, 1, "too many arguments");
		switch (*letter)
		{
		case 'b':
			lua_pushboolean(L, va_arg(arguments, int));
			break;
		case 'd':
			lua_pushinteger(L, va_arg(arguments, int));
			break;
		case 'f':
			// A float passed through variable arguments arrives as a double, just as a bool
			// arrives as an int.
			lua_pushnumber(L, va_arg(arguments, double));
			break;
		case 'l':
			lua_pushlightuserdata(L, va_arg(arguments, void*));
			break;
		case 'p':
		case 't':
		{
			int index = va_arg(arguments, int);
			// Negative indices count from the stack below the function: with callerTop 4, -1 means
			// slot 4 however many arguments were pushed since. Positive and pseudo-indices are
			// used unchanged.
			lua_pushvalue(L, index < 0 && index > LUA_REGISTRYINDEX ? callerTop + index + 1 : index);
			break;
		}
		case 's':
			lua_pushstring(L, va_arg(arguments, const char*));
			break;
		default:
			Vyr_Log("ERROR: Lua::CallFunction: unknown letter '%c' in signature", *letter);
			// Discards the function and the arguments pushed so far.
			lua_settop(L, callerTop);
			return 0;
		}
		++nargs;
	}
	int nresults = 0;
	if (*letter == '>')
	{
		nresults = int(std::strlen(letter + 1));
	}
	DoCall(L, nargs, nresults);
	return nresults;
}

namespace
{

// Null when no section is registered, in which case CriticalScope does nothing.
MCriticalSection* CriticalSectionFor(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, Lua::kCriticalSectionKey);
	MCriticalSection* section = static_cast<MCriticalSection*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return section;
}

// Brackets a dispatch with the runtime's critical section, also when a Lua error passes.
class CriticalScope
{
public:
	explicit CriticalScope(lua_State* L) :
		fSection(CriticalSectionFor(L))
	{
		if (fSection)
		{
			fSection->Begin();
		}
	}
	~CriticalScope() { End(); }
	void End()
	{
		if (fSection)
		{
			fSection->End();
			// Makes a second End do nothing, so an early call followed by the destructor leaves
			// the section once.
			fSection = nullptr;
		}
	}

private:
	MCriticalSection* fSection;
};

} // namespace

void Lua::NewEvent(lua_State* L, const char* name)
{
	if (!L || !name)
	{
		Vyr_Log("ERROR: Lua::NewEvent: missing parameter (L: %p, eventName: %s)\n", static_cast<void*>(L),
			name ? name : "(null)");
		return;
	}
	lua_newtable(L);
	lua_pushstring(L, name);
	lua_setfield(L, -2, "name");
}

void Lua::DispatchEvent(lua_State* L, const Ref* listener, int nresults)
{
	if (!listener)
	{
		return;
	}
	int eventIndex = lua_gettop(L);
	lua_getfield(L, eventIndex, "name");
	if (lua_type(L, -1) != LUA_TSTRING)
	{
		luaL_error(L, "[Lua::DispatchEvent()] ERROR: Attempt to dispatch malformed event. The event must have a 'name' "
					  "string property.\n");
	}
	// The text belongs to Lua, so the name stays on the stack until the dispatch is over.
	const char* name = lua_tostring(L, -1);
	CriticalScope scope(L);
	lua_rawgeti(L, listener->table, listener->reference);
	int nargs = 1;
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, name);
		if (!lua_isfunction(L, -1))
		{
			// luaL_error may leave by longjmp, which runs no destructors, so the section is
			// released first.
			scope.End();
			luaL_error(L, "[Lua::DispatchEvent()] ERROR: Table listener's property '%s' is not a function.\n", name);
		}
		// Puts the method below the table, which becomes argument 1, with the event as argument 2.
		lua_insert(L, -2);
		nargs = 2;
	}
	else if (!lua_isfunction(L, -1))
	{
		const char* typeName = luaL_typename(L, -1);
		scope.End();
		luaL_error(L, "[Lua::DispatchEvent()] ERROR: Listener must be a function or a table, not a '%s'.\n", typeName);
	}
	lua_pushvalue(L, eventIndex);
	DoCall(L, nargs, nresults);
	scope.End();
	// Results lie above the event and its name. With the event at 3, the name at 4 and a result at
	// 5, removing 4 and then 3 brings the result down to 3.
	lua_remove(L, eventIndex + 1);
	lua_remove(L, eventIndex);
}

void Lua::DispatchRuntimeEvent(lua_State* L, int nresults)
{
	// A negative count such as LUA_MULTRET is taken as no results.
	int n = std::max(nresults, 0);
	int eventIndex = lua_gettop(L);
	lua_getfield(L, eventIndex, "name");
	bool named = lua_type(L, -1) == LUA_TSTRING;
	lua_pop(L, 1);
	if (!named)
	{
		lua_pop(L, 1);
		luaL_error(L, "[Lua::DispatchRuntimeEvent()] ERROR: Attempt to dispatch malformed event. The event must have a "
					  "'name' string property.\n");
	}
	CriticalScope scope(L);
	bool failed = false;
	PushRuntime(L);
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "dispatchEvent");
		// The stack holds event, Runtime, function. The first insert gives function, event,
		// Runtime; the second gives function, Runtime, event, ready for a call with two arguments.
		lua_insert(L, eventIndex);
		lua_insert(L, eventIndex + 1);
		failed = DoCall(L, 2, n) != 0;
	}
	else
	{
		Vyr_Log("[Lua::DispatchRuntimeEvent()] ERROR: 'Runtime' is not valid.\n");
		lua_pop(L, 2);
		failed = true;
	}
	scope.End();
	if (failed && nresults >= 1)
	{
		// Whatever the failed dispatch left is replaced by nils, so the caller finds the number of
		// results it asked for.
		lua_settop(L, eventIndex - 1);
		for (int i = 0; i < n; ++i)
		{
			lua_pushnil(L);
		}
	}
}

// Unlike DispatchRuntimeEvent, this copies the event from index, leaves the original on the stack
// and takes no critical section.
int Lua::RuntimeDispatchEvent(lua_State* L, int index, int nresults)
{
	Vyr_Log("[Lua::RuntimeDispatchEvent()] WARNING: This function is deprecated. Use Lua::DispatchRuntimeEvent() "
			"instead.\n");
	index = Normalize(L, index);
	PushRuntime(L);
	if (!lua_istable(L, -1))
	{
		Vyr_Log("ERROR: no runtime to send event to\n");
		lua_pop(L, 1);
		return 0;
	}
	lua_getfield(L, -1, "dispatchEvent");
	lua_insert(L, -2);
	lua_pushvalue(L, index);
	return DoCall(L, 2, nresults);
}

void Lua::AddOrvaneViewListener(lua_State* L, lua_CFunction listener, void* userdata)
{
	PushRuntime(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return;
	}
	lua_getfield(L, -1, "addEventListener");
	// Function below Runtime, so the three arguments are Runtime itself, the event name and the
	// listener closure, which carries userdata as its first upvalue.
	lua_insert(L, -2);
	lua_pushstring(L, "orvaneView");
	lua_pushlightuserdata(L, userdata);
	lua_pushcclosure(L, listener, 1);
	DoCall(L, 3, 0);
}

namespace
{

int ParserUnavailable(lua_State* L)
{
	// The replaced global's name travels as upvalue 1, so one C function serves all three. A
	// script that calls it gets a log line and no values, not an error.
	Vyr_Log("Error: %s() is not available because the parser is not loaded", lua_tostring(L, lua_upvalueindex(1)));
	return 0;
}

} // namespace

void Lua::DisableParserFunctions(lua_State* L)
{
	for (const char* name : {"dofile", "load", "loadfile"})
	{
		lua_pushstring(L, name);
		lua_pushcclosure(L, ParserUnavailable, 1);
		lua_setglobal(L, name);
	}
}

// Meant to live for one scope: extraValues is the net number of values that scope leaves, so a top
// of 3 with 1 extra expects 4 at the end.
LuaStackCheck::LuaStackCheck(lua_State* L, const char* label, int extraValues) :
	fL(L),
	fLabel(label),
	fExpectedTop(lua_gettop(L) + extraValues)
{
}

LuaStackCheck::~LuaStackCheck()
{
	int top = lua_gettop(fL);
	// A mismatch is only logged; the stack is left as it is.
	if (top != fExpectedTop)
	{
		Vyr_Log("ERROR: %s Unbalanced Lua stack: expectedTop(%d) != newTop(%d)\n", fLabel, fExpectedTop, top);
	}
}

} // namespace Vyr

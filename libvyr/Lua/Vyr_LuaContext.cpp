/*
 * Makes, sets up and closes a Lua state whose allocator user data doubles as the record of the
 * engine objects behind it. LuaContext::New ties record, state and context together, and the
 * static getters find the record again from a bare lua_State. LuaContext::Initialize then opens
 * the libraries and sets the search paths before the start-up chunk runs, telling the host between
 * these steps. Chunk failures arrive as Lua status codes, and those other than runtime errors are
 * reported here.
 */
#include "Lua/Vyr_LuaContext.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaBlockPool.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Lua/Vyr_LuaLibraryBase.h"
#include "Lua/Vyr_LuaLibraryModules.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_LuaHost.h"
#include "Core/Vyr_String.h"

#include "lauxlib.h"
#include "lualib.h"

#include <string>

namespace Vyr
{

namespace
{

// The user data of every state the engine makes.
struct StateUserData
{
	Vyr_Allocator* allocator;
	MPlatform* platform;
	MRuntime* runtime;
	MLuaHost* host;
	LuaContext* context;
	LuaBlockPool pool;
};

// The state's blocks live in its own pool, away from the engine's allocations.
void* EngineAllocator(void* userData, void* block, size_t oldSize, size_t newSize)
{
	return static_cast<StateUserData*>(userData)->pool.Reallocate(block, oldSize, newSize);
}

// The allocator function serves as the type tag: the user data is cast only when lua_getallocf
// answers EngineAllocator, so a null state or one made with another allocator gives null.
StateUserData* UserDataFor(lua_State* L)
{
	void* userData = nullptr;
	return (L && lua_getallocf(L, &userData) == EngineAllocator) ? static_cast<StateUserData*>(userData) : nullptr;
}

// The core prints its panic text and exits once this returns.
int Panic(lua_State*)
{
	return 0;
}

std::string DirectoryPath(MPlatform& platform, int kind)
{
	String path(platform.GetAllocator());
	platform.PathForFile(nullptr, kind, 0, path);
	// A String without text becomes an empty path, because std::string must not be built from a
	// null pointer.
	return path.GetString() ? path.GetString() : "";
}

void SetPackageField(lua_State* L, const char* field, const std::string& value)
{
	lua_getglobal(L, "package");
	if (lua_istable(L, -1))
	{
		lua_pushlstring(L, value.data(), value.size());
		lua_setfield(L, -2, field);
	}
	lua_pop(L, 1);
}

// Restarts the collector also when opening a library raises.
class CollectorStop
{
public:
	explicit CollectorStop(lua_State* L) :
		fL(L)
	{
		lua_gc(fL, LUA_GCSTOP, 0);
	}
	~CollectorStop() { lua_gc(fL, LUA_GCRESTART, 0); }
	CollectorStop(const CollectorStop&) = delete;
	CollectorStop& operator=(const CollectorStop&) = delete;

private:
	lua_State* fL;
};

} // namespace

LuaContext* LuaContext::New(Vyr_Allocator* allocator, MPlatform& platform, MRuntime* runtime, MLuaHost* host)
{
	StateUserData* userData = new StateUserData{allocator, &platform, runtime, host, nullptr, LuaBlockPool(allocator)};
	lua_State* L = lua_newstate(EngineAllocator, userData);
	if (!L)
	{
		// No context owns the record yet, so it must be freed here.
		delete userData;
		return nullptr;
	}
	lua_pushlightuserdata(L, L);
	lua_setfield(L, LUA_REGISTRYINDEX, Lua::kThreadKey);
	LuaContext* context = new LuaContext(L);
	userData->context = context;
	// The cast to MCriticalSection comes before the conversion to void*, so the stored address is
	// that of the base object, which can differ from the host's own.
	lua_pushlightuserdata(L, host ? static_cast<MCriticalSection*>(host) : nullptr);
	lua_setfield(L, LUA_REGISTRYINDEX, Lua::kCriticalSectionKey);
	return context;
}

void LuaContext::Delete(LuaContext* context)
{
	delete context;
}

LuaContext::LuaContext(lua_State* L) :
	fState{AliveMarker::Create(), L}
{
}

LuaContext::~LuaContext()
{
	// Fetched before lua_close, after which the state can no longer be asked for it.
	StateUserData* userData = UserDataFor(fState.state);
	LuaProxy::CloseState(fState.state);
	lua_close(fState.state);
	// Marked dead only after closing, so that finalizers run by lua_close still get the state from
	// their handles.
	fState.marker.MarkDead();
	// Comes last, since lua_close gives its blocks back through the pool inside this record.
	delete userData;
}

Vyr_Allocator* LuaContext::GetAllocator(lua_State* L)
{
	StateUserData* userData = UserDataFor(L);
	return userData ? userData->allocator : nullptr;
}

MPlatform* LuaContext::GetPlatform(lua_State* L)
{
	StateUserData* userData = UserDataFor(L);
	return userData ? userData->platform : nullptr;
}

MRuntime* LuaContext::GetRuntime(lua_State* L)
{
	StateUserData* userData = UserDataFor(L);
	return userData ? userData->runtime : nullptr;
}

MLuaHost* LuaContext::GetHost(lua_State* L)
{
	StateUserData* userData = UserDataFor(L);
	return userData ? userData->host : nullptr;
}

LuaContext* LuaContext::GetContext(lua_State* L)
{
	StateUserData* userData = UserDataFor(L);
	return userData ? userData->context : nullptr;
}

void LuaContext::Initialize(MPlatform& platform, MLuaHost* host)
{
	lua_State* L = fState.state;
	lua_atpanic(L, Panic);
	{
		CollectorStop stop(L);
		OpenBaseLibraries();
		if (host)
		{
			host->OpenLibraries(L);
		}
		SetPackagePaths(platform);
	}
	if (host)
	{
		host->DidOpenLibraries();
	}
	// A start-up chunk that fails gives no status back, so the host's DidRunStartupChunk follows
	// either way.
	RunStartupChunk();
	if (host)
	{
		host->DidRunStartupChunk(L);
	}
}

void LuaContext::SetPackagePaths(MPlatform& platform)
{
	std::string resources = DirectoryPath(platform, MPlatform::kResourceDirectory);
	std::string systemResources = DirectoryPath(platform, MPlatform::kSystemResourceDirectory);
	std::string plugins = DirectoryPath(platform, MPlatform::kPluginsDirectory);

	// Where the game's folder is also the system's, it is searched once, so that a "not found"
	// message names each file once.
	std::string path = resources + "/?.lua;" + (systemResources == resources ? "" : systemResources + "/?.lua;");
	// C modules come only from the app's own folders, never from the working directory.
	std::string cpath = systemResources + "/?.so;";
	// With resources /app, system resources /sys and plugins /plug, path ends as
	// /plug/?.lua;/app/?.lua;/sys/?.lua; and cpath as /plug/?.so;/sys/?.so; which puts plugins
	// first.
	if (!plugins.empty())
	{
		path = plugins + "/?.lua;" + path;
		cpath = plugins + "/?.so;" + cpath;
	}
	SetPackageField(fState.state, "path", path);
	SetPackageField(fState.state, "cpath", cpath);
	Lua::SetGameFolder(fState.state, resources);
}

void LuaContext::OpenBaseLibraries()
{
	lua_State* L = fState.state;
	luaL_openlibs(L);
	LuaLibraryBase::Open(L);
	LuaLibraryModules::RegisterPreloads(L);
}

void LuaContext::RunStartupChunk()
{
	lua_State* L = fState.state;
	int status = LuaLibraryModules::LoadStartupChunk(L);
	if (status == 0)
	{
		status = Lua::DoCallWithTraceback(L, 0, 0);
	}
	// Runtime errors were reported by the traceback handler while the chunk ran.
	if (status != 0 && !lua_isnil(L, -1))
	{
		if (status != LUA_ERRRUN)
		{
			// Restoring the height after ReportError, whatever it leaves on the stack, lets the
			// single pop below remove just the error's slot.
			int top = lua_gettop(L);
			Lua::ReportError(L, Lua::LabelForStatus(status), false);
			lua_settop(L, top);
		}
		lua_pop(L, 1);
	}
}

void LuaContext::Collect()
{
	lua_gc(fState.state, LUA_GCCOLLECT, 0);
}

int LuaContext::DoFile(const char* path, int narg, int nresults)
{
	lua_State* L = fState.state;
	int status = Lua::LoadFile(L, path);
	if (status == 0)
	{
		// The arguments were pushed before the chunk was loaded, but a call needs the function
		// beneath them. With narg 2, lua_insert at -3 turns a, b, chunk into chunk, a, b.
		lua_insert(L, -(narg + 1));
		status = Lua::DoCallWithTraceback(L, narg, nresults);
	}
	if (status != 0 && status != LUA_ERRRUN && !lua_isnil(L, -1))
	{
		int top = lua_gettop(L);
		Lua::ReportError(L, Lua::LabelForStatus(status), false);
		lua_settop(L, top);
		lua_pop(L, 1);
	}
	return status;
}

} // namespace Vyr

// The runtime as the host of its Lua state: the libraries it adds, the stage it
// publishes as Runtime._stage, the bracket around listener calls and the error policy.
#include "Runtime/Vyr_Runtime.h"

#include "Core/Vyr_Log.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Lua/Vyr_LuaLibGraphics.h"
#include "Display/Lua/Vyr_LuaLibNative.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Lua/Vyr_LuaProxyConstant.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Media/Vyr_LuaLibAudio.h"
#include "Media/Vyr_LuaLibMedia.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_LuaLibCrypto.h"
#include "Physics/Lua/Vyr_LuaLibPhysics.h"
#include "Runtime/Vyr_LuaLibStore.h"
#include "Runtime/Vyr_LuaLibSystem.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "orvane/OrvaneLibrary.h"

#include "lauxlib.h"
#include "lua.h"

#include <dlfcn.h>

#include <string>

extern "C" int luaopen_lpeg(lua_State* L);

namespace Vyr
{

namespace
{

// "re" and "sqlite3" live in the dependency modules the program links (their openers are
// exported symbols); the preload finds the opener when the module is required.
template <const char* kName>
int OpenLinkedModule(lua_State* L)
{
	const std::string symbol = std::string("luaopen_") + kName;
	void* opener = dlsym(RTLD_DEFAULT, symbol.c_str());
	if (opener == nullptr)
	{
		return luaL_error(L, "module '%s' is not linked into this program", kName);
	}
	return reinterpret_cast<lua_CFunction>(opener)(L);
}

const char kRe[] = "re";
const char kSQLite3[] = "sqlite3";

} // namespace

void Runtime::OpenLibraries(lua_State* L)
{
	LuaProxy::InitializeMetatable(L);
	LuaProxyConstant::InitializeMetatable(L);
	LuaUserdataProxy::InitMetatable(L);
	OrvaneLibraryInitialize(L);
	LuaLibSystem::Initialize(L);
	static const Lua::ModuleLoader kNativeModules[] = {
		{"lpeg", luaopen_lpeg},
		{"re", OpenLinkedModule<kRe>},
		{"crypto", LuaLibCrypto::Initialize},
		{"sqlite3", OpenLinkedModule<kSQLite3>},
		{"store", LuaLibStore::Initialize},
		{"physics", LuaLibPhysics::Open},
	};
	Lua::RegisterModuleLoaders(L, kNativeModules, int(sizeof(kNativeModules) / sizeof(kNativeModules[0])), 0);
	LuaLibDisplay::Initialize(L, *fDisplay);
	LuaLibGraphics::Initialize(L, *fDisplay);
	LuaLibNative::Initialize(L);
	LuaLibMedia::Initialize(L);
	LuaLibAudio::Initialize(L);
}

void Runtime::DidOpenLibraries()
{
	if (fDelegate)
	{
		fDelegate->DidInitLuaLibraries(*this);
	}
}

// Runtime._stage := the stage's Lua table (its proxy is made on first use).
void Runtime::DidRunStartupChunk(lua_State* L)
{
	StageObject& stage = fDisplay->GetStage();
	int top = lua_gettop(L);
	lua_getglobal(L, "Runtime");
	if (!lua_istable(L, -1))
	{
		Vyr_Log("ERROR: Runtime._stage not set: the global Runtime is not a table\n");
		lua_settop(L, top);
		return;
	}
	stage.InitProxy(L);
	lua_pushliteral(L, "_stage");
	if (LuaProxy* proxy = stage.GetProxy())
	{
		proxy->PushTable(L);
	}
	else
	{
		lua_pushnil(L);
	}
	lua_rawset(L, -3);
	lua_settop(L, top);
}

void Runtime::BeginListenerCall()
{
	fPlatform.BeginRuntime(*this);
}

void Runtime::EndListenerCall()
{
	fDisplay->CollectOrphans(L());
	fPlatform.EndRuntime(*this);
}

int Runtime::ShowsRuntimeErrors() const
{
	if (fReadingConfig)
	{
		return 0;
	}
	if (!IsProperty(kShowRuntimeErrorsSetProperty))
	{
		return -1;
	}
	return IsProperty(kShowRuntimeErrorsProperty) ? 1 : 0;
}

} // namespace Vyr

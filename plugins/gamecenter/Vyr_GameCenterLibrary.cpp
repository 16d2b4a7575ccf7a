// Open makes the handle over the shared game service (its folder under the data root), listens
// to the Runtime's frames to run what the service's thread hands to the main thread, and builds
// the module table. The library record's finalizer takes the handle down with the Lua state.
#include "Vyr_GameCenterLibrary.h"

#include "Vyr_GameCenterHandle.h"
#include "Vyr_GameCenterValues.h"

#include "GameDriver.h"

#include <cstring>
#include <memory>

namespace Orvane
{

using namespace Kit::Games;

namespace
{

const char kMetatableName[] = "plugins/gamecenter/gamecenterLib";

// The library record: the engine reference of the open module (never set) and what it owns.
struct Library
{
	OrvaneLuaRef reference = nullptr;
	std::unique_ptr<GameCenterHandle> handle;
	std::unique_ptr<Driver> driver;
	int frameListener = LUA_NOREF;
};

// system.pathForFile(nil, system.<kind>): the folder of that kind.
int ProcessFrame(lua_State* L)
{
	if (GameCenterHandle* handle = GameCenterHandle::Get())
	{
		handle->RunFrame();
	}
	return 0;
}

int AddFrameListener(lua_State* L)
{
	OrvaneLuaPushRuntime(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return LUA_NOREF;
	}
	lua_getfield(L, -1, "addEventListener");
	lua_insert(L, -2);
	lua_pushstring(L, "enterFrame");
	lua_pushcfunction(L, ProcessFrame);
	lua_pushvalue(L, -1);
	const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
	OrvaneLuaDoCall(L, 3, 0);
	return reference;
}

void RemoveFrameListener(lua_State* L, int reference)
{
	if (reference == LUA_NOREF)
	{
		return;
	}
	OrvaneLuaPushRuntime(L);
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "removeEventListener");
		lua_insert(L, -2);
		lua_pushstring(L, "enterFrame");
		lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
		OrvaneLuaDoCall(L, 3, 0);
	}
	else
	{
		lua_pop(L, 1);
	}
	luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

GameCenterHandle& Handle()
{
	return *GameCenterHandle::Get();
}

void SignInEvent(GameCenterHandle& handle, const char* status)
{
	handle.NewEvent(status);
	handle.SetString("type", "login");
	handle.DispatchTo(handle.initLis);
}

// The service's sign-in handler, on the main thread.
void Authenticated(GameCenterHandle& handle, const std::optional<View>& signIn)
{
	if (signIn)
	{
		SignInEvent(handle, "could not access gamecenter");
		// Queued before the view is up, so that no answer to it can come first.
		handle.Main([&handle]
			{ SignInEvent(handle, "showing login"); });
		handle.Present(*signIn, {});
		return;
	}
	if (handle.service.isAuthenticated())
	{
		SignInEvent(handle, "signed in");
		return;
	}
	const Player local = handle.service.localPlayer();
	handle.myGCID = local.teamPlayerID;
	handle.myGCName = local.alias;
	SignInEvent(handle, "could not login");
}

void PackageFailed(GameCenterHandle& handle, const Error& error)
{
	const gamecenterValues::PackageError event = gamecenterValues::PackageErrorFor(error);
	handle.NewEvent(event.status);
	handle.SetString("error", event.error);
	handle.SetString("type", "error");
	handle.DispatchTo(handle.initLis);
}

// Connects the handle to the service once: the sign-in follows on the service's thread.
void Connect(GameCenterHandle& handle)
{
	const auto hop = handle.Hop();
	handle.service.authenticate([hop, &handle](const std::optional<View>& view)
		{ hop([&handle, view]
			  { Authenticated(handle, view); }); },
		[hop, &handle](const Error& error)
		{ hop([&handle, error]
			  { PackageFailed(handle, error); }); });
}

} // namespace

int gamecenterLib::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	auto* library = new Library();
	Service& service = Service::shared();
	const std::string documents = gamecenterValues::PathForFile(L, nullptr, "DocumentsDirectory");
	const size_t slash = documents.rfind('/');
	std::string reason;
	if (slash == std::string::npos || !service.open(documents.substr(0, slash) + "/GameService", reason))
	{
		OrvaneLuaWarning(L, "gamecenter: the game service cannot keep its data: %s", reason.empty() ? "no data folder" : reason.c_str());
	}
	library->handle = std::make_unique<GameCenterHandle>(L, service);
	library->handle->temporaryFolder = gamecenterValues::PathForFile(L, nullptr, "TemporaryDirectory");
	library->driver = Driver::FromEnvironment(service);
	library->frameListener = AddFrameListener(L);
	OrvaneLuaPushUserdata(L, library, kMetatableName);

	static const luaL_Reg kRoot[] = {
		{"init", init},
		{"isAvailable", isAvailable},
		{"isOnline", isOnline},
		{"showInvite", showInvite},
		{"showDefault", showDefault},
		{nullptr, nullptr},
	};
	luaL_openlib(L, "plugin.gamecenter", kRoot, 1);
	struct Nested
	{
		const char* name;
		const luaL_Reg* functions;
	};
	const Nested kNested[] = {
		{"challenges", gamecenterScores::kChallenges},
		{"achievements", gamecenterScores::kAchievements},
		{"leaderboards", gamecenterScores::kLeaderboards},
		{"accessPoint", gamecenterPlayer::kAccessPoint},
		{"multiplayer", gamecenterTurnBased::kFunctions},
		{"turnbased", gamecenterTurnBased::kFunctions},
		{"realtime", gamecenterRealtime::kFunctions},
		{"player", gamecenterPlayer::kPlayer},
	};
	for (const Nested& nested : kNested)
	{
		lua_newtable(L);
		// turnbased holds the very functions of multiplayer, made just before it.
		const bool shared = nested.functions == gamecenterTurnBased::kFunctions && std::strcmp(nested.name, "turnbased") == 0;
		if (shared)
		{
			lua_getfield(L, -2, "multiplayer");
		}
		for (const luaL_Reg* entry = nested.functions; entry->name != nullptr; ++entry)
		{
			if (shared)
			{
				lua_getfield(L, -1, entry->name);
			}
			else
			{
				lua_pushcfunction(L, entry->func);
			}
			lua_setfield(L, shared ? -3 : -2, entry->name);
		}
		if (shared)
		{
			lua_pop(L, 1);
		}
		lua_setfield(L, -2, nested.name);
	}
	// One function under both names.
	lua_getfield(L, -1, "realtime");
	lua_getfield(L, -1, "remainingPlayers");
	lua_setfield(L, -2, "remainingPlayer");
	lua_pop(L, 1);
	return 1;
}

int gamecenterLib::Finalizer(lua_State* L)
{
	auto* library = static_cast<Library*>(OrvaneLuaToUserdata(L, 1));
	if (library == nullptr)
	{
		return 0;
	}
	RemoveFrameListener(L, library->frameListener);
	library->driver.reset();
	library->handle.reset();
	OrvaneLuaDeleteRef(L, library->reference);
	delete library;
	return 0;
}

int gamecenterLib::init(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	handle.luaState = L;
	handle.initLis.Store(L, 1);
	handle.Main([&handle]
		{
			if (!handle.connected)
			{
				handle.connected = true;
				Connect(handle);
			} });
	return 0;
}

int gamecenterLib::isAvailable(lua_State* L)
{
	lua_pushboolean(L, Handle().service.isAuthenticated());
	return 1;
}

int gamecenterLib::isOnline(lua_State* L)
{
	lua_pushboolean(L, !Handle().service.folder().empty());
	return 1;
}

int gamecenterLib::showInvite(lua_State* L)
{
	lua_pushstring(L, "deprecated");
	return 1;
}

int gamecenterLib::showDefault(lua_State* L)
{
	Handle().PresentPage(ViewKind::dashboard, true);
	lua_pushstring(L, "showing");
	return 1;
}

} // namespace Orvane

int luaopen_plugin_gamecenter(lua_State* L)
{
	return Orvane::gamecenterLib::Open(L);
}

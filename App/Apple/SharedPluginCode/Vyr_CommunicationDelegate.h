// Vyr::CommunicationDelegate: the process's one bridge delegate. From the game's first listen on it
// observes the game-menu notification, routes the game's requests to the menu presenter and hands
// the menus' messages to the Lua listener, always on the main queue.
#pragma once

#include "MenuHost.h"
#include "MenuPresenter.h"
#include "NotificationCenter.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct lua_State;
struct OrvaneLuaRefRecord;
typedef struct OrvaneLuaRefRecord* OrvaneLuaRef;

namespace Vyr
{

class CommunicationDelegate
{
public:
	static CommunicationDelegate& Shared();

	// The window layer that the app presents menus on; the presenter of the next opened library
	// presents there.
	void SetMenuHost(std::shared_ptr<MenuHost> host);
	std::shared_ptr<MenuHost> GetMenuHost() const;
	void SetMenuPresenter(std::shared_ptr<MenuPresenter> presenter);
	std::shared_ptr<MenuPresenter> GetMenuPresenter() const;

	// Records the state and (when not null) the newest listener, and observes the notification
	// once, however often it is called.
	void Listen(lua_State* L, OrvaneLuaRef listener);
	// Forgets the listener when it is the one given, and ends the observation.
	void StopListening(OrvaneLuaRef listener);
	// The state is closing: nothing may reach it any more.
	void Forget(lua_State* L);

	bool IsObserving() const { return fObserver.has_value(); }
	lua_State* GetLuaState() const { return fLuaState; }
	OrvaneLuaRef GetListener() const { return fListener; }

	// The observer entry: runs on the posting thread and only queues the routing.
	void HandleNotification(const Kit::Notification& notification);
	// Main thread.
	void Route(const Kit::Notification& notification);

private:
	CommunicationDelegate() = default;

	// Pushes a "PluginGameCommunicationEvent" with the fields present and dispatches it.
	void DispatchToLua(const std::string* type, const std::string* message);

	mutable std::mutex fPresenterLock;
	std::shared_ptr<MenuPresenter> fPresenter;
	std::shared_ptr<MenuHost> fHost;
	lua_State* fLuaState = nullptr;
	OrvaneLuaRef fListener = nullptr;
	std::optional<Kit::NotificationCenter::Token> fObserver;
};

} // namespace Vyr

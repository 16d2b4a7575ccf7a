/*
 * Carries bridge notifications between the Lua game and the menus. A notification enters
 * HandleNotification on the posting thread and is queued, and Route then sends requests from Lua
 * to the presenter and passes other messages to the Lua listener. The host and presenter are
 * swapped and read under one lock, and handed out as shared pointers so that a caller's copy
 * survives a replacement.
 */
#include "Vyr_CommunicationDelegate.h"

#include "BridgeMessage.h"
#include "MainQueue.h"

namespace Vyr
{

CommunicationDelegate& CommunicationDelegate::Shared()
{
	// Created on first use and not deleted, so it stays valid during process exit.
	static CommunicationDelegate* sDelegate = new CommunicationDelegate();
	return *sDelegate;
}

void CommunicationDelegate::SetMenuHost(std::shared_ptr<MenuHost> host)
{
	std::lock_guard lock(fPresenterLock);
	fHost = std::move(host);
}

std::shared_ptr<MenuHost> CommunicationDelegate::GetMenuHost() const
{
	std::lock_guard lock(fPresenterLock);
	return fHost;
}

void CommunicationDelegate::SetMenuPresenter(std::shared_ptr<MenuPresenter> presenter)
{
	std::lock_guard lock(fPresenterLock);
	fPresenter = std::move(presenter);
}

std::shared_ptr<MenuPresenter> CommunicationDelegate::GetMenuPresenter() const
{
	std::lock_guard lock(fPresenterLock);
	return fPresenter;
}

void CommunicationDelegate::Listen(lua_State* L, OrvaneLuaRef listener)
{
	if (listener)
	{
		fListener = listener;
	}
	fLuaState = L;
	// One registration only, so that a message is never handled twice.
	if (!fObserver)
	{
		fObserver = Kit::NotificationCenter::defaultCenter().addObserver(BridgeMessage::notificationName, this,
			[this](const Kit::Notification& notification)
			{ HandleNotification(notification); });
	}
}

void CommunicationDelegate::StopListening(OrvaneLuaRef listener)
{
	if (fListener == listener)
	{
		fListener = nullptr;
	}
	// Runs whichever listener was given. Resetting the token lets the next Listen register again.
	Kit::NotificationCenter::defaultCenter().removeObservers(this);
	fObserver.reset();
}

void CommunicationDelegate::Forget(lua_State* L)
{
	// Closing an older state must not silence a newer one that has called Listen since.
	if (fLuaState != L)
	{
		return;
	}
	StopListening(fListener);
	fLuaState = nullptr;
}

void CommunicationDelegate::HandleNotification(const Kit::Notification& notification)
{
	// The notification is captured by value because the reference may not outlive the post.
	Kit::MainQueue::shared().post([this, notification]
		{ Route(notification); });
}

void CommunicationDelegate::Route(const Kit::Notification& notification)
{
	const std::string* type = notification.value(BridgeMessage::typeKey);
	const std::string* message = notification.value(BridgeMessage::messageKey);
	const std::string* from = notification.value(BridgeMessage::fromKey);
	std::shared_ptr<MenuPresenter> presenter = GetMenuPresenter();
	if (from && *from == BridgeMessage::fromLua)
	{
		if (!presenter || !type)
		{
			return;
		}
		const std::string text = message ? *message : std::string();
		if (*type == "showMenu")
		{
			presenter->showMenu(text);
		}
		else if (*type == "loadLevel")
		{
			presenter->loadLevel(text);
		}
		else if (*type == "forceClose")
		{
			presenter->forceClose();
		}
		else if (*type == "getLevelsFile")
		{
			presenter->requestLevels(text);
		}
		// Leaving here keeps the game's own requests from coming back to its Lua listener.
		return;
	}
	if (from && *from == BridgeMessage::fromMenu && presenter && presenter->myCon())
	{
		// A menu counts as done on the message "home" or "menu", or on the type
		// "swiftMenuSelection" with any message.
		const bool menuDone = (message && (*message == "home" || *message == "menu")) || (type && *type == "swiftMenuSelection");
		MenuHost& host = *presenter->myCon();
		// The cached setting is put back only while the controller's interaction is enabled.
		if (menuDone && host.controllerUserInteractionEnabled())
		{
			host.setControllerUserInteractionEnabled(presenter->getCachedUserInteraction());
		}
	}
	// Messages with no sender or an unknown one get here too, as only those from Lua returned
	// above.
	if (fLuaState && fListener)
	{
		DispatchToLua(type, message);
	}
}

} // namespace Vyr

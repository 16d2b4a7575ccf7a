// What the calendar and the download screen run on: the catalogue, the level assets and their
// previews, the network state, the bridge to the game, the queues and the clock. The app's shared
// services unless a test gives its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Clock.h"
#include "GalleryThumbnail.h"
#include "GameLevelAssetsProvider.h"
#include "GameLevelProvider.h"
#include "MainQueue.h"
#include "NetworkAvailability.h"
#include "PluginGameCommunication.h"
#include "TaskPool.h"

struct MenuServices {
    std::shared_ptr<GameLevelProvider> catalogue;
    std::shared_ptr<GameLevelAssetsProvider> assets;
    std::shared_ptr<GalleryThumbnailProvider> thumbnails;
    std::shared_ptr<NetworkAvailability> network;
    std::shared_ptr<PluginGameCommunication> bridge;
    // Sends a message of the menu's own to the game: type, then message.
    std::function<void(const std::string& type, const std::string& message)> post;
    Kit::MainQueue* mainQueue = &Kit::MainQueue::shared();
    std::shared_ptr<Kit::Clock> clock = Kit::Clock::system();
    std::shared_ptr<Kit::TaskPool> pool = Kit::TaskPool::shared();

    static MenuServices shared();
    // Posts "PluginGameCommunication" from the menu on the default notification centre.
    static void postToGame(const std::string& type, const std::string& message);
};

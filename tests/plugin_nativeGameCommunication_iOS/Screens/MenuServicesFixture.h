// The calendar's and the download screen's services over the gallery screens' fixture: its
// catalogue, level assets and shipped previews, network state, recording bridge, queue and clock,
// with the messages the menu sends to the game recorded.
#pragma once

#include <mutex>

#include "GalleryScreenFixture.h"
#include "MenuServices.h"

namespace ScreenTest {

class MenuServicesFixture : public GalleryScreenFixture {
public:
    // Inline tasks unless the test downloads, which only ends while the clock moves.
    MenuServices services(std::shared_ptr<Kit::TaskPool> tasks = Kit::TaskPool::makeInline())
    {
        MenuServices made;
        made.catalogue = provider;
        made.assets = assets;
        made.thumbnails = std::make_shared<GalleryThumbnailProvider>(nullptr, bundle());
        made.network = network;
        made.bridge = bridge;
        made.post = [this](const std::string& type, const std::string& message) {
            std::lock_guard lock(messagesMutex);
            messages.push_back(type + ":" + message);
        };
        made.mainQueue = &mainQueue;
        made.clock = clock;
        made.pool = std::move(tasks);
        return made;
    }

    std::vector<std::string> gameMessages()
    {
        std::lock_guard lock(messagesMutex);
        return messages;
    }

    std::mutex messagesMutex;
    std::vector<std::string> messages;
};

} // namespace ScreenTest

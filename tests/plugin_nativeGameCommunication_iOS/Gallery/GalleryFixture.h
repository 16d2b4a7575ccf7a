// A gallery view model over the shared levels fixture: its catalogue, a level-assets provider on
// the fixture's cloud store, a network state the test sets, a recording bridge, a documents store
// of the test's own, the fixture's main queue and its hand-moved clock.
#pragma once

#include <gtest/gtest.h>

#include "GalleryViewModel.h"
#include "LevelsFixture.h"

namespace GalleryTest {

class GalleryFixture : public MenuTest::LevelsFixture {
public:
    GalleryFixture()
    {
        assets = GameLevelAssetsProvider::make({ cloud, provider, bundle(), Kit::TaskPool::makeInline() });
        documents = std::make_shared<KXFileManager>(root / "Documents", false);
    }

    // Inline tasks unless the test needs a download, which only ends while the main queue drains.
    std::shared_ptr<GalleryViewModel> makeModel(std::shared_ptr<Kit::TaskPool> tasks = Kit::TaskPool::makeInline())
    {
        GalleryViewModel::Environment environment;
        environment.catalogue = provider;
        environment.gameLevelAssetsProvider = assets;
        environment.networkAvailability = network;
        environment.bridge = bridge;
        environment.fileManager = documents;
        environment.mainQueue = &mainQueue;
        environment.clock = clock;
        environment.pool = std::move(tasks);
        return GalleryViewModel::make(std::move(environment));
    }

    // Runs the main queue until nothing is left, as the host's frames would.
    void drainAll()
    {
        while (mainQueue.drain() > 0) {
        }
    }

    // The items of a refresh of the option, as the screen sees them.
    std::vector<std::string> idsAfterReload(GalleryViewModel& model, GalleryOption option)
    {
        model.setGalleryOption(std::move(option));
        model.reload();
        drainAll();
        std::vector<std::string> ids;
        for (const auto& item : model.galleryItems.get())
            ids.push_back(item.id);
        return ids;
    }

    std::shared_ptr<GameLevelAssetsProvider> assets;
    std::shared_ptr<NetworkAvailability> network = std::make_shared<NetworkAvailability>(true);
    std::shared_ptr<PluginGameCommunication> bridge = std::make_shared<PluginGameCommunication>();
    std::shared_ptr<KXFileManager> documents;
};

inline std::vector<std::string> idsOf(const std::vector<GalleryItem>& items)
{
    std::vector<std::string> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    return ids;
}

} // namespace GalleryTest

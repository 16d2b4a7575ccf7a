// One cell of a gallery: a catalogue level with what the gallery knows of its assets. A plain
// value; the list operations return new lists.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameLevel.h"
#include "GameLevelAssetsStatus.h"

struct GalleryItem {
    using Status = GameLevelAssetsStatus;

    // id = the level's originalPath, no status, not available.
    explicit GalleryItem(GameLevel gameLevel);

    std::string id;
    GameLevel gameLevel;
    std::optional<Status> status;
    bool isAvailable = false;

    // Every item of the status's level carries the status: the status id without any "Levels/"
    // equals the item's id or its level folder.
    static std::vector<GalleryItem> applyingStatus(const Status& status, const std::vector<GalleryItem>& items);
    // Items by region name, each list in ascending aowGroup order with ties in input order; items
    // without aowGroup belong to no section.
    static std::map<std::string, std::vector<GalleryItem>> sectionsByRegion(const std::vector<GalleryItem>& items);
    // The distinct region names, in ascending code point order.
    static std::vector<std::string> regionNames(const std::vector<GalleryItem>& items);
};

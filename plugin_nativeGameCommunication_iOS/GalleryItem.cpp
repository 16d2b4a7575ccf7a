/*
 * Prepares level items for the gallery: it marks them with a status and groups them by region. The
 * functions leave their input untouched and return new collections.
 */
#include "GalleryItem.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "MenuText.h"

namespace {

// A group that is not a number sorts as an absent one, so the order stays well defined.
float groupOf(const GalleryItem& item)
{
    const float group = item.gameLevel->aowGroup.value_or(0);
    // NaN compares false with everything, which would break the strict weak ordering that
    // stable_sort requires.
    return std::isnan(group) ? 0 : group;
}

} // namespace

// id is read from level before level is moved away, which relies on id being declared ahead of
// gameLevel in the class.
GalleryItem::GalleryItem(GameLevel level)
    : id(level->originalPath)
    , gameLevel(std::move(level))
{
}

std::vector<GalleryItem> GalleryItem::applyingStatus(const Status& status, const std::vector<GalleryItem>& items)
{
    const std::string key = removeOccurrences("Levels/", status.id);
    std::vector<GalleryItem> result = items;
    for (auto& item : result) {
        // Several items can share a level folder, and each of them then takes the status.
        if (item.id == key || item.gameLevel.levelFolder() == key)
            item.status = status;
    }
    return result;
}

std::map<std::string, std::vector<GalleryItem>> GalleryItem::sectionsByRegion(const std::vector<GalleryItem>& items)
{
    std::map<std::string, std::vector<GalleryItem>> sections;
    for (const auto& item : items) {
        if (const auto region = item.gameLevel.regionName())
            sections[*region].push_back(item);
    }
    for (auto& [region, list] : sections) {
        // Items of equal group keep their input order.
        std::stable_sort(list.begin(), list.end(), [](const GalleryItem& a, const GalleryItem& b) {
            return groupOf(a) < groupOf(b);
        });
    }
    return sections;
}

std::vector<std::string> GalleryItem::regionNames(const std::vector<GalleryItem>& items)
{
    // The set drops duplicates and sorts the names as the map in sectionsByRegion does, so both
    // list regions in the same order.
    std::set<std::string> names;
    for (const auto& item : items) {
        if (const auto region = item.gameLevel.regionName())
            names.insert(*region);
    }
    return { names.begin(), names.end() };
}

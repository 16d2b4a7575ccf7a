// The values a gallery screen derives from its option, settings and view model: header texts,
// grid columns, locks, the card's status icon and size, and the toolbar's metrics. Pure functions,
// so the screens and their tests read one rule.
#pragma once

#include <optional>
#include <string>

#include "Environment.h"
#include "GalleryItem.h"
#include "GalleryOption.h"
#include "GallerySortOption.h"
#include "GalleryTag.h"
#include "Settings.h"

namespace GalleryScreen {

// Device traits come from the UI kit's environment: idiom, screen width and orientation.
bool isPad(const UI::Environment& environment);

// Translated header title; the All gallery's follows the sort order.
std::string title(const GalleryOption& option, const GallerySortOption& sort);

// What the caption counts: the plain items and every item of the sections.
struct Counts {
    std::size_t galleryItems = 0;
    std::size_t allItems = 0;
};
std::string caption(const GalleryOption& option, const GallerySortOption& sort, Counts counts);

int columnCount(const UI::Environment& environment);
double sizeAdjustment(const UI::Environment& environment);

// Locks and progress are keyed by the last path component of an item's id.
bool isLocked(const Settings& settings, const std::string& itemId);
std::string lockIcon(const GalleryOption& option, const Settings& settings, const std::string& itemId);
double progress(const Settings& settings, const std::string& itemId);
std::string lockedAlertTitle(const GalleryOption& option);
std::string lockedAlertMessage(const GalleryOption& option);

// The colour of a hexadecimal "RRGGBB" or "RRGGBBAA" text; none when it is not one.
std::optional<UI::Color> hexColor(const std::string& text);

// "progress-0" … "progress-90" for a download fraction; a fraction that is not a number gives 0.
std::string downloadRingName(double fraction);
// The card's download icon; empty where the card shows none.
std::string statusIconName(const std::optional<GameLevelAssetsStatus>& status, bool online);
bool isBusy(const std::optional<GameLevelAssetsStatus>& status);
bool isIdle(const std::optional<GameLevelAssetsStatus>& status);

struct CellSize {
    double width;
    double height;
};
CellSize cellSize(double screenWidth);

struct ToolbarMetrics {
    double titleSize;
    double captionSize;
    double barHeight;
    double bottomPadding;
    double captionOffset;
};
ToolbarMetrics toolbarMetrics(const UI::Environment& environment);
bool showsFilter(const GalleryOption& option, const GallerySortOption& sort);
std::string toolbarTitle(const GalleryOption& option, const GallerySortOption& sort, GalleryTag tag,
    const std::string& artist, const std::string& screenTitle);
std::string filterIcon(GalleryTag tag);
// Translated; empty for the artist filter.
std::string tagTitle(GalleryTag tag);
std::string tagIcon(GalleryTag tag);

// The id the toolbar scrolls back to, placed on the first element of the gallery's content.
inline constexpr const char* topId = "top";

// The resource name (extension "png") of a level folder's shipped preview; nothing for a folder
// from the catalogue that would lead out of the preview folders.
std::optional<std::string> thumbnailResource(const std::string& folder, bool calendar);

} // namespace GalleryScreen

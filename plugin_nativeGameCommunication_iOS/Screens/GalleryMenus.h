// The toolbar's two drop-downs: the sort menu's eleven orders, the filter menu's artists and tags,
// and the icon button that opens either.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GallerySortOption.h"
#include "GalleryTag.h"
#include "View.h"

struct SortMenuOptionsView {
    bool completedEnabled = false;
    std::optional<std::string> selectedItem;
    std::function<void(GallerySortOption)> action;

    static std::vector<GallerySortOption> sortOptions();
    bool isDisabled(const GallerySortOption& option) const;
    std::vector<UI::View> items() const;
};

struct TagMenuOptionsView {
    bool isTagApplied = false;
    std::optional<std::string> selectedItem;
    std::optional<std::string> selectedArtist;
    std::optional<std::vector<std::string>> artistList;
    std::function<void(GalleryTag, std::optional<std::string>)> action;

    // Every tag but the artist filter, in the menu's order.
    static std::vector<GalleryTag> menuOrder();
    std::vector<UI::View> items() const;
};

// The pull-down behind an icon.
struct MenuDropDown {
    std::string image;
    std::function<std::vector<UI::View>()> content;

    UI::View body(UI::Context& context) const;
};

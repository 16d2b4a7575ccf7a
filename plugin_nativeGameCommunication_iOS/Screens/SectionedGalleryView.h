// One titled section of a gallery: a header picture chosen by position and colour scheme, the
// section's title, and the grid of its cards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Environment.h"
#include "GalleryItem.h"
#include "View.h"

struct SectionedGalleryView {
    std::string label;
    std::int64_t index = 0;
    int columns = 2;
    std::vector<GalleryItem> items;
    UI::ColorScheme systemColorScheme = UI::ColorScheme::light;
    std::function<UI::View(const GalleryItem&)> galleryItemButton;

    // The catalogue has thirty pictures of each kind; later sections reuse them in turn.
    static std::string headerImageName(std::int64_t index, UI::ColorScheme scheme);
    UI::View body(UI::Context& context) const;
};

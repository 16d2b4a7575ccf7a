// One pattern of a gallery grid: the rounded card with the preview over its accent colour, the
// download state, lock, progress and completed badge, and the artist and title below it.
#pragma once

#include <functional>
#include <memory>

#include "GalleryItem.h"
#include "GalleryThumbnail.h"
#include "View.h"

struct GalleryCard {
    GalleryItem item;
    bool showDaily = false;
    std::string language;
    double progress = 0;
    // The lock image; empty when the level is not locked.
    std::string lock;
    bool online = true;
    bool isHovering = false;
    // Called once per card identity.
    std::function<std::shared_ptr<GalleryThumbnailModel>()> makeModel;

    UI::View body(UI::Context& context) const;
};

// The card in its item button: sized by the screen width, tapped through `tapped` with a heavy haptic.
struct GalleryItemButton {
    GalleryCard card;
    std::function<void()> tapped;

    UI::View body(UI::Context& context) const;
};

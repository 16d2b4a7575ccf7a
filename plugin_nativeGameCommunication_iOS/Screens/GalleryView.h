// The screen of one gallery: the header toolbar, the grid of cards and the region sections, the
// search field of the search gallery, and the lock, offline and coming-soon alerts. Taps go to the
// view model, which plays the pattern through the bridge or downloads it.
#pragma once

#include <functional>
#include <memory>

#include "Binding.h"
#include "GalleryThumbnail.h"
#include "GalleryViewModel.h"
#include "View.h"

struct GalleryView {
    GalleryOption galleryOption = GalleryOption::allPatterns;
    Settings settings;
    UI::Binding<bool> showLoad;
    UI::Binding<std::string> searchText;
    bool hideSearchBar = false;
    UI::EdgeInsets edgeInsets { 20, 20, 40, 20 };
    // Made once per screen identity; the app's own services unless a test gives others.
    std::function<std::shared_ptr<GalleryViewModel>()> makeViewModel = [] { return GalleryViewModel::make(); };
    // Where the cards find their previews.
    std::function<std::shared_ptr<GalleryThumbnailProvider>(const GalleryViewModel&)> makeThumbnails;
    // The toolbar's marker store; none leaves the marker unwritten.
    std::shared_ptr<KXFileManager> documents;

    bool showsSearchField() const { return galleryOption.value == GalleryOption::search && !hideSearchBar; }
    UI::View body(UI::Context& context) const;
};

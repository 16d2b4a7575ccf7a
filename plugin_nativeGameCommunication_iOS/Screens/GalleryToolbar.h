// The header of a gallery screen: title, caption and divider, and on the All gallery the filter and
// sort drop-downs that change the view model's choices and scroll the gallery back to its top.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GalleryViewModel.h"
#include "KXFileManager.h"
#include "View.h"
#include "Views.h"

struct GalleryToolbar {
    Settings settings;
    std::string title;
    std::string caption;
    GalleryOption galleryOption = GalleryOption::allPatterns;
    std::optional<UI::ScrollProxy> proxy;
    std::shared_ptr<GalleryViewModel> viewModel;
    // Holds the "completed-alert" marker; the app's Documents folder unless a test gives another.
    std::shared_ptr<KXFileManager> fileManager;

    UI::View body(UI::Context& context) const;

    void tagChosen(GalleryTag tag, const std::optional<std::string>& artist) const;
    void sortChosen(GallerySortOption option) const;
    void scrollToTop() const;
    void markCompletedAlert() const;
    // The catalogue's non-daily artists, distinct and in code point order; empty when it fails.
    static std::vector<std::string> artistNames(GameLevelProvider& catalogue);

private:
    void scheduleScrollToTop() const;
};

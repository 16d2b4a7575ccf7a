// The menu's Today page: one scrolling page laid out from the Today document, the carousel on top
// and a row per component below it. A level picked anywhere goes to the game and closes the menu;
// a carousel item without a level switches to gallery mode, a tag or a list's call-to-action opens
// a full-screen gallery, and the week's and around-the-world links go to the host.
#pragma once

#include <functional>
#include <string>

#include "GalleryTabs.h"
#include "MenuServices.h"
#include "Settings.h"
#include "TodayInfo.h"
#include "View.h"

struct TodayView {
    struct Action {
        enum class Case { search,
            dailyPatterns,
            aroundTheWorld };
        Case value;
        std::string text; // search

        bool operator==(const Action&) const = default;
    };

    TodayInfo todayInfo;
    Settings settings;
    std::function<void(const Action&)> action;
    bool presentGallery = false;
    std::string searchText;
    // What the galleries and rows are made with; the app's own unless a test gives others.
    GalleryPages pages;

    static constexpr double border = 20;
    // The identity of the carousel, where the page scrolls back to.
    static constexpr const char* topId = "today-top";

    // Hands a level to the game and closes the presentation when that succeeds; a failure keeps it.
    static void selectLevel(const MenuServices& services, const UI::PresentationMode& presentation, const std::string& path);
    UI::View body(UI::Context& context) const;
};

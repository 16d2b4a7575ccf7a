// The menu's root and its tabs: the root reads the launch settings and translations from the menu
// text and picks the first tab; the tab container shows Home, All, Daily, World and Search, stores
// every tab but Home, and on Home tells the game "home" once and closes the menu.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Binding.h"
#include "GalleryView.h"
#include "KXFileManager.h"
#include "MenuServices.h"
#include "View.h"

// How the menu sends a message to the game: type, then message.
using GameMessagePoster = std::function<void(const std::string& type, const std::string& message)>;

// What the tab pages are made with; a test gives its own view models and stores.
struct GalleryPages {
    std::function<std::shared_ptr<GalleryViewModel>()> makeViewModel = [] { return GalleryViewModel::make(); };
    std::function<std::shared_ptr<GalleryThumbnailProvider>(const GalleryViewModel&)> makeThumbnails;
    // The page of the Daily tab; the daily calendar over `services` unless given.
    std::function<UI::View(const Settings&, UI::Binding<bool> showLoad, UI::Binding<std::string> searchText)> dailyPage;
    // What the daily calendar runs on.
    std::function<MenuServices()> services = [] { return MenuServices::shared(); };
    GameMessagePoster post = [](const std::string&, const std::string&) {};
    std::shared_ptr<KXFileManager> documents;
};

struct MainTabView {
    UI::Binding<GalleryOption> selection;
    Settings settings;
    bool showLoad = false;
    UI::Binding<std::string> searchText;
    GalleryPages pages;

    UI::View body(UI::Context& context) const;
};

// The opening transition: a black circle over the whole screen that shrinks away in half a second.
struct BlackCircle {
    double size;

    UI::View body(UI::Context& context) const;
};

struct GalleryTabView {
    // Decodes the settings (defaults for text that is no JSON object), merges its "localizations"
    // when they are all texts, and picks the first tab from the settings or the stored one.
    GalleryTabView(const std::string& menuJSON, GalleryPages pages);

    Settings settings;
    GalleryOption initialSelection = GalleryOption::allPatterns;
    GalleryPages pages;

    UI::View body(UI::Context& context) const;
};

// The screen shown while a level the game asked to load downloads: the level's title, a progress
// line and "Cancel download"; an error layout with "Return to main menu"; nothing while the level
// is looked up. It closes itself when its view model says so.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DownloadViewModel.h"
#include "MenuScreen.h"
#include "View.h"

struct DownloadView {
    std::string id;
    std::string language = "en";
    // Made once per screen identity.
    std::function<std::shared_ptr<DownloadViewModel>()> makeViewModel = [] { return DownloadViewModel::make(MenuServices::shared()); };

    // From the loadLevel message: its "id" and "language", its "localizations" merged as it is read.
    static DownloadView fromJSON(const std::string& json, MenuServices services = MenuServices::shared());
    // From a screen the presenter built (which merged the texts already).
    static DownloadView forScreen(const MenuScreen& screen, MenuServices services = MenuServices::shared());
    // "100% complete" translated, every "100" replaced by the percentage.
    static std::string progressLine(const std::string& percent);

    UI::View body(UI::Context& context) const;
};

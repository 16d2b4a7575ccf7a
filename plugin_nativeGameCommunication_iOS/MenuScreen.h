// A menu screen built from the game's message, ready to be presented: the gallery menu from the
// menu JSON, or the download screen from a loadLevel document.
#pragma once

#include <map>
#include <string>

#include "Settings.h"

struct MenuScreen {
    enum class Kind { gallery,
        download };

    Kind kind = Kind::gallery;
    // The message the screen was built from, handed on to the screen's view.
    std::string json;
    Settings settings;
    std::string levelId;
    std::string language = "en";
    bool blackBackground = false;

    // Both merge the document's "localizations" into the shared Localizer as they build.
    static MenuScreen gallery(const std::string& menuJson);
    static MenuScreen download(const std::string& loadLevelJson);
};

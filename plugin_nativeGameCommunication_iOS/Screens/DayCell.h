// One day of the daily calendar: the tile with the day's colour and preview, the day number or the
// weekly bonus star above it, the completion mark, progress bar or offline marker below it. A tap
// opens the day, downloads it first, or explains with an alert why it cannot be opened.
#pragma once

#include <functional>
#include <string>

#include "GameLevel.h"
#include "MenuServices.h"
#include "View.h"

struct DayCell {
    GameLevel gameLevel;
    double progress = 0;
    double width = 0;
    bool isLocked = false;
    // Called with the level's path when the player opens the day.
    std::function<void(const std::string&)> select;
    MenuServices services;
    bool showLockedAlert = false;
    bool showNoBonusAlert = false;
    bool showOfflineAlert = false;
    bool isDownloaded = false;

    UI::View body(UI::Context& context) const;
};

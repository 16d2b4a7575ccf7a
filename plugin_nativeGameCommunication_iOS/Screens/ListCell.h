// The square level tile of the Today page's rows: the thumbnail on a tile of the level's accent
// colour, a busy wheel while it loads, a lock or a download step over it, and the title below. A
// tap selects a level on the device, downloads one that is not, or explains why it cannot.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Color.h"
#include "DayCellViewModel.h"
#include "GameLevel.h"
#include "MenuServices.h"
#include "View.h"

// The calendar day's model, with the list cell's own download step.
using ListCellViewModel = DayCellViewModel;

struct ListCell {
    GameLevel gameLevel;
    double width = 0;
    bool isLocked = false;
    // Called with the level's path when it is ready to play.
    std::function<void(const std::string&)> select;
    MenuServices services;

    static std::shared_ptr<ListCellViewModel> makeViewModel(const MenuServices& services);
    // Light gray for a placeholder, else the accent colour, black when that reads as none.
    static UI::Color tileColor(const GameLevel& level);

    UI::View body(UI::Context& context) const;
};

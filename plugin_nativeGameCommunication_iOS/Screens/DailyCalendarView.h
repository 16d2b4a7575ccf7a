// The daily calendar: a month grid for every month from December 2022 to the current one, newest
// first, under a fixed header with the title, the count of dated puzzles and the weekday row. It
// loads the dated levels each time it is shown, scrolls to the month the game asked for, keeps its
// place across width changes, and sends a chosen day to the game before closing the menu.
#pragma once

#include <functional>

#include "Binding.h"
#include "MenuServices.h"
#include "Settings.h"
#include "View.h"

struct DailyCalendarView {
    Settings settings;
    UI::Binding<bool> showLoad;
    // Called when the screen is built; the app's shared services unless a test gives others.
    std::function<MenuServices()> services = [] { return MenuServices::shared(); };

    UI::View body(UI::Context& context) const;
};

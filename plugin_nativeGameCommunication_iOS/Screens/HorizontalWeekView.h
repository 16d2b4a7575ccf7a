// The Today page's week row: "This Week's Patterns" over the current week's seven days and its
// bonus, each the calendar's own day cell of that day's level. It loads the dated levels when
// shown; a day without one shows a stand-by cell.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "GameLevel.h"
#include "MenuServices.h"
#include "Settings.h"
#include "View.h"

struct HorizontalWeekView {
    struct Action {
        enum class Case { select,
            viewFullCalendar };
        Case value;
        std::string path; // select

        static Action select(std::string path) { return { Case::select, std::move(path) }; }
        static Action viewFullCalendar() { return { Case::viewFullCalendar, {} }; }
    };

    double width = 0;
    double border = 20;
    Settings settings;
    std::function<void(const Action&)> action;
    // The table the row starts with, by day key, until its load ends.
    std::map<std::string, GameLevel> levels;
    MenuServices services;

    // The level of a day, or a stand-by level whose identity names the day.
    static GameLevel levelOf(const std::map<std::string, GameLevel>& levels, const std::string& key);
    UI::View body(UI::Context& context) const;
};

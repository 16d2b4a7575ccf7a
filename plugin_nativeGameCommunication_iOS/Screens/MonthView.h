// One month of the daily calendar: its name and year, a divider, and a row per week of seven day
// cells ending, for a complete week, in the week's bonus cell. Built once from the calendar's
// dictionary of dated levels; a chosen day's path goes back through `selection`.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "DailyCalendarRules.h"
#include "MenuServices.h"
#include "View.h"

struct MonthView {
    MonthView(int month, int year, Date today, Settings settings, const std::map<std::string, GameLevel>& levels,
        std::function<void(const std::string&)> selection, double width, MenuServices services);

    int month;
    int year;
    Date today;
    Settings settings;
    double width;
    int daysInMonth;
    int offsetDays;
    std::string monthString;
    std::vector<std::vector<GameLevel>> levelsByWeek;
    std::function<void(const std::string&)> selection;
    MenuServices services;

    UI::View body(UI::Context& context) const;
};

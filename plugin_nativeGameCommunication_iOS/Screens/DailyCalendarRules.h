// The rules of the daily calendar as pure functions, so the screens and their tests read one rule:
// the months shown, the month asked for by the game, the weekday labels and sizes, a month's week
// rows with their placeholders and weekly bonus cells, locks and progress, and a day cell's looks
// and tap outcome.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Color.h"
#include "Environment.h"
#include "GameLevel.h"
#include "QDFoundation.h"
#include "Settings.h"

namespace DailyCalendar {

struct YearMonth {
    std::int64_t year = 0;
    std::int64_t month = 0;

    // "2024-1": plain decimals, also the month's scroll id.
    std::string id() const;
    YearMonth next() const;
    auto operator<=>(const YearMonth&) const = default;
};

// December 2022 up to the month of `today`, newest first; empty before December 2022.
std::vector<YearMonth> yearMonths(Date today);
// The id of a "yyyyMM" load text; absent unless it has six characters and both parts are numbers.
std::optional<std::string> requestedMonthId(const std::string& load);
// The abbreviated name of weekday 1 (Sunday) to 7 in the language, letters, marks and digits only.
std::string weekdayLabel(int weekday, const std::string& language);

struct HeaderMetrics {
    double scale;
    double width; // the geometry width, at most 1500
    double height;
    double column;
    double labelSize;
    double titleSize;
    double countSize;
    double bottomPadding;
};
HeaderMetrics headerMetrics(const UI::Environment& environment, double geometryWidth);

// "yyyy-MM-dd" with the year padded to at least four digits.
std::string dayKey(std::int64_t year, std::int64_t month, std::int64_t day);

struct MonthLayout {
    int daysInMonth = 0;
    int offsetDays = 0;
    std::string monthString;
    std::vector<std::vector<GameLevel>> levelsByWeek;
};
// The week rows of a month: leading empty cells, the days (placeholders where the dictionary has no
// level), a bonus cell ending every complete row, trailing empty cells in the last row. A month
// that cannot be formed has no rows.
MonthLayout monthLayout(std::int64_t year, std::int64_t month, const std::string& language,
    const std::map<std::string, GameLevel>& levels);

// Locks and progress are keyed by the level's id, the last component of its path, as the game
// keys them for the galleries too; a level dated after `today` is locked as well.
bool isLocked(const Settings& settings, const GameLevel& level, Date today);
double progress(const Settings& settings, const GameLevel& level);

struct MonthMetrics {
    double cell;
    double row;
    double spacing;
    double titleSize;
    double rowHeight;
    double height(std::size_t rows) const;
    bool tv;
};
MonthMetrics monthMetrics(const UI::Environment& environment, double width);

// The day cell model's ring step: "" when there is no fraction or it is 1 or more, else "0" to "80".
std::string ringStep(std::optional<double> fraction);

// A level of the bonus column: its weekly bonus is present, even empty, as the catalogue keys it;
// a placeholder only when the bonus flag made it one of that column.
bool isCalendarBonus(const GameLevel& level);
bool showsBonusStar(const GameLevel& level);
bool isMissingBonus(const GameLevel& level);
// The day of the month; none for a placeholder or a level without a readable day.
std::optional<int> dayNumber(const GameLevel& level);
UI::Color lightGray();
UI::Color levelColor(const GameLevel& level);
double dayNumberSize(const UI::Environment& environment, double labelHeight);

enum class DayTap { nothing,
    noBonusAlert,
    lockedAlert,
    open,
    download,
    offlineAlert };
// What a tap does before the pattern's availability is known; none when that is to be asked.
std::optional<DayTap> tapBeforeAvailability(const GameLevel& level, bool locked);
DayTap tapAfterAvailability(bool available, bool connected);

} // namespace DailyCalendar

/*
 * Works out what the daily calendar shows and does: the list of months, each month's grid of
 * weeks, sizes per device, and the outcome of a tap. The functions keep no state and take the day,
 * settings and environment as arguments, so the same input gives the same layout. Levels are
 * joined to days through text keys: dayKey writes them and monthLayout looks them up, with a
 * "-bonus" ending for the weekly extra. A tap is settled in two steps, first by the level's own
 * state and then by whether its file is there.
 */
#include "DailyCalendarRules.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "GalleryScreenRules.h"
#include "MenuDate.h"
#include "MenuText.h"
#include "QDColor.h"
#include "QDHashing.h"

namespace DailyCalendar {

namespace {

// The oldest month the calendar lists.
constexpr YearMonth firstMonth { 2022, 12 };

std::optional<std::chrono::year_month_day> dateOf(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // The ranges are checked before the casts, as a large value would otherwise be cut down to a
    // wrong but valid date.
    if (year < -32767 || year > 32767 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const std::chrono::year_month_day date { std::chrono::year(static_cast<int>(year)),
        std::chrono::month(static_cast<unsigned>(month)), std::chrono::day(static_cast<unsigned>(day)) };
    // Catches days the month does not have, such as 30 February.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string keyOf(const std::chrono::year_month_day& date)
{
    return dayKey(static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::optional<std::int64_t> number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "1a" and "" both give nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isTV(const UI::Environment& environment)
{
    return environment.idiom == UI::DeviceIdiom::tv;
}

bool isPad(const UI::Environment& environment)
{
    return environment.idiom == UI::DeviceIdiom::pad;
}

} // namespace

std::string YearMonth::id() const
{
    // Not padded, unlike dayKey: January 2023 is "2023-1".
    return std::to_string(year) + "-" + std::to_string(month);
}

YearMonth YearMonth::next() const
{
    return month >= 12 ? YearMonth { year + 1, 1 } : YearMonth { year, month + 1 };
}

// Newest first: in February 2023 the list is 2023-2, 2023-1, 2022-12. A day before the first month
// gives an empty list.
std::vector<YearMonth> yearMonths(Date today)
{
    const YearMonth end { MenuDate::year(today), MenuDate::month(today) };
    std::vector<YearMonth> months;
    for (YearMonth month = firstMonth; month <= end; month = month.next())
        months.push_back(month);
    std::reverse(months.begin(), months.end());
    return months;
}

std::optional<std::string> requestedMonthId(const std::string& load)
{
    if (load.size() != 6)
        return std::nullopt;
    const auto year = number(std::string_view(load).substr(0, 4));
    const auto month = number(std::string_view(load).substr(4, 2));
    if (!year || !month)
        return std::nullopt;
    // "202301" becomes "2023-1", the form of the ids in the month list. The month's range is not
    // checked, so "202313" gives "2023-13", which matches no listed month.
    return YearMonth { *year, *month }.id();
}

std::string weekdayLabel(int weekday, const std::string& language)
{
    if (weekday < 1 || weekday > 7)
        return {};
    // 1 January 2023 was a Sunday.
    const auto sunday = MenuDate::firstOfMonth(2023, 1);
    // Weekday 1 is Sunday and 7 Saturday; 4 gives 4 January 2023, a Wednesday.
    const auto date = sunday ? MenuDate::addingDays(*sunday, weekday - 1) : std::nullopt;
    if (!date)
        return {};
    return alphanumeric(MenuDate::format(*date, "EEE", language));
}

HeaderMetrics headerMetrics(const UI::Environment& environment, double geometryWidth)
{
    const bool pad = isPad(environment);
    const double scale = pad ? 1.25 : 1.0;
    // Columns stop growing at 1500. A column takes an eighth of the width, for seven days and the
    // bonus, and uses 80 percent of it: 80 for a width of 800.
    const double width = std::min(geometryWidth, 1500.0);
    return { scale, width, pad ? 100.0 : 82.0, width / 8 * 0.8, 12 * scale, 24 * scale * (isTV(environment) ? 1.12 : 1),
        12 * scale, isTV(environment) ? -30.0 : -8.0 };
}

std::string dayKey(std::int64_t year, std::int64_t month, std::int64_t day)
{
    return zeroPadded(4, year) + "-" + zeroPadded(2, month) + "-" + zeroPadded(2, day);
}

// Builds the month week by week, Sunday first. Each full week holds seven days and then a bonus
// cell; a last week cut short is filled up to seven cells and has no bonus. February 2023 starts
// on a Wednesday, so three blanks precede day 1, four full weeks end on the 25th, and days 26 to
// 28 are followed by four blanks. A date out of range gives the default layout with no weeks.
MonthLayout monthLayout(std::int64_t year, std::int64_t month, const std::string& language,
    const std::map<std::string, GameLevel>& levels)
{
    MonthLayout layout;
    const auto first = dateOf(year, month, 1);
    const auto firstDay = first ? MenuDate::firstOfMonth(static_cast<int>(year), static_cast<int>(month)) : std::nullopt;
    if (!first || !firstDay)
        return layout;
    layout.monthString = MenuDate::format(*firstDay, "MMMM yyyy", language);
    const std::chrono::year_month_day_last last { first->year(), std::chrono::month_day_last(first->month()) };
    layout.daysInMonth = static_cast<int>(static_cast<unsigned>(last.day()));
    // c_encoding counts from Sunday as 0, which is just the number of blanks before the first day.
    layout.offsetDays = static_cast<int>(std::chrono::weekday(std::chrono::sys_days(*first)).c_encoding());

    const auto levelOr = [&levels](const std::string& key, GameLevel placeholder) {
        const auto found = levels.find(key);
        return found == levels.end() ? std::move(placeholder) : found->second;
    };
    std::vector<GameLevel> row;
    for (int i = 0; i < layout.offsetDays; ++i)
        row.emplace_back(GameLevel::Empty::empty, std::to_string(i), dayKey(year, month, i), false);
    for (int d = 1; d <= layout.daysInMonth; ++d) {
        const std::string key = dayKey(year, month, d);
        row.push_back(levelOr(key, GameLevel(GameLevel::Empty::placeholder, std::to_string(d), key, false)));
        if (row.size() < 7)
            continue;
        // The week's bonus belongs to the Sunday after its Saturday.
        const auto day = dateOf(year, month, d);
        // Going through sys_days carries the extra day over month and year ends: Saturday 31
        // December 2022 looks for "2023-01-01-bonus".
        const std::string bonusDate = day ? keyOf(std::chrono::year_month_day(std::chrono::sys_days(*day) + std::chrono::days(1))) : std::string {};
        // When no bonus level is found, the placeholder carries the Saturday's key, not the
        // Sunday's used for the lookup.
        row.push_back(levelOr(bonusDate + "-bonus", GameLevel(GameLevel::Empty::placeholder, "", key, true)));
        layout.levelsByWeek.push_back(std::move(row));
        // A moved-from vector has no promised content, so it is cleared before the next week.
        row.clear();
    }
    if (!row.empty()) {
        for (std::size_t k = row.size(); k < 7; ++k)
            row.emplace_back(GameLevel::Empty::empty, "E" + std::to_string(k), "", false);
        layout.levelsByWeek.push_back(std::move(row));
    }
    return layout;
}

bool isLocked(const Settings& settings, const GameLevel& level, Date today)
{
    // A lock in the settings wins over the date. Otherwise only a level dated after today is
    // locked, and one without a date is open.
    if (settings.isLocked(lastPathComponent(level->path)))
        return true;
    const auto date = level.dailyPuzzleDate();
    return date && *date > today;
}

double progress(const Settings& settings, const GameLevel& level)
{
    return settings.progressFor(lastPathComponent(level->path));
}

double MonthMetrics::height(std::size_t rows) const
{
    // Each row gets extra room beyond its own height: five rows of 80 take 440, or 640 on a
    // television.
    return static_cast<double>(rows) * row * (tv ? 1.6 : 1.1);
}

MonthMetrics monthMetrics(const UI::Environment& environment, double width)
{
    const bool tv = isTV(environment);
    // On a phone with width 400 the cell is 40, the row 80 and the title 17. On a pad with width
    // 800 the cell is 80 and the title 30, since 0.4 of the cell would be 32.
    const double cell = tv ? width / 10 * 0.8 : width * 0.125 * 0.8;
    const double row = tv ? cell * 1.2 : cell * 2;
    const double title = tv ? 55 : isPad(environment) ? std::min(cell * 0.4, 30.0)
                                                      : 17.0;
    return { cell, row, tv ? cell * 0.5 : cell * 0.2, title, tv ? row * 1.5 : row, tv };
}

std::string ringStep(std::optional<double> fraction)
{
    // A fraction that is not a number shows the first step, as the gallery's ring does.
    if (!fraction || *fraction >= 1)
        return {};
    // Relies on the ring's name beginning with "progress-" and returns what follows it. No
    // download or a finished one has returned "" above.
    return GalleryScreen::downloadRingName(*fraction).substr(std::string_view("progress-").size());
}

bool isCalendarBonus(const GameLevel& level)
{
    // A cell without a real level is judged by isWeeklyBonus, a loaded level by its weeklyBonus
    // value.
    return level.isPlaceholder() || level.isEmptyPlaceholder() ? level.isWeeklyBonus() : level->weeklyBonus.has_value();
}

bool showsBonusStar(const GameLevel& level)
{
    return level->weeklyBonus.has_value() && !level.isPlaceholder();
}

bool isMissingBonus(const GameLevel& level)
{
    return level.isWeeklyBonus() && level.isPlaceholder();
}

std::optional<int> dayNumber(const GameLevel& level)
{
    if (level.isPlaceholder())
        return std::nullopt;
    const auto date = level.dailyPuzzleDate();
    const auto day = date ? MenuDate::calendarDay(*date) : std::nullopt;
    if (!day)
        return std::nullopt;
    return day->day;
}

UI::Color lightGray()
{
    return GalleryScreen::hexColor("C7C7C7").value_or(UI::Color::rgb(0.9, 0.9, 0.9));
}

UI::Color levelColor(const GameLevel& level)
{
    if (level.isPlaceholder())
        return lightGray();
    return GalleryScreen::hexColor(level->accentColor).value_or(UI::Color::black());
}

double dayNumberSize(const UI::Environment& environment, double labelHeight)
{
    // A label height of 20 gives 18 on a pad and 22 on a phone; the pad's size stops at 26, while
    // a television ignores the label.
    if (isTV(environment))
        return 30;
    if (isPad(environment))
        return std::min(0.9 * labelHeight, 26.0);
    return 1.1 * labelHeight;
}

std::optional<DayTap> tapBeforeAvailability(const GameLevel& level, bool locked)
{
    // Tested before the lock, so a bonus that does not exist says so even when its cell is also
    // locked.
    if (isMissingBonus(level))
        return DayTap::noBonusAlert;
    if (locked)
        return isCalendarBonus(level) ? DayTap::lockedAlert : DayTap::nothing;
    // No value means the tap is still open, to be settled by tapAfterAvailability once the level's
    // file has been looked for.
    return std::nullopt;
}

DayTap tapAfterAvailability(bool available, bool connected)
{
    // Being offline matters only when the file is missing; an available level opens without a
    // connection.
    if (!connected && !available)
        return DayTap::offlineAlert;
    return available ? DayTap::open : DayTap::download;
}

} // namespace DailyCalendar

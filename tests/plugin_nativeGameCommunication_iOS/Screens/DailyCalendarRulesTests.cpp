// The calendar's rules as tables: the months listed, the month asked for, week rows with their
// placeholders and bonus cells, locks and progress, sizes, ring steps, weekday labels, tap outcomes.
#include <gtest/gtest.h>

#include <cmath>

#include "DailyCalendarRules.h"
#include "MenuDate.h"
#include "MenuTestSupport.h"

using namespace DailyCalendar;
using Lines = std::vector<std::string>;

namespace {

// Supplies dates and levels for the rule tables. The zone and locale are fixed for the length of
// each test, so day boundaries and month names do not depend on the machine that runs it.
class DailyCalendarRulesTest : public ::testing::Test {
protected:
    MenuTest::ZoneAndLocale setting { "Europe/Berlin", "en_US" };

    // Adds whole hours to the start of the month: day 15 at the default hour is 24 * 14 + 12 = 348
    // hours later. Noon leaves room for a clock change of an hour without slipping into a
    // neighbouring day. The year and month must form a real date, as the optional is dereferenced
    // directly.
    static Date day(int year, int month, int d, int hour = 12)
    {
        return *MenuDate::firstOfMonth(year, month) + std::chrono::hours(24 * (d - 1) + hour);
    }

    static Lines paths(const std::vector<GameLevel>& row)
    {
        Lines out;
        for (const auto& level : row)
            out.push_back(level->path);
        return out;
    }

    // Leaving out the bonus argument and passing an empty string are different cases: the first
    // gives an ordinary day, the second a level that still counts as a bonus.
    static GameLevel level(const std::string& path, const std::string& daily, std::optional<std::string> bonus = {})
    {
        GameLevel made;
        made.edit().path = path;
        made.edit().dailyPuzzle = daily;
        made.edit().weeklyBonus = std::move(bonus);
        return made;
    }
};

} // namespace

TEST_F(DailyCalendarRulesTest, MonthsRunFromDecember2022ToTodayNewestFirst)
{
    const auto march2025 = yearMonths(day(2025, 3, 15));
    // One month of 2022, twelve each of 2023 and 2024, and three of 2025 make 28; the current
    // month counts even though it is only half over.
    ASSERT_EQ(march2025.size(), 28u);
    EXPECT_EQ(march2025.front().id(), "2025-3");
    EXPECT_EQ(march2025.back().id(), "2022-12");
    EXPECT_EQ(yearMonths(day(2022, 12, 31)).size(), 1u);
    EXPECT_TRUE(yearMonths(day(2022, 11, 30)).empty()) << "a clock before the first month lists nothing";
    EXPECT_EQ((YearMonth { 2024, 12 }.next()), (YearMonth { 2025, 1 }));
    EXPECT_LT((YearMonth { 2024, 12 }), (YearMonth { 2025, 1 }));
}

TEST_F(DailyCalendarRulesTest, TheRequestedMonthComesFromSixCharacters)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        { "202401", "2024-1" },
        { "202412", "2024-12" },
        { "202413", "2024-13" },
        { "2024011", std::nullopt },
        { "20241", std::nullopt },
        { "2024ab", std::nullopt },
        { "", std::nullopt },
    };
    // The rule checks length and digits but not the month's range, so "202413" yields an id. The
    // leading zero of the month is dropped, which makes "202401" match the "2024-1" form of the
    // ids in the month list.
    for (const auto& [load, id] : cases)
        EXPECT_EQ(requestedMonthId(load), id) << load;
}

TEST_F(DailyCalendarRulesTest, WeekRowsEndInTheBonusOfTheFollowingSunday)
{
    // The map key, not the level's own fields, decides which cell a level lands in. A bonus is
    // keyed by the Sunday after its week with "-bonus" added.
    const std::map<std::string, GameLevel> levels = {
        { "2024-05-07", level("Ann--Tuesday", "2024-05-07") },
        { "2024-05-05-bonus", level("Ann--Bonus", "2024-05-05", "x") },
    };
    // May 2024 starts on a Wednesday, so three empty cells come first. With 31 days that fills 34
    // of 35 cells, leaving one empty cell at the end of the fifth row.
    const auto may = monthLayout(2024, 5, "en", levels);
    EXPECT_EQ(may.offsetDays, 3);
    EXPECT_EQ(may.daysInMonth, 31);
    EXPECT_EQ(may.monthString, "May 2024");
    ASSERT_EQ(may.levelsByWeek.size(), 5u);
    // A day placeholder's path is its date followed by the day number, so day 1 ends in "011". The
    // eighth cell is the bonus found under Sunday 5 May, the day after this row's Saturday.
    EXPECT_EQ(paths(may.levelsByWeek[0]), (Lines { "__empty__2024-05-000", "__empty__2024-05-011", "__empty__2024-05-022", "__placeholder__2024-05-011", "__placeholder__2024-05-022", "__placeholder__2024-05-033", "__placeholder__2024-05-044", "Ann--Bonus" }));
    // The second row runs from Sunday 5 to Saturday 11 May, which puts Tuesday the 7th at index 2.
    EXPECT_EQ(may.levelsByWeek[1][2]->path, "Ann--Tuesday");
    EXPECT_EQ(may.levelsByWeek[1][7]->path, "__placeholder__2024-05-11") << "a missing bonus is dated on its Saturday";
    EXPECT_TRUE(may.levelsByWeek[1][7].isWeeklyBonus());
    // Trailing empty cells are named by their column counted from zero, so the Saturday column is
    // E6.
    EXPECT_EQ(paths(may.levelsByWeek[4]).back(), "__empty__E6");
    EXPECT_EQ(may.levelsByWeek[4].size(), 7u) << "the last, open week has no bonus cell";

    // September 2024 starts on a Sunday and has 30 days: four full rows, then the 29th and 30th
    // followed by five empty cells.
    const auto september = monthLayout(2024, 9, "en", {});
    ASSERT_EQ(september.levelsByWeek.size(), 5u);
    EXPECT_EQ(paths(september.levelsByWeek[4]), (Lines { "__placeholder__2024-09-2929", "__placeholder__2024-09-3030", "__empty__E2", "__empty__E3", "__empty__E4", "__empty__E5", "__empty__E6" }));

    // Bonuses placed where the Sunday after a week falls in the next month, in the next year, or
    // right after a one-day first week.
    const std::map<std::string, GameLevel> turns = { { "2026-03-01-bonus", level("Kai--March", "2026-03-01", "x") },
        { "2023-01-01-bonus", level("Kai--NewYear", "2023-01-01", "x") }, { "2024-06-02-bonus", level("Kai--June", "2024-06-02", "x") } };
    // February 2026 is 28 days starting on a Sunday, so each of its four rows is complete and has
    // a bonus cell. The last row ends on 28 February and takes the bonus of 1 March.
    const auto february = monthLayout(2026, 2, "en", turns);
    EXPECT_EQ(february.offsetDays, 0);
    ASSERT_EQ(february.levelsByWeek.size(), 4u);
    for (const auto& row : february.levelsByWeek)
        EXPECT_EQ(row.size(), 8u);
    EXPECT_EQ(february.levelsByWeek[3][7]->path, "Kai--March");
    // December 2022 ends on a Saturday, so its last row is complete and looks for its bonus under
    // 1 January 2023.
    EXPECT_EQ(monthLayout(2022, 12, "en", turns).levelsByWeek.back()[7]->path, "Kai--NewYear");
    // June 2024 starts on a Saturday, the largest possible offset: six empty cells, day 1, then
    // the bonus of Sunday 2 June.
    const auto june = monthLayout(2024, 6, "en", turns);
    EXPECT_EQ(june.offsetDays, 6);
    EXPECT_EQ(june.levelsByWeek[0][6]->path, "__placeholder__2024-06-011");
    EXPECT_EQ(june.levelsByWeek[0][7]->path, "Kai--June");

    EXPECT_TRUE(monthLayout(2024, 13, "en", {}).levelsByWeek.empty()) << "a month that cannot be formed has no rows";
    EXPECT_EQ(monthLayout(2024, 5, "de", {}).monthString, "Mai 2024");
}

TEST_F(DailyCalendarRulesTest, LocksFollowTheListAndTheDateAndProgressTheLevelId)
{
    Settings settings;
    settings.locked = { "Old--Named" };
    settings.progress = { { "Old--Open", 0.5 } };
    // The lock compares calendar days: at noon on 10 May a level dated the 10th is open and one
    // dated the 11th is locked, whatever the list says.
    const Date today = day(2024, 5, 10);
    EXPECT_TRUE(isLocked(settings, level("Later--Day", "2024-05-11"), today)) << "dated after today";
    EXPECT_FALSE(isLocked(settings, level("Today--Day", "2024-05-10"), today));
    EXPECT_TRUE(isLocked(settings, level("Old--Named", "2024-05-01"), today));
    EXPECT_TRUE(isLocked(settings, level("artist/Old--Named", "2024-05-01"), today)) << "keyed by the level id";
    EXPECT_FALSE(isLocked(settings, level("Old--Open", "2024-05-01"), today));
    // Placeholders follow the same date rule, so a day in the past without a level is not locked.
    EXPECT_TRUE(isLocked(settings, GameLevel(GameLevel::Empty::placeholder, "12", "2024-05-12", false), today));
    EXPECT_FALSE(isLocked(settings, GameLevel(GameLevel::Empty::placeholder, "2", "2024-05-02", false), today));
    EXPECT_EQ(progress(settings, level("Old--Open", "2024-05-01")), 0.5);
    // A level without an entry in the progress table reads as 0.
    EXPECT_EQ(progress(settings, level("Old--Named", "2024-05-01")), 0.0);
}

TEST_F(DailyCalendarRulesTest, SizesByDevice)
{
    UI::Environment phone;
    UI::Environment pad;
    pad.idiom = UI::DeviceIdiom::pad;
    const auto phoneMonth = monthMetrics(phone, 390);
    // A cell is a tenth of the width, a row is two cells high and the spacing is a fifth of a
    // cell: 390 gives 39, 78 and 7.8.
    EXPECT_DOUBLE_EQ(phoneMonth.cell, 39);
    EXPECT_DOUBLE_EQ(phoneMonth.row, 78);
    EXPECT_DOUBLE_EQ(phoneMonth.spacing, 7.8);
    EXPECT_DOUBLE_EQ(phoneMonth.titleSize, 17);
    // Each row brings its own spacing, a tenth of the row height, so five rows take 5 * 85.8 = 429
    // points.
    EXPECT_DOUBLE_EQ(phoneMonth.height(5), 5 * 78 * 1.1);
    const auto padMonth = monthMetrics(pad, 1000);
    EXPECT_DOUBLE_EQ(padMonth.cell, 100);
    EXPECT_DOUBLE_EQ(padMonth.titleSize, 30);

    const auto phoneHeader = headerMetrics(phone, 390);
    EXPECT_DOUBLE_EQ(phoneHeader.height, 82);
    EXPECT_DOUBLE_EQ(phoneHeader.column, 39);
    EXPECT_DOUBLE_EQ(phoneHeader.labelSize, 12);
    // A width beyond the limit shows the cap; the tablet calendar at 1000 above stays
    // proportional.
    const auto padHeader = headerMetrics(pad, 2000);
    EXPECT_DOUBLE_EQ(padHeader.width, 1500) << "capped";
    EXPECT_DOUBLE_EQ(padHeader.height, 100);
    EXPECT_DOUBLE_EQ(padHeader.labelSize, 15);
    EXPECT_DOUBLE_EQ(padHeader.titleSize, 30);

    // On the phone the number is 1.1 times the size passed in. On the tablet the factor would give
    // 45 for 50, but the limit of 26 applies.
    EXPECT_DOUBLE_EQ(dayNumberSize(phone, 25), 27.5);
    EXPECT_DOUBLE_EQ(dayNumberSize(pad, 50), 26) << "the cap, not 45";
}

TEST_F(DailyCalendarRulesTest, RingStepsTrailTheFractionAndClearWhenDone)
{
    // The step is one tenth behind the whole tenths reached and never below zero: 0.55 has five
    // whole tenths, so it shows 40, while 0.15 has one and shows 0. From 1.0 upwards, or without a
    // fraction, the text is empty. The non-finite rows pin down that positive infinity counts as
    // done, while NaN and negative infinity count as the start.
    const std::vector<std::pair<std::optional<double>, std::string>> cases = {
        { std::nullopt, "" },
        { 1.0, "" },
        { 1.5, "" },
        { INFINITY, "" },
        { 0.0, "0" },
        { 0.1, "0" },
        { 0.15, "0" },
        { -0.3, "0" },
        { 0.2, "10" },
        { 0.55, "40" },
        { 0.95, "80" },
        { NAN, "0" },
        { -INFINITY, "0" },
    };
    for (const auto& [fraction, step] : cases)
        EXPECT_EQ(ringStep(fraction), step) << (fraction ? std::to_string(*fraction) : "none");
}

TEST_F(DailyCalendarRulesTest, WeekdayLabelsInTheMenuLanguage)
{
    // Weekdays are numbered from 1 for Sunday to 7 for Saturday; 0 lies outside that range and
    // gives an empty label instead of wrapping round.
    EXPECT_EQ(weekdayLabel(1, "en"), "Sun");
    EXPECT_EQ(weekdayLabel(7, "en"), "Sat");
    EXPECT_EQ(weekdayLabel(7, "de"), "Sa") << "the abbreviation's full stop goes";
    EXPECT_EQ(weekdayLabel(0, "en"), "");
}

TEST_F(DailyCalendarRulesTest, BonusLooksAndTapOutcomes)
{
    const GameLevel bonus = level("Kai--Bonus", "2024-05-05", "x");
    const GameLevel emptyBonus = level("Kai--Quiet", "2024-05-05", "");
    // This local name hides the fixture's date helper for the rest of the test, so dates here are
    // written as text.
    const GameLevel day = level("Kai--Day", "2024-05-06");
    const GameLevel missing(GameLevel::Empty::placeholder, "", "2024-05-04", true);
    const GameLevel dayPlaceholder(GameLevel::Empty::placeholder, "6", "2024-05-06", false);
    EXPECT_TRUE(showsBonusStar(bonus));
    EXPECT_TRUE(showsBonusStar(emptyBonus)) << "present, even empty, as the catalogue keys it";
    EXPECT_FALSE(showsBonusStar(day));
    EXPECT_FALSE(showsBonusStar(missing));
    EXPECT_TRUE(isMissingBonus(missing));
    EXPECT_FALSE(isMissingBonus(dayPlaceholder)) << "a day placeholder's bonus text is empty";
    // The number is taken from the level's date, the 6 of 2024-05-06. A placeholder has none here,
    // even though it carries the same date.
    EXPECT_EQ(dayNumber(day), 6);
    EXPECT_EQ(dayNumber(dayPlaceholder), std::nullopt);
    EXPECT_EQ(levelColor(missing), lightGray());
    GameLevel odd = day;
    // Five digits do not form a colour, and text that cannot be read falls back to black; the
    // missing bonus above has its own light gray.
    odd.edit().accentColor = "#12345";
    EXPECT_EQ(levelColor(odd), UI::Color::black());

    using Tap = DayTap;
    // The first stage settles what needs no look at the device's files. An empty result, as for an
    // unlocked ordinary day, means the tap goes on to the availability check.
    EXPECT_EQ(tapBeforeAvailability(missing, false), Tap::noBonusAlert);
    EXPECT_EQ(tapBeforeAvailability(bonus, true), Tap::lockedAlert);
    EXPECT_EQ(tapBeforeAvailability(emptyBonus, true), Tap::lockedAlert);
    EXPECT_EQ(tapBeforeAvailability(day, true), Tap::nothing) << "a locked ordinary day does nothing";
    EXPECT_EQ(tapBeforeAvailability(day, false), std::nullopt);
    // The arguments are whether the pattern is on the device and whether there is a connection. A
    // pattern on the device opens either way; the connection only matters when it has to be
    // fetched.
    EXPECT_EQ(tapAfterAvailability(true, false), Tap::open);
    EXPECT_EQ(tapAfterAvailability(true, true), Tap::open);
    EXPECT_EQ(tapAfterAvailability(false, true), Tap::download);
    EXPECT_EQ(tapAfterAvailability(false, false), Tap::offlineAlert);
}

// The Today page's rules: hexadecimal colours of tags and tiles, a list cell's download step and
// tap outcomes, the carousel's ticks, the week's keys in Monday- and Sunday-start regions, its
// date range, cell width and future days, and what a list's call-to-action opens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HorizontalTagView.h"
#include "HorizontalWeekView.h"
#include "ListCell.h"
#include "MenuTestSupport.h"
#include "TodayRules.h"

using Today::CellTap;

// Every text goes through both HorizontalTagView::tint and ListCell::tileColor, so tags and tiles
// must agree on how they read a colour, including what they do with bad input.
TEST(TodayRules, HexColoursReadSixToEightDigitsAndFallBackToBlack)
{
    struct Case {
        const char* text;
        UI::Color color;
    };
    // Two digits make one channel over 255, so "80" gives 128 / 255. A lone seventh digit adds no
    // alpha and the colour stays opaque, and text after the eighth digit is ignored. Fewer than
    // six digits, a leading "#" or a letter beyond F gives black.
    const Case cases[] = {
        { "FF8000", UI::Color::rgb(1, 128 / 255.0, 0) },
        { "FF800080", UI::Color::rgb(1, 128 / 255.0, 0, 128 / 255.0) },
        { "FF8000F", UI::Color::rgb(1, 128 / 255.0, 0) },
        { "FF800080zz", UI::Color::rgb(1, 128 / 255.0, 0, 128 / 255.0) },
        { "12", UI::Color::black() },
        { "", UI::Color::black() },
        { "#FF8000", UI::Color::black() },
        { "GG8000", UI::Color::black() },
    };
    for (const auto& c : cases) {
        const TodayInfo::Tags::Tag tag { "t", "s", "i", c.text };
        EXPECT_EQ(HorizontalTagView::tint(tag), c.color) << c.text;
        GameLevel level;
        level.edit().accentColor = c.text;
        EXPECT_EQ(ListCell::tileColor(level), c.color) << c.text;
    }
    // A placeholder level has a grey of its own, C7 in each channel, and not the black that
    // unreadable text falls back to.
    const GameLevel placeholder(GameLevel::Empty::placeholder, "", "", false);
    EXPECT_EQ(ListCell::tileColor(placeholder), UI::Color::rgb(0xC7 / 255.0, 0xC7 / 255.0, 0xC7 / 255.0));
}

TEST(TodayRules, TheDownloadStepNamesOneOfTenImages)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected steps are the full tenths less one, times ten, and not below 0: 0.55 has five
    // full tenths and gives "40", while 0.19 has one and gives "0". From 1.0 on, and for NaN or no
    // value, there is no step. -1e300 lies far outside int, so it has to be clamped before any
    // conversion to an integer.
    const std::pair<std::optional<double>, std::string> cases[] = {
        { 0.0, "0" },
        { 0.19, "0" },
        { 0.2, "10" },
        { 0.25, "10" },
        { 0.5, "40" },
        { 0.55, "40" },
        { 0.99, "80" },
        { 1.0, "" },
        { 1.5, "" },
        { -0.5, "0" },
        { -1e300, "0" },
        { nan, "" },
        { std::nullopt, "" },
    };
    // The -99 merely labels a failure of the case without a fraction.
    for (const auto& [fraction, step] : cases)
        EXPECT_EQ(Today::listStep(fraction), step) << fraction.value_or(-99);
}

TEST(TodayRules, TapsAlertSelectOrDownload)
{
    // When the first flag is false the answer is empty, which leaves the outcome undecided, unlike
    // CellTap::nothing, which settles that the tap does nothing.
    EXPECT_EQ(Today::lockedTap(true, true), CellTap::lockedAlert);
    EXPECT_EQ(Today::lockedTap(true, false), CellTap::nothing);
    EXPECT_EQ(Today::lockedTap(false, true), std::nullopt);
    struct Case {
        bool downloaded, connected, placeholder;
        CellTap tap;
    };
    // A downloaded level opens with or without a connection. Without a download the missing
    // connection counts before the placeholder, so an offline placeholder still alerts, and a
    // connected one gives just the haptic.
    const Case cases[] = {
        { true, true, false, CellTap::select },
        { true, false, false, CellTap::select },
        { false, true, false, CellTap::download },
        { false, false, false, CellTap::offlineAlert },
        { false, true, true, CellTap::haptic },
        { false, false, true, CellTap::offlineAlert },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Today::openTap(c.downloaded, c.connected, c.placeholder), c.tap) << c.downloaded << c.connected << c.placeholder;
}

TEST(TodayRules, TheCarouselTicksOnOrReturnsToItsFixedPage)
{
    // Each tick starts from the page the last one answered: 0, 1, 2, then back to 0 after the
    // third of three items.
    std::vector<int> shown { 0 };
    for (int i = 0; i < 4; ++i)
        shown.push_back(*Today::carouselTick(shown.back(), std::nullopt, 3));
    EXPECT_EQ(shown, (std::vector<int> { 0, 1, 2, 0, 1 }));
    // With a fixed page as second argument the tick goes straight there from either side and does
    // not step on.
    EXPECT_EQ(Today::carouselTick(0, 1, 3), 1);
    EXPECT_EQ(Today::carouselTick(2, 1, 3), 1) << "after a swipe away it returns";
    EXPECT_EQ(Today::carouselTick(0, std::nullopt, 0), std::nullopt) << "no items, no change";
    // An item count of 0 is decided before the fixed page is looked at, so there is no page to
    // turn to even though one is named.
    EXPECT_EQ(Today::carouselTick(0, 0, 0), std::nullopt);
    // The step comes first and then the wrap: 5 + 1 = 6, and 6 modulo 3 is 0.
    EXPECT_EQ(Today::carouselTick(5, std::nullopt, 3), 0) << "a page beyond the items wraps";
}

TEST(TodayRules, WeekKeysFollowTheRegionsFirstWeekday)
{
    using Keys = std::vector<std::string>;
    const Date wednesday = MenuTest::at("20260304", 12);
    {
        const MenuTest::ZoneAndLocale region("Europe/Berlin", "en_US");
        // 4 March 2026 is a Wednesday, so a week from Sunday runs from the 1st to the 7th. The
        // eighth key is the day after the week, marked "-bonus", and the range text below leaves
        // it out.
        EXPECT_EQ(Today::weekDayKeys(wednesday), (Keys { "2026-03-01", "2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08-bonus" }));
        EXPECT_EQ(Today::weekRangeText(wednesday, "en"), "Mar 01 - Mar 07");
    }
    {
        const MenuTest::ZoneAndLocale region("Europe/Berlin", "de_DE");
        EXPECT_EQ(Today::weekDayKeys(wednesday), (Keys { "2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08", "2026-03-09-bonus" }));
        // The language passed in chooses the month's name, while the region alone moves the start
        // of the week to Monday the 2nd.
        EXPECT_EQ(Today::weekRangeText(wednesday, "fr"), "mars 02 - mars 08");
    }
    {
        // Across the change to summer time the days stay whole days.
        const MenuTest::ZoneAndLocale region("Europe/Berlin", "de_DE");
        // 29 March 2026 is a Sunday and so the last day of this week. It has 23 hours in Berlin,
        // so stepping by fixed stretches of 24 hours would shift the time of day.
        const auto keys = Today::weekDayKeys(MenuTest::at("20260329", 20));
        EXPECT_EQ(keys.front(), "2026-03-23");
        EXPECT_EQ(keys.back(), "2026-03-30-bonus");
    }
}

TEST(TodayRules, CellWidthFutureDaysAndStandByLevels)
{
    // The padding of 20 comes off both sides, and the rest is shared by eight cells, seven days
    // and the bonus: 350 / 8 = 43.75, of which 85 % is 37.1875.
    EXPECT_DOUBLE_EQ(Today::weekCellWidth(390, 20), (390.0 - 40) / 8 * 0.85);
    const MenuTest::ZoneAndLocale region("Europe/Berlin", "en_US");
    const Date noon = MenuTest::at("20260304", 12);
    GameLevel today, tomorrow, undated;
    today.edit().dailyPuzzle = "2026-03-04";
    tomorrow.edit().dailyPuzzle = "2026-03-05";
    // Days are compared, not hours: the puzzle of the current day is open, the next day's is
    // locked, and a level without a date does not count as future.
    EXPECT_FALSE(Today::isFuture(today, noon));
    EXPECT_TRUE(Today::isFuture(tomorrow, noon));
    EXPECT_FALSE(Today::isFuture(undated, noon));

    const auto standBy = HorizontalWeekView::levelOf({}, "2026-03-05");
    EXPECT_TRUE(standBy.isPlaceholder());
    EXPECT_FALSE(Today::isFuture(standBy, noon)) << "a day without a level is not locked";
    EXPECT_NE(standBy->path, HorizontalWeekView::levelOf({}, "2026-03-06")->path) << "stand-by days have identities of their own";
}

TEST(TodayRules, AListsCallToActionSearchesOrListsItsLevels)
{
    // The search text takes precedence over the listed level "a--b" and also replaces "Blooms" as
    // the title.
    const auto flowers = Today::listCallToAction({ "list", "Blooms", "More", "", "", "flowers", { "a--b" } });
    ASSERT_TRUE(flowers);
    EXPECT_EQ(flowers->option, GalleryOption(GalleryOption::search));
    EXPECT_EQ(flowers->title, "flowers");
    EXPECT_EQ(flowers->searchText, "flowers");
    // With an empty search text the levels themselves become the option, and the title is the
    // list's own.
    const auto listed = Today::listCallToAction({ "list", "Blooms", "More", "", "", "", { "a--b", "c--d" } });
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->option, GalleryOption::listOf({ "a--b", "c--d" }));
    EXPECT_EQ(listed->title, "Blooms");
    EXPECT_EQ(listed->searchText, std::nullopt);
    // With neither a search text nor levels there is nothing to open, so the answer is empty.
    EXPECT_FALSE(Today::listCallToAction({ "list", "Blooms" }));
}

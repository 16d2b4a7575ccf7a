// The shared menu utilities, calendar days, settings and the localizer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Localizer.h"
#include "MenuColor.h"
#include "MenuDate.h"
#include "MenuTestSupport.h"
#include "MenuText.h"
#include "QDJSONCoding.h"
#include "Settings.h"

using MenuTest::at;
using MenuTest::ZoneAndLocale;
using nlohmann::json;

// The group is a float whose fraction is dropped, so 30.9 names region 30 and 1.99 names region 1,
// while -0.7 gives no name. NaN, the infinities and values like 1e30 have no int equivalent in
// C++, so the range has to be settled before any conversion.
TEST(MenuText, RegionNames)
{
    const std::vector<std::pair<float, std::string>> cases = {
        { 30.9f, "Antarctica" },
        { 31.0f, "" },
        { 0.0f, "" },
        { -0.7f, "" },
        { std::nanf(""), "" },
        { 1e30f, "" },
        { -1e30f, "" },
        { std::numeric_limits<float>::infinity(), "" },
        { 1.0f, "USA Western States" },
        { 1.99f, "USA Western States" },
        { 13.0f, "UK and Ireland" },
    };
    for (const auto& [group, name] : cases)
        EXPECT_EQ(aroundTheWorldRegionName(group), name) << group;
}

TEST(MenuText, NumbersFragmentsAndPaths)
{
    // Padding only ever adds zeros: a number wider than the field keeps all its digits, as 123
    // does here.
    EXPECT_EQ(twoDigits(7), "07");
    EXPECT_EQ(twoDigits(12), "12");
    EXPECT_EQ(twoDigits(123), "123");
    EXPECT_EQ(fourDigits(987), "0987");
    EXPECT_EQ(threeDigits(0), "000");

    // Each occurrence goes, not just the last, and an empty pattern leaves the text alone. Matches
    // don't overlap: "aaa" loses one "aa" and keeps the remaining "a".
    EXPECT_EQ(removeOccurrences("ab", "abcab"), "c");
    EXPECT_EQ(removeOccurrences("", "abc"), "abc");
    EXPECT_EQ(removeOccurrences("x", ""), "");
    EXPECT_EQ(removeOccurrences(".json", "levels.json.json"), "levels");
    EXPECT_EQ(removeOccurrences("aa", "aaa"), "a");
    EXPECT_EQ(removeOccurrences("A", "aAa"), "aa");

    // The first path component holding "--" wins, so "a--b" is taken and the later "c--d" is
    // ignored. The separator alone is enough to qualify.
    EXPECT_EQ(levelIdComponent("x/a--b/c--d"), "a--b");
    EXPECT_FALSE(levelIdComponent("a/b/c"));
    EXPECT_EQ(levelIdComponent("--"), "--");
    EXPECT_FALSE(levelIdComponent(""));
    EXPECT_EQ(levelIdComponent("LevelAssets/a--b/tile-assets/pattern.png"), "a--b");

    EXPECT_EQ(lastPathComponent("a/b/c.png"), "c.png");
    EXPECT_EQ(lastPathComponent("c.png"), "c.png");
    EXPECT_EQ(lastPathComponent("a/b/"), "");
    EXPECT_EQ(lastPathComponent(""), "");

    // Text that already has the prefix is left as it is, but a partial match such as "Lev" gets
    // the whole prefix in front. The suffix check respects case, hence "a.JSON.json".
    EXPECT_EQ(addingPrefix("Levels/a", "Levels/"), "Levels/a");
    EXPECT_EQ(addingPrefix("Lev", "Levels/"), "Levels/Lev");
    EXPECT_EQ(addingSuffix("a.json", ".json"), "a.json");
    EXPECT_EQ(addingSuffix("a.JSON", ".json"), "a.JSON.json");
}

TEST(MenuText, LocalizerMergesAndFallsBackToTheKey)
{
    Localizer localizer;
    EXPECT_EQ(localizer.localize("Gallery"), "Gallery");
    EXPECT_EQ(localizer.localize(""), "");
    // A later merge overwrites equal keys and keeps the rest, so "a" ends as "y"; merging an empty
    // map clears nothing.
    localizer.merge({ { "a", "x" } });
    localizer.merge({ { "a", "y" }, { "b", "z" } });
    localizer.merge({});
    EXPECT_EQ(localizer.dictionary(), (std::map<std::string, std::string> { { "a", "y" }, { "b", "z" } }));

    // The shared localizer outlives this test, so "Heute" stays in place for whatever runs later
    // in the same process.
    Localizer::shared().merge({ { "Today", "Heute" } });
    EXPECT_EQ(localized("Today"), "Heute");
    EXPECT_EQ(localized("Tomorrow"), "Tomorrow");
}

TEST(MenuText, ColoursFromHexText)
{
    // Five digits are not a colour and give fully transparent black, whereas six digits give an
    // opaque one: C7 is 12 * 16 + 7 = 199 of 255.
    EXPECT_EQ(menuColor("12345"), CGColor::genericRGB(0, 0, 0, 0));
    const auto grey = menuColor("C7C7C7").rgba();
    ASSERT_TRUE(grey);
    EXPECT_DOUBLE_EQ(grey->red, 199.0 / 255.0);
    EXPECT_DOUBLE_EQ(grey->alpha, 1.0);
}

TEST(MenuDates, CalendarDaysInTheLocalZone)
{
    // Must come before the first at(), which reads the default zone when it is called.
    ZoneAndLocale setting("Europe/Berlin", "en_US");
    EXPECT_EQ(MenuDate::firstOfMonth(2024, 2), at("20240201", 0));
    // Adding a day keeps the wall-clock time rather than adding 24 hours: noon to noon is 23 hours
    // here, because an hour is skipped early on 31 March.
    const Date noon = at("20240330", 12);
    const auto next = MenuDate::addingDays(noon, 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next - noon, std::chrono::hours(23)) << "the night daylight-saving time begins";
    EXPECT_EQ(MenuDate::yyyyMMdd(*next), "20240331");
    EXPECT_EQ(MenuDate::subtractingDays(*next, 1), noon);
    EXPECT_TRUE(MenuDate::isToday(at("20240330", 0), at("20240330", 23, 59)));
    EXPECT_FALSE(MenuDate::isToday(at("20240330", 0), at("20240331", 0)));
    EXPECT_EQ(MenuDate::startOfDay(noon), at("20240330", 0));
    EXPECT_EQ(MenuDate::year(noon), 2024);
    EXPECT_EQ(MenuDate::month(noon), 3);

    // Nested inside the Berlin setting and undone first, as destructors run in reverse order.
    // 23:30 in New York is 04:30 UTC on the next day, so a day text formed in UTC would be wrong.
    ZoneAndLocale behind("America/New_York", "en_US");
    EXPECT_EQ(MenuDate::yyyyMMdd(at("20241231", 23, 30)), "20241231") << "already 1 January in UTC";
}

TEST(MenuDates, DayTextsParseStrictly)
{
    // A Thai locale defaults to the Buddhist calendar, where 2024 is 2567, so parsing and
    // formatting must ask for the Gregorian one explicitly.
    ZoneAndLocale setting("Asia/Tokyo", "th_TH");
    EXPECT_EQ(MenuDate::parseDayText("20240229"), at("20240229", 0));
    // "2024-0-1" has the right length of eight but is not all digits, and 20230229 is all digits
    // but no real day, so neither check alone is enough.
    for (const char* text : { "bundled", "2024022", "202402290", "20230229", "20241301", "2024-0-1", "" }) {
        EXPECT_FALSE(MenuDate::parseDayText(text)) << text;
    }
    EXPECT_EQ(MenuDate::parseDayKey("2024-1-5"), at("20240105", 0));
    // A signed 64-bit count of nanoseconds from 1970 spans roughly the years 1677 to 2262. The
    // refused days fall outside that span, and 2261-12-31 falls just inside.
    for (const char* key : { "4052-3-1", "1111-1-1", "9999-12-31" })
        EXPECT_FALSE(MenuDate::parseDayKey(key)) << key << " lies beyond the dates that can be held";
    for (const char* text : { "11111111", "99991231", "00010101" })
        EXPECT_FALSE(MenuDate::parseDayText(text)) << text << " lies beyond the dates that can be held";
    EXPECT_TRUE(MenuDate::parseDayKey("2261-12-31"));
    // Keys are written with padding although they parse without it: "2024-1-5" reads as the day
    // that is written "2024-01-05".
    EXPECT_EQ(MenuDate::dayKey(at("20240105", 0)), "2024-01-05");
    EXPECT_EQ(MenuDate::monthKey(at("20240105", 0)), "202401");
    EXPECT_EQ(MenuDate::year(at("20240105", 0)), 2024) << "Gregorian in a Buddhist-calendar locale";
}

TEST(MenuDates, WeeksStartOnTheRegionsFirstWeekday)
{
    {
        // 7 March 2024 is a Thursday. The German week goes back three days to Monday the 4th, the
        // US week four days to Sunday the 3rd, and the time of day is dropped.
        ZoneAndLocale setting("Europe/Berlin", "de_DE");
        EXPECT_EQ(MenuDate::startOfCurrentWeek(at("20240307", 15)), at("20240304", 0)) << "Monday";
    }
    ZoneAndLocale setting("America/New_York", "en_US");
    EXPECT_EQ(MenuDate::startOfCurrentWeek(at("20240307", 15)), at("20240303", 0)) << "Sunday";
}

TEST(MenuSettings, LenientDecodingKeyByKey)
{
    EXPECT_EQ(json::parse("{}").get<Settings>(), Settings());
    EXPECT_THROW(json::parse("[]").get<Settings>(), JSONDecodingError);

    // A value of the wrong type costs only its own key, so "tab" survives beside a numeric
    // "language". Within a key it is all or nothing: the bad "b" also discards the good "a" in
    // "progress", and the 2 in "locked" discards "a" there.
    const Settings settings = json::parse(R"({"language": 5, "tab": "gallery", "progress": {"a": 1, "b": "x"},
        "locked": ["a", 2], "favorites": ["f"], "overlay": 1, "levelsFile": null, "aroundTheWorld": 3})")
                                  .get<Settings>();
    EXPECT_EQ(settings.language, "");
    EXPECT_EQ(settings.tab, "gallery");
    EXPECT_TRUE(settings.progress.empty());
    EXPECT_EQ(settings.progressFor("a"), 0.0);
    EXPECT_FALSE(settings.isLocked("a"));
    EXPECT_EQ(settings.favorites, std::vector<std::string> { "f" });
    EXPECT_FALSE(settings.overlay);
    EXPECT_FALSE(settings.levelsFile);
    EXPECT_FALSE(settings.aroundTheWorld);
    // Unset optionals are left out of the written object, not written as null.
    EXPECT_FALSE(json(settings).contains("levelsFile"));
    EXPECT_FALSE(json(settings).contains("aroundTheWorld"));

    const Settings full = json::parse(R"({"progress": {"a": 0.5, "b": 1}, "locked": ["l"], "overlay": true,
        "levelsFile": "special", "aroundTheWorld": {"type": "list", "list": ["x"]}})")
                              .get<Settings>();
    EXPECT_EQ(full.progressFor("a"), 0.5);
    EXPECT_TRUE(full.isLocked("l"));
    EXPECT_FALSE(full.isLocked("L"));
    EXPECT_TRUE(full.overlay);
    EXPECT_EQ(full.levelsFile, "special");
    ASSERT_TRUE(full.aroundTheWorld);
    EXPECT_EQ(json(full).get<Settings>(), full);
}

// The catalogue's list rules over small catalogues.
#include "GameLevelLists.h"

#include <gtest/gtest.h>

#include "MenuTestSupport.h"

using MenuTest::at;
using nlohmann::json;

namespace {

// Goes through the same JSON conversion the game data uses, so a key left out of a catalogue here
// takes its decoding default, not an uninitialised value.
GameLevel level(const json& object)
{
    return object.get<GameLevel>();
}

// Reduces a result to its paths in result order, so one comparison checks both which levels were
// chosen and how they were sorted.
std::vector<std::string> paths(const std::vector<GameLevel>& levels)
{
    std::vector<std::string> out;
    for (const auto& entry : levels)
        out.push_back(entry->path);
    return out;
}

class GameLevelListsTest : public ::testing::Test {
protected:
    // Kept as a member so that zone and locale stay set for the whole test body; "today" and day
    // keys are worked out from them.
    MenuTest::ZoneAndLocale setting { "Europe/Berlin", "en_US" };
};

} // namespace

TEST_F(GameLevelListsTest, IdsKeepCatalogueOrderAndReportWhatWasFound)
{
    const std::vector<GameLevel> catalogue = { level({ { "path", "A" } }), level({ { "path", "B" } }), level({ { "path", "C" } }) };
    testing::internal::CaptureStdout();
    // The result follows the catalogue and not the ids: C, A, nope, A gives A, C. The repeated A
    // yields one level and the unknown id is passed over without an error.
    EXPECT_EQ(paths(GameLevelLists::levels(catalogue, std::vector<std::string> { "C", "A", "nope", "A" })),
        (std::vector<std::string> { "A", "C" }));
    EXPECT_TRUE(GameLevelLists::levels(catalogue, std::vector<std::string> {}).empty());
    // The printed count of ids is the number asked for, duplicates and unknown ones included,
    // hence 2 levels for 4 ids.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 levels found for 4 ids\n0 levels found for 0 ids\n");
}

TEST_F(GameLevelListsTest, DailyBonusAndPastDays)
{
    // Three levels share 5 March, one of them a bonus with a time in its date. "undated" has a
    // date in a form that cannot be read, and "plain" has none, so both must be treated as not
    // daily.
    const std::vector<GameLevel> catalogue = {
        level({ { "path", "daily" }, { "dailyPuzzle", "2024-03-05" } }),
        level({ { "path", "bonus" }, { "dailyPuzzle", "2024-03-05T10:00:00Z" }, { "weeklyBonus", "" } }),
        level({ { "path", "twin" }, { "dailyPuzzle", "2024-03-05" } }),
        level({ { "path", "earlier" }, { "dailyPuzzle", "2024-02-29" } }),
        level({ { "path", "lastYear" }, { "dailyPuzzle", "2023-03-10" } }),
        level({ { "path", "tomorrow" }, { "dailyPuzzle", "2024-03-06" } }),
        level({ { "path", "undated" }, { "dailyPuzzle", "05/03/2024" }, { "aowGroup", 0 } }),
        level({ { "path", "plain" } }),
    };
    const auto all = GameLevelLists::dailyLevels(catalogue, std::nullopt, std::nullopt);
    // The map is keyed by day, so "twin" overwrites "daily". A bonus gets the key with "-bonus"
    // added and can share the day with an ordinary level.
    EXPECT_EQ(all.at("2024-03-05")->path, "twin") << "the later of one day wins";
    EXPECT_EQ(all.at("2024-03-05-bonus")->path, "bonus") << "an empty weeklyBonus still counts";
    // The keys are 5 March, its bonus, 29 February, 10 March 2023 and 6 March. Days to come are
    // kept here, unlike in the past list below.
    EXPECT_EQ(all.size(), 5u);
    // Year and month filter independently. The year 2024 drops "lastYear"; month 3 alone keeps
    // March 2023 and drops "earlier"; both together with month 2 leave 29 February.
    EXPECT_EQ(GameLevelLists::dailyLevels(catalogue, 2024, std::nullopt).size(), 4u);
    EXPECT_EQ(GameLevelLists::dailyLevels(catalogue, std::nullopt, 3).size(), 4u);
    EXPECT_EQ(GameLevelLists::dailyLevels(catalogue, 2024, 2).size(), 1u);

    // Newest day first, with today counted as past and tomorrow left out. This is a list and not a
    // map, so "daily" and "twin" both survive, and the bonus comes ahead of them although it
    // follows "daily" in the catalogue.
    EXPECT_EQ(paths(GameLevelLists::pastDailyLevels(catalogue, at("20240305", 0, 1))),
        (std::vector<std::string> { "bonus", "daily", "twin", "earlier", "lastYear" }));
    // An unreadable date counts as no date. With the flag set, levels that have an aowGroup are
    // dropped too; the group of "undated" is 0, which still counts as present.
    EXPECT_EQ(paths(GameLevelLists::nonDailyLevels(catalogue, false)), (std::vector<std::string> { "undated", "plain" }));
    EXPECT_EQ(paths(GameLevelLists::nonDailyLevels(catalogue, true)), (std::vector<std::string> { "plain" }));
    EXPECT_EQ(paths(GameLevelLists::aroundTheWorldLevels(catalogue)), (std::vector<std::string> { "undated" }));
}

TEST_F(GameLevelListsTest, SearchLeavesOutDaysToCome)
{
    const std::vector<GameLevel> catalogue = {
        level({ { "path", "today" }, { "title", "Sea today" }, { "dailyPuzzle", "2024-03-05" } }),
        level({ { "path", "tomorrow" }, { "title", "Sea tomorrow" }, { "dailyPuzzle", "2024-03-06" } }),
        level({ { "path", "always" }, { "title", "SEA" } }),
        level({ { "path", "tagged" }, { "tags", { "seaside" } } }),
    };
    // Case is ignored and a part of a tag is enough, so "Sea" finds "SEA" and "seaside".
    // "tomorrow" matches by title but is dropped for its date, while levels without a date are
    // kept.
    EXPECT_EQ(paths(GameLevelLists::searchLevels(catalogue, "Sea", "en", at("20240305", 8))),
        (std::vector<std::string> { "today", "always", "tagged" }));
    // An empty search finds nothing; it does not stand for the whole catalogue.
    EXPECT_TRUE(GameLevelLists::searchLevels(catalogue, "", "en", at("20240305", 8)).empty());
}

TEST_F(GameLevelListsTest, LookUpsTakeTheFirstAndMapsTheLast)
{
    // Built for collisions: the folder of the first level, "a" + "/" + "b", equals the path of the
    // second, two levels share the path p3, and three have no uuid.
    const std::vector<GameLevel> catalogue = {
        level({ { "path", "p1" }, { "artistFolder", "a" }, { "originalPath", "b" }, { "artist", "Jo" }, { "tags", { "x", "y" } } }),
        level({ { "path", "a/b" }, { "uuid", "u" }, { "artist", "Jo" } }),
        level({ { "path", "p3" }, { "tags", "y" } }),
        level({ { "path", "p3" }, { "artist", "Other" } }),
    };
    EXPECT_EQ((*GameLevelLists::level(catalogue, "a/b"))->path, "p1") << "the folder of an earlier level";
    EXPECT_FALSE(GameLevelLists::level(catalogue, "zzz"));
    // A missing uuid decodes to an empty text, which is an ordinary value to look up, so the first
    // level without one answers.
    EXPECT_EQ((*GameLevelLists::levelWithUUID(catalogue, ""))->path, "p1");
    EXPECT_EQ((*GameLevelLists::levelWithUUID(catalogue, "u"))->path, "a/b");
    const auto byUUID = GameLevelLists::levelsByUUID(catalogue);
    // The three empty uuids fall together under one key and "u" is the other. The last of the
    // three stays in the map, while the look-up above gives the first.
    EXPECT_EQ(byUUID.size(), 2u);
    EXPECT_EQ(byUUID.at("")->artist, "Other");
    EXPECT_EQ(GameLevel::levelsByPath(catalogue).at("p3")->artist, "Other");
    // A tag given as a bare text decodes to a list of one, so p3 is found like a level with a
    // proper list.
    EXPECT_EQ(paths(GameLevelLists::levelsWithTag(catalogue, "y")), (std::vector<std::string> { "p1", "p3" }));
    EXPECT_EQ(paths(GameLevelLists::levels(catalogue, "Jo")), (std::vector<std::string> { "p1", "a/b" }));
    // The second text is compared with the path alone: p1 has the same artist and the folder
    // "a/b", yet it is not returned.
    EXPECT_EQ(paths(GameLevelLists::levels(catalogue, "Jo", "a/b")), (std::vector<std::string> { "a/b" }));
}

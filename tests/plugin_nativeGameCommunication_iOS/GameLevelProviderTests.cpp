// The catalogue provider over the shared levels container: the walk back through the days, the
// cache, the checked-date markers, the shipped fall-back, named levels files and the list queries.
#include <gtest/gtest.h>

#include <sstream>

#include "LevelsFixture.h"
#include "RequestGameLevelsNotification.h"
#include "Settings.h"

using MenuTest::printedLines;

namespace {

class GameLevelProviderTest : public ::testing::Test, protected MenuTest::LevelsFixture {
protected:
    // Waits for the answer and rethrows a failure of the query, so an unexpected error fails the
    // calling test.
    std::vector<GameLevel> levels() { return provider->levels().get(); }
    std::string currentPath() { return provider->currentLevelsFilePath().get(); }
};

std::vector<std::string> paths(const std::vector<GameLevel>& levels)
{
    std::vector<std::string> out;
    for (const auto& level : levels)
        out.push_back(level->path);
    return out;
}

// Compares whole lines; a line with anything before or after the expected text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST_F(GameLevelProviderTest, WalksBackOverMissingDaysThenAnswersFromTheCache)
{
    // The fixture's clock stands at 9 March 2026 and the newest cloud documents are from 7 March,
    // so each walk has to pass over two days.
    std::vector<GameLevel> catalogue;
    auto lines = printedLines([&] { catalogue = levels(); });
    EXPECT_TRUE(contains(lines, "[levels] most recent cached levels date: 00010101")) << "the distant past is the start of year 1";
    // These lines carry brackets and quotes around the message, and the raw literal keeps them as
    // printed.
    EXPECT_TRUE(contains(lines, R"(["[levels] checking cloud for levels update on: 20260309"])"));
    EXPECT_TRUE(contains(lines, R"(["[levels] checking cloud for levels update on: 20260308"])"));
    EXPECT_TRUE(contains(lines, R"(["[levels] checking cloud for levels update on: 20260307"])"));
    // The time is printed in UTC: midnight of 7 March in Berlin is 23:00 on the day before, as
    // Berlin is one hour ahead in winter.
    EXPECT_TRUE(contains(lines, "[levels] found cloud levels  for 2026-03-06 23:00:00 +0000"));
    EXPECT_TRUE(contains(lines, "[localization] found cloud levels  for 2026-03-06 23:00:00 +0000"));
    // Three days, 9 to 7 March, for each of the two kinds of document.
    EXPECT_EQ(fetches(), 6);
    ASSERT_EQ(catalogue.size(), 10u);
    EXPECT_EQ(catalogue[0]->path, "PainterJo--Harbour");
    EXPECT_EQ(catalogue[0]->loc_fr, "FR Harbour") << "the localization document's titles replace the level's";
    // The merge takes the localization's titles as a set, so one that is empty there is empty in
    // the result as well.
    EXPECT_EQ(catalogue[0]->loc_de, "");
    EXPECT_EQ(catalogue[0]->loc_ja, "JA PainterJo--Harbour 20260307");
    EXPECT_TRUE(store->fileExists("levels_20260307.json"));
    EXPECT_TRUE(store->fileExists("localization_20260307.json"));
    EXPECT_FALSE(store->fileExists("_mostRecentCheckedLevelsDate_levels")) << "a found document ends the walk early";

    // No marker was written by the first walk, so this one asks for 9 and 8 March again and stops
    // at the cached 7 March. Two days for two kinds bring 6 fetches to 10.
    lines = printedLines([&] { EXPECT_EQ(levels(), catalogue); });
    EXPECT_TRUE(contains(lines, "[levels] no need to look back further than most recent cached levels date: 20260307"));
    EXPECT_TRUE(contains(lines, "[levels] no earlier cloud levels found, returning last cached levels"));
    EXPECT_EQ(fetches(), 10);
    // The walk reached its end without news, so today is noted as checked. That marker is what
    // saves the third call below from asking at all.
    EXPECT_EQ(store->readString("_mostRecentCheckedLevelsDate_levels"), "20260309");

    lines = printedLines([&] { EXPECT_EQ(levels(), catalogue); });
    EXPECT_TRUE(contains(lines, "[levels] no need to check cloud for levels update today"));
    EXPECT_EQ(fetches(), 10);

    EXPECT_EQ(currentPath(), storePath("levels_20260307.json"));
}

TEST_F(GameLevelProviderTest, TodaysCachedDocumentNeedsNoCloud)
{
    // With the clock on the day of the newest document, the first call needs one fetch for each
    // kind, and the second finds both files under today's name.
    setNow("20260307", 9);
    const auto first = levels();
    EXPECT_EQ(fetches(), 2);
    const auto lines = printedLines([&] { EXPECT_EQ(levels(), first); });
    EXPECT_TRUE(contains(lines, "[levels] found cached levels for today"));
    EXPECT_TRUE(contains(lines, "[localization] found cached localization for today"));
    EXPECT_EQ(fetches(), 2);
}

TEST_F(GameLevelProviderTest, FileNamesAndDayKeysStayGregorianInEveryLocale)
{
    // These locales bring other calendars or digits with them. A date formatted with the locale's
    // defaults would give file names that match nothing in the cloud or the store.
    for (const char* locale : { "th_TH", "ar_EG", "ja_JP@calendar=japanese", "fa_IR" }) {
        SCOPED_TRACE(locale);
        MenuTest::ZoneAndLocale setting("Europe/Berlin", locale);
        // The marker is removed before each further round; with it in place the walk would be
        // skipped and the names it builds would go untested in that locale.
        if (store->fileExists("_mostRecentCheckedLevelsDate_levels"))
            store->deleteFile("_mostRecentCheckedLevelsDate_levels");
        EXPECT_EQ(currentPath(), storePath("levels_20260307.json"));
        EXPECT_EQ(MenuDate::yyyyMMdd(clock->now()), "20260309");
        // Year and month are Gregorian numbers too, and so are the keys of the map, whichever
        // calendar the locale prefers.
        const auto daily = provider->dailyLevels(2026, 3).get();
        EXPECT_TRUE(daily.count("2026-03-07-bonus"));
        EXPECT_TRUE(daily.count("2026-03-01"));
    }
    // 2569 is the year 2026 in the Buddhist calendar, so finding it in a name would mean that the
    // Thai locale had leaked into the store.
    for (const auto& name : store->contents(""))
        EXPECT_TRUE(name.find("2569") == std::string::npos) << name;
}

TEST_F(GameLevelProviderTest, NothingInTheCloudFallsBackToTheShippedDocument)
{
    setNow("20260501", 8);
    std::vector<GameLevel> catalogue;
    const auto lines = printedLines([&] { catalogue = levels(); });
    // The 31 days run from 1 May back to 1 April and so end before 7 March; the newest cloud
    // document is out of reach.
    EXPECT_EQ(fetches(), 62) << "31 days for each kind";
    EXPECT_TRUE(contains(lines, "[levels] no earlier cloud levels found, returning bundled levels"));
    EXPECT_EQ(paths(catalogue), (std::vector<std::string> { "PainterJo--Harbour", "Kai--Fjord" }));
    // The shipped localization is merged into the shipped levels in the same way as the cloud
    // ones.
    EXPECT_EQ(catalogue[1]->loc_fr, "Fjord (app)");
    // Shipped documents are copied into the store under a name of their own. It has no date, so
    // they cannot pass for a cached day.
    EXPECT_TRUE(store->fileExists("levels_bundled.json"));
    EXPECT_TRUE(store->fileExists("localization_bundled.json"));
    // Finding nothing is a full answer when the cloud could be asked, so the day is marked as
    // checked.
    EXPECT_EQ(store->readString("_mostRecentCheckedLevelsDate_levels"), "20260501");
    EXPECT_EQ(currentPath(), storePath("levels_bundled.json"));
    EXPECT_EQ(fetches(), 62) << "the walk ran to its end today";
}

TEST_F(GameLevelProviderTest, WithoutShippedDocumentsTheCatalogueIsEmpty)
{
    // A provider of its own, with a bundle folder that holds no documents, so that the last
    // fall-back fails as well.
    provider = GameLevelProvider::make({ cloud, store, Bundle(root / "no-bundle"), clock, Kit::TaskPool::makeInline() });
    setNow("20260501", 8);
    EXPECT_TRUE(levels().empty());
    EXPECT_EQ(provider->levelCount().get(), 0u);
    EXPECT_FALSE(provider->level("PainterJo--Harbour").get());
    EXPECT_FALSE(store->fileExists("levels_bundled.json"));
    // The path is still given although no such file was written; a caller must be ready for a file
    // that does not exist.
    EXPECT_EQ(currentPath(), storePath("levels_bundled.json"));
}

TEST_F(GameLevelProviderTest, OfflineWalksRecordNothingAndTryAgain)
{
    // The count is far above the 124 fetches made in this test, so no call gets through.
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkUnavailable, "offline"), 1000);
    const auto catalogue = levels();
    EXPECT_EQ(catalogue.size(), 2u) << "the shipped document";
    EXPECT_EQ(fetches(), 62);
    // A failed fetch says nothing about whether a document exists. Noting the day as checked would
    // keep the player on the shipped levels after the connection came back, so the second call
    // walks all 62 again.
    EXPECT_FALSE(store->fileExists("_mostRecentCheckedLevelsDate_levels"));
    levels();
    EXPECT_EQ(fetches(), 124);
}

TEST_F(GameLevelProviderTest, OfflineWithYesterdaysCacheStopsAtIt)
{
    // One day earlier, online, to fill the cache with the documents of 7 March. That walk ends on
    // a find, so it leaves no marker to confuse the check at the end.
    setNow("20260308", 10);
    levels();
    setNow("20260309", 10);
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "offline"), 1000);
    std::vector<GameLevel> catalogue;
    const auto lines = printedLines([&] { catalogue = levels(); });
    EXPECT_EQ(catalogue.size(), 10u);
    EXPECT_TRUE(contains(lines, "[levels] no need to look back further than most recent cached levels date: 20260307"));
    // The cached levels are returned, but as the fetches for 9 and 8 March failed, the day stays
    // open and a later call asks again.
    EXPECT_FALSE(store->fileExists("_mostRecentCheckedLevelsDate_levels"));
}

TEST_F(GameLevelProviderTest, UndecodableDocumentsAreSkippedOrReplacedByTheShippedOne)
{
    // Newer than the good document, so it is met first. It is valid JSON but not a list, and the
    // walk must treat the day as if it had none.
    addCloudFile("Json/Levels/levels_20260309.json", R"({"not": "an array"})");
    const auto catalogue = levels();
    EXPECT_EQ(catalogue.size(), 10u) << "the walk went on to 2026-03-07";
    // A document is stored only if it decodes; otherwise it would be taken for today's cached
    // levels on the next call.
    EXPECT_FALSE(store->fileExists("levels_20260309.json"));

    // Now the unreadable document is already in the store under today's name. The cached file is
    // chosen before the cloud is asked, fails to decode, and the shipped levels take its place.
    writeStoreFile("levels_20260309.json", "[5]");
    std::vector<GameLevel> fallback;
    const auto lines = printedLines([&] { fallback = provider->newestDocument(GameLevelProvider::levelsKind).get(); });
    EXPECT_EQ(paths(fallback), (std::vector<std::string> { "PainterJo--Harbour", "Kai--Fjord" }));
    EXPECT_TRUE(contains(lines, "[levels] no earlier cloud levels found, returning bundled levels"));
    EXPECT_EQ(currentPath(), storePath("levels_20260309.json")) << "the name decides, not the content";
}

TEST_F(GameLevelProviderTest, AnEmptyCloudDocumentIsAList)
{
    // An empty list decodes and therefore ends the walk and is cached, unlike the undecodable
    // document, which is passed over.
    addCloudFile("Json/Levels/levels_20260309.json", "[]");
    EXPECT_TRUE(provider->newestDocument(GameLevelProvider::levelsKind).get().empty());
    EXPECT_TRUE(store->fileExists("levels_20260309.json"));
    // The cached date is the start of the day named in the file, in the current zone.
    EXPECT_EQ(provider->mostRecentCachedDate(GameLevelProvider::levelsKind), MenuTest::at("20260309", 0));
}

TEST_F(GameLevelProviderTest, MarkersAndCachedDatesLaterThanTodayStopTheWalkAtOnce)
{
    // A cached date of 20 March lies after today, 9 March, so the walk meets its lower limit
    // before the first day and asks for nothing.
    writeStoreFile("levels_20260320.json", "[]");
    const auto lines = printedLines([&] { provider->newestDocument(GameLevelProvider::levelsKind).get(); });
    EXPECT_EQ(fetches(), 0);
    EXPECT_TRUE(contains(lines, "[levels] no earlier cloud levels found, returning last cached levels"));
    EXPECT_EQ(store->readString("_mostRecentCheckedLevelsDate_levels"), "20260309");

    // A marker from the future also stops the walk, and is then replaced by today's date, so it
    // cannot hold off the cloud until April.
    writeStoreFile("_mostRecentCheckedLevelsDate_localization", "20260401");
    provider->newestDocument(GameLevelProvider::localizationKind).get();
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(store->readString("_mostRecentCheckedLevelsDate_localization"), "20260309");
}

TEST_F(GameLevelProviderTest, NewestCachedDateCountsOnlyItsOwnKindsDailyFiles)
{
    // A name counts only as kind, underscore, eight digits and ".json". The 4 March file has
    // another ending, the 6 March one another beginning, and 5 March belongs to the other kind,
    // which leaves 3 March for the levels.
    for (const char* name : { "levels_20260301.json", "levels_20260303.json", "levels_bundled.json",
             "localization_20260305.json", "_mostRecentCheckedLevelsDate_levels", "levels_2026.json",
             "levels_20260304.txt", "xlevels_20260306.json" }) {
        writeStoreFile(name, "[]");
    }
    EXPECT_EQ(provider->mostRecentCachedDate(GameLevelProvider::levelsKind), MenuTest::at("20260303", 0));
    EXPECT_EQ(provider->mostRecentCachedDate(GameLevelProvider::localizationKind), MenuTest::at("20260305", 0));
    EXPECT_EQ(GameLevelProvider::kindName(false), "levels");
    EXPECT_EQ(GameLevelProvider::kindName(true), "localization");
}

TEST_F(GameLevelProviderTest, ClearingRemovesBothMarkersAndIsQuietWithoutThem)
{
    // Twice on purpose: the first walk ends on a find and writes no marker, the second runs down
    // to the cached day and writes both.
    levels();
    levels();
    ASSERT_TRUE(store->fileExists("_mostRecentCheckedLevelsDate_levels"));
    ASSERT_TRUE(store->fileExists("_mostRecentCheckedLevelsDate_localization"));
    auto lines = printedLines([&] { provider->clearMostRecentCheckedLevelsDate(); });
    EXPECT_EQ(lines, std::vector<std::string> { "clearMostRecentCheckedLevelsDate" });
    EXPECT_FALSE(store->fileExists("_mostRecentCheckedLevelsDate_levels"));
    EXPECT_FALSE(store->fileExists("_mostRecentCheckedLevelsDate_localization"));
    // Clearing again with both files gone must neither throw nor print anything about them.
    lines = printedLines([&] { provider->clearMostRecentCheckedLevelsDate(); });
    EXPECT_EQ(lines, std::vector<std::string> { "clearMostRecentCheckedLevelsDate" });
}

TEST_F(GameLevelProviderTest, NamedLevelsFilesAreFetchedIntoTheStore)
{
    const auto plain = provider->namedLevelsFile("special").get();
    // The ending is added only where it is lacking, so both spellings lead to the same file and
    // not to "special.json.json".
    const auto suffixed = provider->namedLevelsFile("special.json").get();
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, storePath("special.json"));
    EXPECT_EQ(suffixed, plain);
    EXPECT_EQ(decodeGameLevels(store->readString("special.json")).size(), 2u);
    // A file the cloud does not have is an empty result and not an error, and nothing is written
    // for it.
    EXPECT_FALSE(provider->namedLevelsFile("missing").get());
    EXPECT_FALSE(store->fileExists("missing.json"));

    // The file is in the store from before, yet the call throws: a named file is fetched each
    // time, and a failed connection is reported instead of being answered with the stored copy.
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "offline"));
    EXPECT_THROW(provider->namedLevelsFile("special").get(), Cloud::CloudError);
}

TEST_F(GameLevelProviderTest, NamesFromTheGameThatAreNotPlainFileNamesAreRefused)
{
    // A document stands at exactly the path that joining the first name would give. Without it a
    // refused name could not be told from one that was merely not found.
    addCloudFile("Json/Levels/../Localization/localization_20260307.json", "[]");
    // The length is given for the name with a zero inside, as the text would otherwise end at "a".
    // The last name is not valid UTF-8.
    const std::vector<std::string> names = { "../Localization/localization_20260307", "a/b", "..", ".", "", "a\\b",
        std::string("a\0b", 3), "line\nbreak", "\xff\xfe" };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Caught by hand so that the kind and the name in the error can be checked; the name must
        // come back unchanged, zero byte included.
        try {
            provider->namedLevelsFile(name).get();
            ADD_FAILURE() << "accepted";
        } catch (const GameLevelProviderError& error) {
            EXPECT_EQ(error.kind(), GameLevelProviderError::invalidLevelsFileName);
            EXPECT_EQ(error.name(), name);
        }
    }
    // The name is judged before anything else happens, so neither the cloud is asked nor the
    // folder for the files created.
    EXPECT_EQ(fetches(), 0);
    EXPECT_FALSE(std::filesystem::exists(root / "Documents" / "LevelsJson"));
    // The request takes the refusal in itself: an error coming out of get() here would fail the
    // test.
    RequestGameLevelsNotification(provider).requestLevels("../x", true).get();
}

TEST_F(GameLevelProviderTest, CurrentSettingsCanNameTheLevelsFile)
{
    Settings settings;
    // The name in the current settings takes the place of the dated walk for the catalogue.
    settings.levelsFile = "special";
    Settings::setCurrent(settings);
    const auto catalogue = levels();
    settings.levelsFile = "missing";
    Settings::setCurrent(settings);
    const auto missing = levels();
    // The current settings outlive this test's objects, so they are cleared before the results are
    // checked and do not carry over into other tests.
    Settings::setCurrent(std::nullopt);
    EXPECT_EQ(paths(catalogue), (std::vector<std::string> { "PainterJo--Harbour", "Kai--Fjord" }));
    // A named file that is missing gives an empty catalogue. Neither the dated documents nor the
    // shipped ones step in.
    EXPECT_TRUE(missing.empty());
}

TEST_F(GameLevelProviderTest, RequestingLevelsKeepsOrClearsTheMarkers)
{
    // The second call is the one that writes the markers the rest of the test looks at.
    levels();
    levels();
    RequestGameLevelsNotification request(provider);
    request.requestLevels("", false).get();
    EXPECT_TRUE(store->fileExists("_mostRecentCheckedLevelsDate_levels"));
    // Together with a name, the flag does not touch the markers; they belong to the dated walk,
    // which a named file does not use.
    request.requestLevels("special", true).get();
    EXPECT_TRUE(store->fileExists("_mostRecentCheckedLevelsDate_levels"));
    EXPECT_TRUE(store->fileExists("special.json"));
    // Without a name the flag clears both markers, and the walk that follows is for the levels
    // alone. The localization marker staying away is the proof that the clearing took place.
    request.requestLevels("", true).get();
    EXPECT_FALSE(store->fileExists("_mostRecentCheckedLevelsDate_localization"));
    EXPECT_TRUE(store->fileExists("_mostRecentCheckedLevelsDate_levels")) << "the walk that followed wrote it again";

    // The failure ends inside the request: get() does not throw and nothing is printed.
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "offline"));
    const auto lines = printedLines([&] { request.requestLevels("special", true).get(); });
    EXPECT_TRUE(lines.empty());
}

TEST_F(GameLevelProviderTest, ListQueriesAnswerFromTheNewestCatalogue)
{
    // On this day each dated level of the catalogue is today's or earlier, so the eight past
    // levels and the two without a date make up the ten.
    setNow("20260307", 10);
    EXPECT_EQ(provider->levelCount().get(), 10u);
    EXPECT_EQ(paths(provider->pastDailyLevels().get()),
        (std::vector<std::string> { "Kai--Lighthouse", "Kai--Dunes", "Kai--Reef", "AnaNunez--Tiles",
            "PainterJo--Mill", "AnaNunez--Garden", "AnaNunez--Cafe", "PainterJo--Lanterns" }));
    // "Kai--Fjord" has no date but belongs to an aowGroup, so the flag decides whether it is
    // listed.
    EXPECT_EQ(paths(provider->nonDailyLevels(false).get()), (std::vector<std::string> { "PainterJo--Harbour", "Kai--Fjord" }));
    EXPECT_EQ(paths(provider->nonDailyLevels(true).get()), (std::vector<std::string> { "PainterJo--Harbour" }));
    EXPECT_EQ(paths(provider->aroundTheWorldLevels().get()), (std::vector<std::string> { "Kai--Fjord", "Kai--Dunes" }));
    EXPECT_EQ(paths(provider->searchLevels("CAFÉ", "en").get()), (std::vector<std::string> { "AnaNunez--Cafe" }));
    // Each French title begins with "FR ", so all ten match. The space at the end of the search is
    // kept as part of it.
    EXPECT_EQ(paths(provider->searchLevels("fr ", "fr").get()).size(), 10u);
    EXPECT_EQ(paths(provider->levels("Ana Núñez").get()),
        (std::vector<std::string> { "AnaNunez--Cafe", "AnaNunez--Garden", "AnaNunez--Tiles" }));
    EXPECT_EQ(paths(provider->levelsWithTag("flowers").get()), (std::vector<std::string> { "AnaNunez--Garden" }));
    // A level answers to its folder as well as to its path, as the next line shows with the same
    // level.
    EXPECT_EQ((*provider->level("kai/Kai--Fjord").get())->path, "Kai--Fjord");
    EXPECT_EQ((*provider->level("Kai--Fjord").get())->path, "Kai--Fjord");
    EXPECT_EQ((*provider->levelWithUUID("uuid-Kai--Reef").get())->title, "Reef");
    EXPECT_EQ(provider->levelsByPath().get().size(), 10u);
    EXPECT_EQ(provider->levelsByUUID().get().size(), 10u);
    EXPECT_EQ(provider->levels("Kai", "Kai--Reef").get().size(), 1u);
    const auto lines = printedLines([&] {
        // The order asked for is turned round, because the result follows the catalogue, and the
        // unknown id only shows in the printed count.
        EXPECT_EQ(paths(provider->levels(std::vector<std::string> { "Kai--Reef", "PainterJo--Harbour", "nope" }).get()),
            (std::vector<std::string> { "PainterJo--Harbour", "Kai--Reef" }));
    });
    EXPECT_TRUE(contains(lines, "2 levels found for 3 ids"));
}

TEST_F(GameLevelProviderTest, AStalledCloudFetchLeavesTheProviderFreeForOtherCalls)
{
    // Today's levels document is cached, so only the localization walk asks the cloud.
    writeStoreFile("levels_20260309.json", "[]");
    // This provider runs on a real pool. With the inline one the stalled fetch would hold the
    // test's own thread and no second call could be made.
    const auto actor = GameLevelProvider::make({ cloud, store, bundle(), clock, pool });
    database->setDelay(std::chrono::hours(1));
    // Whatever fails below, the stalled fetch must end before the pool is taken down.
    const struct Release {
        Cloud::FolderDatabase& database;
        // A destructor, because a failing ASSERT leaves the test function at once and would pass
        // over a plain call at the end.
        ~Release() { database.releaseDelays(); }
    } release { *database };
    auto stalled = actor->levels();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The other calls prove something only once the fetch is under way, so the test waits for it
    // to be counted, and the deadline keeps a fetch that never starts from hanging the run.
    while (fetches() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(fetches(), 0);

    auto path = actor->currentLevelsFilePath();
    // Clearing is a blocking call, so it is sent to the pool. If the actor were held, this would
    // show as a timed-out wait and not as a hung test.
    auto cleared = pool->spawn([&] { actor->clearMostRecentCheckedLevelsDate(); });
    ASSERT_TRUE(path.waitFor(std::chrono::seconds(30))) << "a pending fetch must not hold the actor";
    EXPECT_EQ(path.get(), storePath("levels_20260309.json"));
    EXPECT_TRUE(cleared.waitFor(std::chrono::seconds(30)));
    // Still pending, so both answers above came during the fetch and not after it.
    EXPECT_FALSE(stalled.isReady());

    database->releaseDelays();
    ASSERT_TRUE(stalled.waitFor(std::chrono::seconds(30)));
    // Today's cached levels are an empty list, and localizations only add titles to existing
    // levels, so the catalogue is empty whatever the released fetch brings.
    EXPECT_TRUE(stalled.get().empty());
}

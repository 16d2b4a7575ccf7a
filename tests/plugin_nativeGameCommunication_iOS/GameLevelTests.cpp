// The level record: lenient decoding, encoding, identity, derived values, placeholders and the
// date, title, search and localization operations.
#include "GameLevel.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "MenuTestSupport.h"
#include "QDJSONCoding.h"

using nlohmann::json;

namespace {

GameLevel decoded(const json& object)
{
    return object.get<GameLevel>();
}

// Parses first and then converts, so the text has to be valid JSON. Malformed texts are tried on
// decodeGameLevels instead.
GameLevel decoded(const char* text)
{
    return decoded(json::parse(text));
}

} // namespace

TEST(GameLevelDecoding, EmptyObjectGivesEveryDefault)
{
    const GameLevel level = decoded("{}");
    EXPECT_EQ(level->path, "");
    EXPECT_EQ(level->originalPath, "");
    // Missing tags become a list with one empty text, which is not the same as an empty list.
    // Encoding has to keep the two apart.
    EXPECT_EQ(level->tags, std::vector<std::string> { "" });
    EXPECT_FALSE(level->weeklyBonus);
    EXPECT_FALSE(level->aowGroup);
    EXPECT_EQ(level->milestone, 0);
    EXPECT_EQ(level->imageWidth, 0);
    EXPECT_EQ(level->imageHeight, 0);
    EXPECT_EQ(level->odrPreservation, 0.0f);
    // Goes through the table of titles by member pointer, so a language added to the table is
    // covered without a change here.
    for (const auto& title : GameLevel::localizedTitles())
        EXPECT_EQ(level.fields().*title.field, "") << title.key;
}

TEST(GameLevelDecoding, FieldTable)
{
    struct Case {
        const char* json;
        std::function<void(const GameLevel&)> check;
    };
    // A value of the wrong type counts as missing and does not fail the level. originalPath falls
    // back to path when missing, empty or wrong. A text for tags becomes one tag, commas and all,
    // while one wrong element discards the whole list. 1e300 is beyond the range of a float, so
    // the group stays absent.
    const std::vector<Case> cases = {
        { R"({"path": "a--b"})", [](const GameLevel& l) { EXPECT_EQ(l->originalPath, "a--b"); } },
        { R"({"path": "a--b", "originalPath": ""})", [](const GameLevel& l) { EXPECT_EQ(l->originalPath, "a--b"); } },
        { R"({"path": "a--b", "originalPath": 3})", [](const GameLevel& l) { EXPECT_EQ(l->originalPath, "a--b"); } },
        { R"({"path": "a", "originalPath": "b"})", [](const GameLevel& l) { EXPECT_EQ(l->originalPath, "b"); } },
        { R"({"tags": "red, blue"})", [](const GameLevel& l) { EXPECT_EQ(l->tags, std::vector<std::string> { "red, blue" }); } },
        { R"({"tags": []})", [](const GameLevel& l) { EXPECT_TRUE(l->tags.empty()); } },
        { R"({"tags": ["a", "b"]})", [](const GameLevel& l) { EXPECT_EQ(l->tags, (std::vector<std::string> { "a", "b" })); } },
        { R"({"tags": null})", [](const GameLevel& l) { EXPECT_EQ(l->tags, std::vector<std::string> { "" }); } },
        { R"({"tags": 4})", [](const GameLevel& l) { EXPECT_EQ(l->tags, std::vector<std::string> { "" }); } },
        { R"({"tags": ["a", 1]})", [](const GameLevel& l) { EXPECT_EQ(l->tags, std::vector<std::string> { "" }); } },
        { R"({"weeklyBonus": ""})", [](const GameLevel& l) { ASSERT_TRUE(l->weeklyBonus); EXPECT_EQ(*l->weeklyBonus, ""); } },
        { R"({"weeklyBonus": 1})", [](const GameLevel& l) { EXPECT_FALSE(l->weeklyBonus); } },
        { R"({"weeklyBonus": null})", [](const GameLevel& l) { EXPECT_FALSE(l->weeklyBonus); } },
        { R"({"aowGroup": 7})", [](const GameLevel& l) { ASSERT_TRUE(l->aowGroup); EXPECT_EQ(*l->aowGroup, 7.0f); } },
        { R"({"aowGroup": "7"})", [](const GameLevel& l) { EXPECT_FALSE(l->aowGroup); } },
        { R"({"aowGroup": 1e300})", [](const GameLevel& l) { EXPECT_FALSE(l->aowGroup); } },
        { R"({"milestone": "12"})", [](const GameLevel& l) { EXPECT_EQ(l->milestone, 0); } },
        { R"({"milestone": 12, "imageWidth": 3.0, "imageHeight": 2.5})", [](const GameLevel& l) {
             EXPECT_EQ(l->milestone, 12);
             // 3.0 is a whole number and is taken as 3, although it is written with a fraction.
             EXPECT_EQ(l->imageWidth, 3);
             // 2.5 is neither rounded nor cut to 2; the field keeps its default.
             EXPECT_EQ(l->imageHeight, 0);
         } },
        { R"({"odrPreservation": 0.25, "title": 5, "loc_zh_hant": "標題"})", [](const GameLevel& l) {
             // The wrong type of title costs that field alone, and the values around it are still
             // read.
             EXPECT_EQ(l->odrPreservation, 0.25f);
             EXPECT_EQ(l->title, "");
             EXPECT_EQ(l->loc_zh_hant, "標題");
         } },
        { R"({"unknown": {"nested": true}, "city": "Oslo"})", [](const GameLevel& l) { EXPECT_EQ(l->city, "Oslo"); } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.json);
        testCase.check(decoded(testCase.json));
        // Each case runs through three ways in: a parsed JSON value, an element of a document, and
        // a single level as text. They must agree on every leniency in the table.
        const auto document = decodeGameLevels(std::string("[") + testCase.json + "]");
        ASSERT_EQ(document.size(), 1u);
        testCase.check(document[0]);
        testCase.check(decodeGameLevel(testCase.json));
    }
}

TEST(GameLevelDecoding, DocumentsFollowTheJSONGrammar)
{
    // Uses at(), so a document that decodes to no levels throws here instead of reading past the
    // end.
    const auto one = [](const std::string& text) { return decodeGameLevels(text).at(0); };
    EXPECT_EQ(one(R"([{"title": "a\"b\\c\/d\n\u00e9\ud83d\ude00"}])")->title, "a\"b\\c/d\n\u00e9\U0001F600");
    // Unknown keys may hold values of any depth. They are read past, and the path before them is
    // unharmed.
    EXPECT_EQ(one(" \n[ {\"path\" : \"p\" , \"extra\": [1, {\"a\": [true, false, null]}, -0.5e-3, \"\\u0041\"]} ] \t")->path, "p");
    // The image height is 2 to the power of 64 less 1 and fits no signed integer. It must not
    // spoil the milestone beside it; the value it gets itself is checked two lines on.
    EXPECT_EQ(one(R"([{"milestone": -12, "imageWidth": 1e2, "imageHeight": 18446744073709551615}])")->milestone, -12);
    // An exponent is allowed in a whole number: 1e2 is 100.
    EXPECT_EQ(one(R"([{"imageWidth": 1e2}])")->imageWidth, 100);
    EXPECT_EQ(one(R"([{"imageHeight": 18446744073709551615}])")->imageHeight, 0);
    EXPECT_EQ(one(R"([{"milestone": -99999999999999999999}])")->milestone, 0);
    // 1e400 is too large even for a double. It is valid JSON all the same, so the field takes its
    // default and the document does not fail; 1e-400 shrinks to 0.
    EXPECT_EQ(one(R"([{"odrPreservation": 1e400}])")->odrPreservation, 0.0f);
    EXPECT_EQ(one(R"([{"odrPreservation": 1e-400}])")->odrPreservation, 0.0f);
    // Of two equal keys the later one counts.
    EXPECT_EQ(one(R"([{"title": "first", "title": "second"}])")->title, "second");
    // Faults of grammar fail the document, unlike wrong types. Among them are cut-off lists, a
    // comma at the end, a leading zero, half a surrogate pair, a bare line break inside a text and
    // a byte that is not UTF-8.
    for (const char* bad : { "", "[", "[{}", "[{},]", "[{}] x", R"([{"a" 1}])", R"([{"a": 01}])", R"([{"a": 1.}])",
             R"([{"a": .5}])", R"([{"a": tru}])", R"([{"a": "\x"}])", R"([{"a": "\ud800"}])",
             R"([{"a": "\udc00"}])", R"([{"a": "\u12"}])", "[{\"a\": \"line\nbreak\"}]",
             "[{\"a\": \"\xff\"}]", R"([{'a': 1}])", R"([{"a": [1 2]}])" }) {
        EXPECT_THROW(decodeGameLevels(bad), JSONDecodingError) << bad;
    }
    // The length of 5 takes in the zero byte after the list. It is content after the end and not a
    // terminator, so the document is refused.
    EXPECT_THROW(decodeGameLevels(std::string("[{}]\0", 5)), JSONDecodingError);
    // The nesting sits under an unknown key, so the limit on depth must hold for values that are
    // merely skipped.
    std::string deep = R"([{"x": )";
    for (int i = 0; i < 2000; ++i)
        deep += "[";
    EXPECT_THROW(decodeGameLevels(deep), JSONDecodingError) << "bounded nesting, no stack overflow";
}

TEST(GameLevelDecoding, DocumentFailsWholeOnOneElementThatIsNotAnObject)
{
    EXPECT_EQ(decodeGameLevels(R"([{"path": "a"}, {}])").size(), 2u);
    EXPECT_TRUE(decodeGameLevels("[]").empty());
    // Leniency ends at the element: a wrong field is replaced by its default, but an element that
    // is no object loses the good level before it as well.
    EXPECT_THROW(decodeGameLevels(R"([{"path": "a"}, 5])"), JSONDecodingError);
    EXPECT_THROW(decodeGameLevels(R"({"path": "a"})"), JSONDecodingError);
    EXPECT_THROW(decodeGameLevels("[{"), JSONDecodingError);
    // The conversion from a parsed value reports the same type of error as the text decoders.
    EXPECT_THROW(decoded("[]"), JSONDecodingError);
}

TEST(GameLevelEncoding, OptionalKeysAreLeftOutAndRoundTripsAreEqual)
{
    GameLevel level = decoded(R"({"path": "p--1", "title": "T", "tags": ["x"], "milestone": 3, "odrPreservation": 0.5})");
    json written = level;
    // 53 keys are written in any case, defaults included. The two optional ones are left out while
    // unset and make it 55 below.
    EXPECT_EQ(written.size(), 53u);
    EXPECT_FALSE(written.contains("weeklyBonus"));
    EXPECT_FALSE(written.contains("aowGroup"));
    EXPECT_TRUE(written["milestone"].is_number_integer());
    // An empty bonus is set and not absent, so its key must be written, or the level would not
    // come back equal.
    level.edit().weeklyBonus = "";
    level.edit().aowGroup = 2.5f;
    written = level;
    EXPECT_EQ(written.size(), 55u);
    EXPECT_EQ(decoded(written), level);

    GameLevel noTags = level;
    // Empty tags must be written as an empty list. If the key were left out, decoding would put in
    // its default of one empty text and the levels would differ.
    noTags.edit().tags.clear();
    EXPECT_TRUE(json(noTags)["tags"].is_array());
    EXPECT_EQ(decoded(json(noTags)), noTags);

    const std::vector<GameLevel> document = { level, noTags };
    EXPECT_EQ(decodeGameLevels(encodeGameLevels(document)), document);
}

TEST(GameLevelEncoding, EmptyOriginalPathComesBackAsPath)
{
    const GameLevel placeholder(GameLevel::Empty::placeholder, "", "2024-11-05", false);
    // Checked with ASSERT because the test shows nothing unless the original path is really empty
    // to begin with.
    ASSERT_EQ(placeholder->originalPath, "");
    const GameLevel back = decoded(json(placeholder));
    // The one loss in a round trip: an empty originalPath is read as missing and takes the path.
    // The comparison with "expected" shows that nothing else changes.
    EXPECT_EQ(back->originalPath, placeholder->path);
    GameLevel expected = placeholder;
    expected.edit().originalPath = placeholder->path;
    EXPECT_EQ(back, expected);
}

TEST(GameLevelIdentity, EqualityAndHashFollowEveryFieldWithCanonicalTexts)
{
    const GameLevel base = decoded(R"({"path": "p", "title": "Caf\u00e9", "loc_fr": "A"})");
    GameLevel decomposed = base;
    // An e followed by a combining accent, where the base has the single character U+00E9. The two
    // are canonically equal, and equal levels must also have equal hashes or sets would keep both.
    decomposed.edit().title = "Cafe\u0301";
    EXPECT_EQ(base, decomposed);
    EXPECT_EQ(std::hash<GameLevel>()(base), std::hash<GameLevel>()(decomposed));

    GameLevel otherTitle = base;
    otherTitle.edit().loc_vi = "B";
    EXPECT_NE(base, otherTitle);
    // A hash is free to collide, so this is not needed for sets to work; it shows that the field
    // takes part in the hash.
    EXPECT_NE(std::hash<GameLevel>()(base), std::hash<GameLevel>()(otherTitle));
    // The id leaves the titles out: two levels can be unequal and still have the same id.
    EXPECT_EQ(base.id(), otherTitle.id());

    GameLevel emptyBonus = base;
    // Set but empty differs from absent, for the text here and for the group of 0 below. Comparing
    // values with a default in place of the missing one would lose that.
    emptyBonus.edit().weeklyBonus = "";
    EXPECT_NE(base, emptyBonus);
    EXPECT_NE(std::hash<GameLevel>()(base), std::hash<GameLevel>()(emptyBonus));
    GameLevel zeroGroup = base;
    zeroGroup.edit().aowGroup = 0.0f;
    EXPECT_NE(base, zeroGroup);

    // The two spellings fall together, so three levels leave two.
    const std::unordered_set<GameLevel> set = { base, decomposed, otherTitle };
    EXPECT_EQ(set.size(), 2u);
}

TEST(GameLevelDerived, FolderBonusAndRegion)
{
    EXPECT_EQ(decoded(R"({"artistFolder": "painters", "originalPath": "level-1"})").levelFolder(), "painters/level-1");
    // The slash is put in even when both parts are empty.
    EXPECT_EQ(GameLevel(GameLevel::Empty::empty, "", "", false).levelFolder(), "/");

    EXPECT_FALSE(decoded("{}").isWeeklyBonus());
    // Here an empty bonus is not a bonus. The daily map in GameLevelLists goes by presence instead
    // and gives such a level a "-bonus" key, so the two tests are not interchangeable.
    EXPECT_FALSE(decoded(R"({"weeklyBonus": ""})").isWeeklyBonus());
    EXPECT_TRUE(decoded(R"({"weeklyBonus": "x"})").isWeeklyBonus());

    // No group gives no name at all, while a group without a known region, such as 31, gives an
    // empty one.
    EXPECT_FALSE(decoded("{}").regionName());
    EXPECT_EQ(decoded(R"({"aowGroup": 12})").regionName(), "Germany");
    EXPECT_EQ(decoded(R"({"aowGroup": 31})").regionName(), "");
}

TEST(GameLevelPlaceholders, KindsPathsAndTests)
{
    const GameLevel empty(GameLevel::Empty::empty, "3", "2024-11-05", false);
    // The path is put together from the kind, the date and the text passed in: "__empty__" +
    // "2024-11-05" + "3". The text keeps several placeholders of one day apart.
    EXPECT_EQ(empty->path, "__empty__2024-11-053");
    EXPECT_EQ(empty->dailyPuzzle, "2024-11-05");
    ASSERT_TRUE(empty->weeklyBonus);
    // Without the bonus flag the field is set to an empty text and not left absent;
    // isWeeklyBonus() still says no.
    EXPECT_EQ(*empty->weeklyBonus, "");
    // A placeholder starts with no tags, where a decoded level without the key would have one
    // empty tag.
    EXPECT_TRUE(empty->tags.empty());
    EXPECT_FALSE(empty->aowGroup);
    EXPECT_TRUE(empty.isEmptyPlaceholder());
    // The two kinds exclude each other, so code that wants either has to ask both.
    EXPECT_FALSE(empty.isPlaceholder());

    const GameLevel bare(GameLevel::Empty::placeholder, "", "", false);
    EXPECT_EQ(bare->path, "__placeholder__");
    EXPECT_FALSE(bare.dailyPuzzleDate());
    EXPECT_TRUE(bare.isPlaceholder());

    const GameLevel bonus(GameLevel::Empty::placeholder, "", "2024-11-05", true);
    EXPECT_TRUE(bonus.isWeeklyBonus());
    EXPECT_TRUE(bonus.dailyPuzzleDate());

    const GameLevel ordinary = decoded(R"({"path": "a--b"})");
    EXPECT_FALSE(ordinary.isPlaceholder());
    EXPECT_FALSE(ordinary.isEmptyPlaceholder());
}

TEST(GameLevelDates, DailyDateDisplayAndMonthKeyInSeveralZonesAndLocales)
{
    // The zones lie on both sides of UTC, up to 14 hours ahead, so a day worked out in UTC would
    // slip in at least one of them.
    for (const char* zone : { "Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati" }) {
        for (const char* locale : { "en_US", "th_TH", "ar_EG", "ja_JP@calendar=japanese" }) {
            SCOPED_TRACE(std::string(zone) + " " + locale);
            MenuTest::ZoneAndLocale setting(zone, locale);
            const GameLevel bare = decoded(R"({"dailyPuzzle": "2024-11-05"})");
            // As a moment, 23:30 UTC would already be 6 November in Berlin. Only the part before
            // the T is read, so both levels have the same day in every zone tried.
            const GameLevel timed = decoded(R"({"dailyPuzzle": "2024-11-05T23:30:00Z"})");
            ASSERT_TRUE(bare.dailyPuzzleDate());
            EXPECT_EQ(bare.dailyPuzzleDate(), timed.dailyPuzzleDate());
            // File names and keys keep Gregorian years and plain digits, even in the Thai, Arabic
            // and Japanese settings.
            EXPECT_EQ(MenuDate::yyyyMMdd(*bare.dailyPuzzleDate()), "20241105");
            EXPECT_EQ(MenuDate::dayKey(*bare.dailyPuzzleDate()), "2024-11-05");
            EXPECT_EQ(bare.monthKey(), "202411");
            EXPECT_EQ(bare.displayDate("en_US"), "Tue Nov 5, 2024");
            // The daily date is the start of the day in the current zone, so 23 hours later is the
            // same day and 25 hours later the next. No clock change falls on this day in these
            // zones.
            EXPECT_TRUE(bare.isToday(*bare.dailyPuzzleDate() + std::chrono::hours(23)));
            EXPECT_FALSE(bare.isToday(*bare.dailyPuzzleDate() + std::chrono::hours(25)));
        }
    }
    MenuTest::ZoneAndLocale setting("Europe/Berlin", "en_US");
    const GameLevel level = decoded(R"({"dailyPuzzle": "2024-11-05"})");
    // The Thai calendar counts 543 years more, so 2024 is shown as 2567. The locale changes names
    // and calendar, while the order of the parts stays.
    EXPECT_EQ(level.displayDate("th_TH"), "อ. พ.ย. 5, 2567") << "a locale's own calendar is for display";
    EXPECT_EQ(level.displayDate("de_DE"), "Di. Nov. 5, 2024");
    // Some have the right shape but name no real day, such as month 13 or 30 February, and must
    // not roll over into the next month. "T" leaves nothing before the time.
    for (const char* text : { "", "05/11/2024", "2024-13-01", "2024-02-30", "2024-11-05x", "T" }) {
        const GameLevel unreadable = decoded(json { { "dailyPuzzle", text } });
        EXPECT_FALSE(unreadable.dailyPuzzleDate()) << text;
        // An unreadable date is an ordinary "no" in each of these calls, so callers need not test
        // the date first.
        EXPECT_FALSE(unreadable.isToday(std::chrono::system_clock::now())) << text;
        EXPECT_EQ(unreadable.displayDate("en_US"), "") << text;
        EXPECT_FALSE(unreadable.monthKey()) << text;
    }
}

TEST(GameLevelTitles, LanguageCodesFindTheirFields)
{
    const GameLevel level = decoded(R"({"title": "Base", "loc_fr_ca": "Québec", "loc_fr": "France", "loc_de": ""})");
    EXPECT_EQ(level.localizedTitle("fr-ca"), "Québec");
    // Hyphen and underscore are treated alike in a code.
    EXPECT_EQ(level.localizedTitle("fr_ca"), "Québec");
    EXPECT_EQ(level.localizedTitle("fr"), "France");
    // Case counts: "fr_CA" finds neither the Canadian title nor the plain French one and goes
    // straight to the base title.
    for (const char* unknown : { "fr_CA", "en-GB", "zh-Hans", "", "xx" })
        EXPECT_EQ(level.localizedTitle(unknown), "Base") << unknown;
    // An empty translation falls back to the base title, so a player never sees a blank.
    EXPECT_EQ(level.localizedTitle("de"), "Base");
    // The entry is the field as it stands, empty included, which shows that a translation is
    // lacking. An unknown code still gives the base title.
    EXPECT_EQ(level.localizedTitleEntry("de"), "");
    EXPECT_EQ(level.localizedTitleEntry("xx"), "Base");
}

TEST(GameLevelSearch, MatchesTitleArtistAndTagsWithoutFoldingAccents)
{
    const GameLevel level = decoded(R"({"title": "Café Nights", "artist": "Painter Jo", "tags": ["Blue", "Über"],
                                        "loc_fr": "Nuits au café"})");
    struct Case {
        const char* search;
        const char* language;
        bool matches;
    };
    // Case is ignored and both spellings of é are equal, but an accent is not dropped: "cafe" does
    // not find "Café". Only the title of the given language is searched, so "nights" fails in
    // French, while artist and tags match in any language.
    const std::vector<Case> cases = {
        { "PAINT", "en", true },
        { "café", "en", true },
        { "CAFÉ", "en", true },
        { "cafe\u0301", "en", true },
        { "cafe", "en", false },
        { "nuits", "fr", true },
        { "nights", "fr", false },
        { "blue", "en", true },
        { "über", "en", true },
        { "uber", "en", false },
        { "", "en", false },
        { "jo", "fr", true },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(level.matches(testCase.search, testCase.language), testCase.matches)
            << testCase.search << " in " << testCase.language;
    }
    // The other direction: here the stored title is the decomposed one and the search is not.
    const GameLevel decomposedTitle = decoded(json { { "title", "Cafe\u0301" } });
    EXPECT_TRUE(decomposedTitle.matches("café", "en"));
}

TEST(GameLevelLocalizations, MergingTakesAllTitlesOfTheLatestEntry)
{
    const std::vector<GameLevel> levels = { decoded(R"({"path": "a", "title": "A", "loc_fr": "old", "city": "Rome"})"),
        decoded(R"({"path": "b", "loc_fr": "kept"})") };
    // No localizations at all leave the levels as they are; titles are not cleared for want of an
    // entry.
    EXPECT_EQ(GameLevel::localizedLevels(levels, {}), levels);

    // Two entries for "a" that fill different titles show that the later replaces the earlier
    // whole and is not combined with it.
    const std::vector<GameLevel> localizations = { decoded(R"({"path": "a", "loc_fr": "first", "loc_de": "erste"})"),
        decoded(R"({"path": "a", "loc_de": "zweite", "city": "Paris"})"),
        decoded(R"({"path": "zzz", "loc_fr": "ignored"})") };
    const auto merged = GameLevel::localizedLevels(levels, localizations);
    ASSERT_EQ(merged.size(), 2u);
    // The later entry has no French title, so the level's "old" is cleared and "first" is not used
    // either. localizedTitle() then falls back to "A".
    EXPECT_EQ(merged[0]->loc_fr, "");
    EXPECT_EQ(merged[0]->loc_de, "zweite");
    // Titles are the only thing taken over; the city in the localization is ignored.
    EXPECT_EQ(merged[0]->city, "Rome");
    EXPECT_EQ(merged[0].localizedTitle("fr"), "A");
    // A level without an entry keeps its own titles, and the entry for "zzz" adds no level.
    EXPECT_EQ(merged[1]->loc_fr, "kept");

    EXPECT_EQ(GameLevel::levelsByPath(localizations).at("a")->loc_de, "zweite");
}

TEST(GameLevelRegions, DistinctSortedNames)
{
    EXPECT_TRUE(GameLevel::regionNames({ decoded("{}"), decoded("{}") }).empty());
    // 11 and 11.5 belong to one region, as a fraction does not lead to another, and the name is
    // listed once.
    EXPECT_EQ(GameLevel::regionNames({ decoded(R"({"aowGroup": 11})"), decoded(R"({"aowGroup": 11.5})") }),
        std::vector<std::string> { "France" });
    // Group 99 has no region and adds an empty name, which sorts first. Levels without a group, as
    // at the top, add nothing.
    EXPECT_EQ(GameLevel::regionNames({ decoded(R"({"aowGroup": 27})"), decoded(R"({"aowGroup": 99})"),
                  decoded(R"({"aowGroup": 1})"), decoded(R"({"aowGroup": 5})") }),
        (std::vector<std::string> { "", "Australia", "Canada", "USA Western States" }));
}

// The Today document's reader: which kind each element becomes and in what order kinds are tried,
// the lenient list reader against the strict others, the writers, the diagnostic listing, the
// sample document, and the settings' around-the-world entry.
#include <gtest/gtest.h>

#include <sstream>

#include "QDJSONCoding.h"
#include "Settings.h"
#include "TodayInfo.h"

using nlohmann::json;
using Kind = TodayComponent::Kind;

namespace {

// Runs the call with standard output captured and returns what it printed, split at line ends. A
// final line end adds no empty line. If the call throws, the capture is ended before the exception
// goes on, because GoogleTest allows only one standard output capture at a time and the next one
// would abort the run.
template <class Call>
std::vector<std::string> printedLines(Call call)
{
    testing::internal::CaptureStdout();
    try {
        call();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    std::istringstream text(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// Reads a document and drops the listing that reading prints. Exceptions still reach the caller,
// which the test of failing documents relies on.
TodayInfo quietly(const std::string& text)
{
    TodayInfo info;
    printedLines([&] { info = TodayInfo::read(text); });
    return info;
}

std::vector<Kind> kindsOf(const TodayInfo& info)
{
    std::vector<Kind> kinds;
    for (const auto& component : info.components)
        kinds.push_back(component.kind());
    return kinds;
}

// A carousel item with just the four required keys. It is both input for the readers and the exact
// output expected from the writer, so an added key would break the writer's check.
const char* item = R"({"title": "T", "color": "112233", "caption": "C", "cloudpath": "Menu/a.png"})";

} // namespace

TEST(TodayInfo, EachElementBecomesTheFirstKindItReadsAs)
{
    const std::string tag = R"({"title": "Flowers", "search": "flowers", "icon": "flowers", "color": "FF0000"})";
    const std::string stat = R"({"title": "New", "stat": "12", "caption": "this week"})";
    // The kinds leave out the calendar row that the loop appends to every document. The item count
    // is what the document's carousel holds afterwards.
    struct Case {
        std::string element;
        std::vector<Kind> kinds;
        std::size_t carouselItems;
    };
    // The order of the attempts shows where an element fits several kinds. Items that read, even
    // an empty array, make it a carousel and no row, so a "calendar" with empty items gives
    // nothing. Items that don't read let it fall through: with only a title in them, "calendar"
    // still becomes a calendar row and "banner" becomes nothing. A list wins over stats, and
    // calendar over aroundTheWorld. Those two are found anywhere inside the type and with exact
    // case, so "weekly-calendar-row" counts and "Calendar" doesn't.
    const std::vector<Case> cases = {
        { R"({"type": "x", "items": [)" + std::string(item) + "]}", {}, 1 },
        { R"({"type": "calendar", "items": []})", {}, 0 },
        { R"({"type": "t", "items": [], "buttons": [)" + tag + "]}", {}, 0 },
        { R"({"type": "t", "buttons": [)" + tag + "]}", { Kind::tags }, 0 },
        { R"({"type": "List", "list": ["a--b"]})", { Kind::list }, 0 },
        { R"({"type": "list", "list": [], "stats": [)" + stat + "]}", { Kind::list }, 0 },
        { R"({"type": "s", "stats": [)" + stat + "]}", { Kind::stats }, 0 },
        { R"({"type": "s", "stats": [{"title": "New", "stat": 12, "caption": "c"}]})", {}, 0 },
        { R"({"type": "weekly-calendar-row"})", { Kind::calendar }, 0 },
        { R"({"type": "Calendar"})", {}, 0 },
        { R"({"type": "calendar aroundTheWorld"})", { Kind::calendar }, 0 },
        { R"({"type": "the aroundTheWorld row"})", { Kind::aroundTheWorld }, 0 },
        { R"({"type": "calendar", "items": [{"title": "T"}]})", { Kind::calendar }, 0 },
        { R"({"type": "banner", "items": [{"title": "T"}]})", {}, 0 },
        { R"({"type": "list"})", {}, 0 },
        { R"({"type": "list", "list": ["a", 3]})", {}, 0 },
        { R"({"type": 4})", {}, 0 },
        { "12", {}, 0 },
        { "null", {}, 0 },
        { R"("calendar")", {}, 0 },
        { R"([{"type": "calendar"}])", {}, 0 },
    };
    for (const auto& c : cases) {
        // A good calendar follows every element, so an unreadable one such as 12 must give exactly
        // one row: it is skipped without ending the read.
        const auto info = quietly("[" + c.element + R"(, {"type": "calendar"}])");
        auto expected = c.kinds;
        expected.push_back(Kind::calendar);
        EXPECT_EQ(kindsOf(info), expected) << c.element << ": the rows after it are kept";
        EXPECT_EQ(info.carousel.items.size(), c.carouselItems) << c.element;
    }
}

TEST(TodayInfo, TheLastGoodCarouselWinsAndABadOneKeepsTheEarlier)
{
    // The third carousel fails on its numeric search, so the second one, with two items, stays.
    // None of the three leaves a row behind, not even the failed one.
    const auto info = quietly(std::string(R"([{"type": "first", "items": [)") + item + R"(]},
        {"type": "second", "items": [)"
        + item + "," + item + R"(]},
        {"type": "third", "items": [{"title": "T", "color": "1", "caption": "C", "cloudpath": "p", "search": 5}]}])");
    EXPECT_EQ(info.carousel.type, "second");
    EXPECT_EQ(info.carousel.items.size(), 2u);
    EXPECT_TRUE(info.components.empty());

    const auto empty = quietly("[]");
    EXPECT_EQ(empty.carousel, TodayInfo::Carousel {});
    EXPECT_TRUE(empty.components.empty());
}

TEST(TodayInfo, CarouselItemsTellAbsentNullAndWrongTypesApart)
{
    // The extra text goes straight in after the last required key, so each non-empty case starts
    // with its own comma.
    const auto read = [](const std::string& extra) {
        return json::parse(R"({"title": "T", "color": "112233", "caption": "C", "cloudpath": "Menu/a.png")" + extra + "}").get<TodayInfo::Carousel::CarouselItem>();
    };
    EXPECT_EQ(read("").search, std::nullopt);
    EXPECT_EQ(read(R"(, "search": null, "path": null, "list": null)").list, std::nullopt);
    EXPECT_EQ(read(R"(, "search": "sea")").search, "sea");
    // An empty array is a present value and stays distinct from an absent or null list.
    EXPECT_EQ(read(R"(, "list": [])").list, std::vector<std::string> {});
    for (const char* bad : { R"(, "search": 5)", R"(, "path": true)", R"(, "list": "a")", R"(, "list": [1])" })
        EXPECT_THROW(read(bad), std::exception) << bad;
    // Null is accepted for the optional keys only; a required one such as color throws.
    EXPECT_THROW(json::parse(R"({"title": "T", "color": null, "caption": "C", "cloudpath": "p"})").get<TodayInfo::Carousel::CarouselItem>(), std::exception);
}

TEST(TodayInfo, ListsReadTheirTextsLenientlyAndTheirIdsStrictly)
{
    // The type is compared without regard to case. A number, a null and a missing key all turn
    // into empty text here instead of failing the list.
    const auto list = json::parse(R"({"type": "LIST", "title": 7, "cta": null, "list": ["a--b", "c--d"]})").get<TodayInfo::List>();
    EXPECT_EQ(list.type, "LIST") << "kept as read";
    EXPECT_EQ(list.title, "");
    EXPECT_EQ(list.cta, "");
    EXPECT_EQ(list.size, "");
    EXPECT_EQ(list.list, (std::vector<std::string> { "a--b", "c--d" }));

    const auto bare = quietly(R"([{"type": "list", "list": []}])");
    ASSERT_EQ(bare.components.size(), 1u);
    EXPECT_EQ(bare.components[0].id(), "list");
    // Only the type is given, so this also checks that every other field keeps its default.
    EXPECT_EQ(std::get<TodayInfo::List>(bare.components[0].value), (TodayInfo::List { "list" }));

    // An empty message accepts any exception. The last element has a valid type in mixed case and
    // fails because its list is missing. A missing type is reported as an empty one.
    for (const auto& [element, message] : std::vector<std::pair<std::string, std::string>> {
             { R"({"type": "lists", "list": []})", "Expected type 'list' but found 'lists'" },
             { R"({"list": []})", "Expected type 'list' but found ''" },
             { R"({"type": "LiSt"})", "" } }) {
        try {
            json::parse(element).get<TodayInfo::List>();
            // ADD_FAILURE records the failure without throwing, so the handler below doesn't
            // swallow it.
            ADD_FAILURE() << element;
        } catch (const std::exception& error) {
            if (!message.empty()) {
                EXPECT_EQ(error.what(), message);
            }
        }
    }
}

TEST(TodayInfo, RecordsWriteEveryKeyAndReadBackTheSame)
{
    const TodayInfo::Carousel::CarouselItem bare { "T", "112233", "C", "Menu/a.png" };
    EXPECT_EQ(json(bare), json::parse(item)) << "absent optionals are left out";
    TodayInfo::Carousel::CarouselItem full = bare;
    full.search = "sea";
    full.path = "a--b";
    full.list = std::vector<std::string> { "c--d" };
    EXPECT_EQ(json(full).get<TodayInfo::Carousel::CarouselItem>(), full);

    // The fields are filled by position, and all but the list are strings, so swapping two of them
    // would still compile. The comparison with the named keys below catches that.
    const TodayInfo::List list { "List", "Most Loved", "See All", "allPatterns", "progressDecrease", "blue", { "a--b" }, "large" };
    EXPECT_EQ(json(list), json::parse(R"({"type": "List", "title": "Most Loved", "cta": "See All", "tab": "allPatterns",
        "sort": "progressDecrease", "search": "blue", "list": ["a--b"], "size": "large"})"));
    EXPECT_EQ(json(list).get<TodayInfo::List>(), list);
    const TodayInfo::Tags tags { "tags", { { "Flowers", "flowers", "flowers", "FF0000" } } };
    EXPECT_EQ(json(tags).get<TodayInfo::Tags>(), tags);
    const TodayInfo::Stats stats { "stats", { { "New", "12", "this week" } } };
    EXPECT_EQ(json(stats).get<TodayInfo::Stats>(), stats);
    // The id joins title and caption with nothing between them and leaves out the figure, so a
    // changed figure keeps the same id.
    EXPECT_EQ(stats.stats[0].id(), "Newthis week");
    EXPECT_EQ(json(EmptyCodable {}), json::object());
    EXPECT_EQ(json(TodayInfo::ComponentType { "calendar" }).get<TodayInfo::ComponentType>().type, "calendar");

    const TodayInfo::Tags::Tag tag = tags.buttons[0];
    TodayInfo::Tags::Tag other = tag;
    other.color = "00FF00";
    // Only equal tags must hash alike. Different tags may collide, so the other tag is compared by
    // value and not by hash.
    EXPECT_EQ(std::hash<TodayInfo::Tags::Tag>()(tag), std::hash<TodayInfo::Tags::Tag>()(TodayInfo::Tags::Tag(tag)));
    EXPECT_NE(tag, other);
}

TEST(TodayInfo, TheDocumentFailsOnlyForBadJSONOrATopLevelThatIsNoArray)
{
    // The first two texts are not JSON and the other three are valid JSON with no array on top;
    // both sorts must give the same error type. An unreadable element inside an array, by
    // contrast, is only skipped.
    for (const char* text : { "", "[", R"({"type": "calendar"})", "\"list\"", "3" })
        EXPECT_THROW(quietly(text), JSONDecodingError) << text;
    EXPECT_NO_THROW(printedLines([] { TodayInfo::readValue(json::array()); }));
}

TEST(TodayInfo, ReadingListsEveryComponentBetweenRules)
{
    // Two components give six lines: an opening rule, a line and a dashed rule for each component,
    // and a closing rule. An empty document prints just the two outer rules.
    const auto lines = printedLines([] { TodayInfo::read(R"([{"type": "calendar"}, {"type": "list", "title": "A", "list": []}])"); });
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "===================");
    EXPECT_EQ(lines[1], "calendar");
    EXPECT_EQ(lines[2], "-------------------");
    EXPECT_EQ(lines[3].rfind("listA {", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "-------------------");
    EXPECT_EQ(lines[5], "===================");
    EXPECT_EQ(printedLines([] { TodayInfo::read("[]"); }), (std::vector<std::string> { "===================", "===================" }));
}

TEST(TodayInfo, TheExampleHasItsCarouselAndSevenRows)
{
    TodayInfo example;
    printedLines([&] { example = TodayInfo::example(); });
    const auto& items = example.carousel.items;
    ASSERT_EQ(items.size(), 4u);
    // An absent list counts as empty here, so the check fails with a size of 0 instead of reading
    // an empty optional.
    EXPECT_EQ(items[0].list.value_or(std::vector<std::string> {}).size(), 11u);
    EXPECT_TRUE(items[1].search && items[2].search);
    EXPECT_TRUE(items[3].path);
    // The carousel is not among the rows. The checks below fetch rows by index and std::get throws
    // on another kind, so a change to the sample's order must be carried through to those indexes.
    EXPECT_EQ(kindsOf(example), (std::vector<Kind> { Kind::tags, Kind::stats, Kind::calendar, Kind::aroundTheWorld, Kind::list, Kind::list, Kind::list }));
    EXPECT_EQ(std::get<TodayInfo::Tags>(example.components[0].value).buttons.size(), 6u);
    EXPECT_EQ(std::get<TodayInfo::Stats>(example.components[1].value).stats.size(), 4u);
    const auto& first = std::get<TodayInfo::List>(example.components[4].value);
    EXPECT_EQ(first.tab, "allPatterns");
    EXPECT_EQ(first.sort, "progressDecrease");
    EXPECT_EQ(first.list.size(), 8u);
    EXPECT_EQ(std::get<TodayInfo::List>(example.components[5].value).list.size(), 32u);
    const auto& last = std::get<TodayInfo::List>(example.components[6].value);
    EXPECT_FALSE(last.search.empty());
    EXPECT_EQ(last.list.size(), 9u);
    for (const auto& component : example.components) {
        if (component.kind() == Kind::list) {
            for (const auto& id : std::get<TodayInfo::List>(component.value).list)
                EXPECT_NE(id.find("--"), std::string::npos) << id;
        }
    }
}

TEST(TodayInfo, SettingsKeepAnAroundTheWorldListOnlyWhenItReads)
{
    // The entry is pasted in as raw JSON, which lets the cases pass a bare null or array as well
    // as an object.
    const auto settingsOf = [](const std::string& entry) { return json::parse(R"({"language": "fr", "aroundTheWorld": )" + entry + "}").get<Settings>(); };
    const Settings good = settingsOf(R"({"type": "list", "title": "World", "list": ["a--b"]})");
    ASSERT_TRUE(good.aroundTheWorld);
    EXPECT_EQ(good.aroundTheWorld->title, "World");
    EXPECT_EQ(json(good).get<Settings>(), good);
    // A wrong type, a missing list, an array and a null: each drops just this entry and leaves the
    // language in place.
    for (const char* bad : { R"({"type": "grid", "list": []})", R"({"type": "list"})", "[]", "null" }) {
        const Settings read = settingsOf(bad);
        EXPECT_FALSE(read.aroundTheWorld) << bad;
        EXPECT_EQ(read.language, "fr") << "the settings still read";
        // The key is left out on writing, so an entry that didn't read is gone once the settings
        // are written again.
        EXPECT_FALSE(json(read).contains("aroundTheWorld"));
    }
}

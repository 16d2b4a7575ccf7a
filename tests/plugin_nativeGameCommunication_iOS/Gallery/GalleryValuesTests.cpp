// The gallery's value types: sort options with their texts and stored form, tags by name, and the
// item operations that put statuses into items and group them by region.
#include <gtest/gtest.h>

#include "GalleryItem.h"
#include "GallerySortOption.h"
#include "GalleryTag.h"
#include "Localizer.h"
#include "QDJSONCoding.h"

namespace {

using SortOption = GallerySortOption;
using Status = GameLevelAssetsStatus;

// Copies the text byte for byte into Data and hands it to the project's decoder, so the tests
// reach the same path as stored JSON. Whatever the decoder throws goes on to the caller.
SortOption decodeSortOption(const std::string& text)
{
    return QDJSON::decodeObject<SortOption>(Data(text.begin(), text.end()));
}

// Must match the decoder's what() text exactly. It is compared for equality in one loop and for
// inequality in another, so after a change of wording the second loop would go on passing while
// telling nothing.
const std::string keyCountError = "Invalid number of keys found, expected one.";

// Turns an outcome into text so that it can be compared in one line: the message of the exception,
// or "decoded" when nothing was thrown. An exception not derived from std::exception passes
// through and fails the test.
std::string decodingError(const std::string& text)
{
    try {
        decodeSortOption(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "decoded";
}

// Gives path and originalPath the same id, so a test that must tell them apart has to edit one
// afterwards. A group left out stays nullopt, which is not the same as a group of 0.
GameLevel levelOf(const std::string& folder, const std::string& id, std::optional<float> group = std::nullopt)
{
    GameLevel::Fields level;
    level.artistFolder = folder;
    level.originalPath = id;
    level.path = id;
    level.aowGroup = group;
    return GameLevel(std::move(level));
}

// The id also stands as the only entry in the list of paths. The item count of 1 and the 10 bytes
// are fillers; the tests here look at id, state and progress.
Status statusOf(const std::string& id, Status::State::Case state, double progress)
{
    return Status(id, 1, { id }, 10, Status::State::make(state), progress);
}

} // namespace

TEST(GallerySortOptionTest, EveryCaseRoundTripsThroughItsOwnKey)
{
    // Relies on the cases being numbered from 0 without gaps and on favorites being the last. A
    // case added after it would be left out without a failure.
    for (int index = 0; index <= SortOption::favorites; ++index) {
        const SortOption option(static_cast<SortOption::Case>(index));
        const nlohmann::json json = option;
        // The stored form is an object whose single key is the case's name and whose value is an
        // empty object, for example {"newest":{}}.
        ASSERT_EQ(json, nlohmann::json::parse("{\"" + option.name() + "\":{}}"));
        EXPECT_EQ(json.get<SortOption>(), option);
        // Compares with all the cases, not just the decoded one, so two cases that counted as
        // equal would show up here.
        for (int other = 0; other <= SortOption::favorites; ++other) {
            EXPECT_EQ(option == SortOption(static_cast<SortOption::Case>(other)), index == other);
        }
    }
}

TEST(GallerySortOptionTest, DecodingTakesExactlyOneKnownKey)
{
    EXPECT_EQ(decodeSortOption(R"({"favorites":{}})"), SortOption::favorites);
    // Unknown keys are left out of the count: "colour" is passed over and one known key remains.
    EXPECT_EQ(decodeSortOption(R"({"newest":{},"colour":1})"), SortOption::newest);
    EXPECT_EQ(decodeSortOption(R"({"newest":{"order":2}})"), SortOption::newest);

    // These hold no known key, two known keys, and again none, since "Newest" differs in case from
    // the real key. Too few and too many give the same message.
    for (const char* text : { "{}", R"({"newest":{},"oldest":{}})", R"({"Newest":{}})" }) {
        EXPECT_EQ(decodingError(text), keyCountError) << text;
    }
    // These fail for reasons other than the count. The first four are not objects; the last has
    // exactly one known key, but its value is true where an object is needed.
    for (const char* text : { R"("newest")", "null", "[]", "3", R"({"newest":true})" }) {
        const std::string error = decodingError(text);
        EXPECT_NE(error, "decoded") << text;
        EXPECT_NE(error, keyCountError) << text;
    }
}

TEST(GallerySortOptionTest, TextsAndIcons)
{
    EXPECT_EQ(SortOption(SortOption::completedDecrease).title(), "Completed (Z > A)");
    EXPECT_EQ(SortOption(SortOption::completedIncrease).title(), "Completed (A > Z)");
    EXPECT_EQ(SortOption(SortOption::progressDecrease).title(), "Progress (100% > 0%)");
    // The caption depends on the group the sort belongs to: random counts incomplete patterns, the
    // completed sorts count completed ones, and the downloaded and favorites sorts use the plain
    // word.
    EXPECT_EQ(SortOption(SortOption::random).countCaption(), "incomplete patterns");
    EXPECT_EQ(SortOption(SortOption::completedIncrease).countCaption(), "completed patterns");
    EXPECT_EQ(SortOption(SortOption::downloaded).countCaption(), "patterns");
    EXPECT_EQ(SortOption(SortOption::favorites).countCaption(), "patterns");
    EXPECT_EQ(SortOption(SortOption::downloaded).iconName(), "thumbnail-downloaded");
    EXPECT_EQ(SortOption(SortOption::titleDecrease).iconName(), "sort-alphabetically-down");

    // A set drops duplicates, so a size of 11 shows both that there are eleven cases and that no
    // two share a title.
    std::set<std::string> titles;
    for (int index = 0; index <= SortOption::favorites; ++index)
        titles.insert(SortOption(static_cast<SortOption::Case>(index)).title());
    EXPECT_EQ(titles.size(), 11u);

    // The localizer is shared by the whole process, so its dictionary is saved here and put back
    // at the end. The checks in between are EXPECTs, which don't leave the test early, so a failed
    // one still reaches the restoring line.
    const auto saved = Localizer::shared().dictionary();
    // The English text is the lookup key, and the title follows a dictionary set later. The icon
    // name stays as it was, because it is an identifier and not a text.
    Localizer::shared().setDictionary({ { "Randomly", "Au hasard" } });
    EXPECT_EQ(SortOption(SortOption::random).title(), "Au hasard");
    EXPECT_EQ(SortOption(SortOption::random).iconName(), "sort-random");
    Localizer::shared().setDictionary(saved);
}

TEST(GalleryTagTest, NamesParseBackIgnoringCase)
{
    for (int index = 0; index <= GalleryTag::winter; ++index) {
        const GalleryTag tag(static_cast<GalleryTag::Case>(index));
        // artistSelected is the one case that does not round trip: name() gives its name, but
        // named() answers none for it.
        EXPECT_EQ(GalleryTag::named(tag.name()), tag == GalleryTag::artistSelected ? GalleryTag(GalleryTag::none) : tag);
    }
    // Only case is ignored, not whitespace: "spring " with its trailing space gives none, as do
    // unknown and empty names.
    const std::vector<std::pair<std::string, GalleryTag::Case>> cases = {
        { "Spring", GalleryTag::spring },
        { "SPRING", GalleryTag::spring },
        { "Flowers", GalleryTag::flowers },
        { "spring ", GalleryTag::none },
        { "watercolour", GalleryTag::none },
        { "", GalleryTag::none },
        { "artistSelected", GalleryTag::none },
        { "artistselected", GalleryTag::none },
    };
    for (const auto& [text, tag] : cases)
        EXPECT_EQ(GalleryTag::named(text), tag) << text;
    EXPECT_EQ(GalleryTag(GalleryTag::artistSelected).name(), "artistSelected");
}

TEST(GalleryItemTest, NewItemIsNamedByItsOriginalPath)
{
    GameLevel level = levelOf("kai", "Kai--Fjord");
    // path is made to differ from originalPath, so the check on the id shows which of the two the
    // item takes.
    level.edit().path = "other";
    const GalleryItem item(level);
    EXPECT_EQ(item.id, "Kai--Fjord");
    EXPECT_FALSE(item.status);
    EXPECT_FALSE(item.isAvailable);
}

TEST(GalleryItemTest, StatusReachesItemsByFolderOrId)
{
    // The first and third items are the same level, to show that one status reaches all matching
    // items and not just the first.
    std::vector<GalleryItem> items = { GalleryItem(levelOf("kai", "Kai--Fjord")), GalleryItem(levelOf("ana", "Ana--Cafe")),
        GalleryItem(levelOf("kai", "Kai--Fjord")) };
    items[1].isAvailable = true;

    const auto byFolder = GalleryItem::applyingStatus(statusOf("Levels/kai/Kai--Fjord", Status::State::downloading, 0.5), items);
    ASSERT_EQ(byFolder.size(), 3u);
    EXPECT_EQ(byFolder[0].status->progress, 0.5);
    EXPECT_EQ(byFolder[2].status->progress, 0.5);
    EXPECT_FALSE(byFolder[1].status);

    // An id without a folder matches too. The call starts from byFolder, so the status given to
    // the first item earlier must still be there afterwards.
    const auto byId = GalleryItem::applyingStatus(statusOf("Ana--Cafe", Status::State::complete, 1), byFolder);
    EXPECT_EQ(byId[1].status->state, Status::State::complete);
    EXPECT_TRUE(byId[1].isAvailable);
    EXPECT_EQ(byId[0].status->progress, 0.5);

    // Every "Levels/" goes, also one in the middle.
    const auto twice = GalleryItem::applyingStatus(statusOf("Levels/kai/Levels/Kai--Fjord", Status::State::waiting, 0), items);
    // With both "Levels/" parts removed, "Levels/kai/Levels/Kai--Fjord" becomes "kai/Kai--Fjord",
    // which matches the first item.
    EXPECT_EQ(twice[0].status->state, Status::State::waiting);

    // The prefix is optional, and a later status replaces an earlier one. The stored id stays as
    // it was given, without a prefix being added.
    const auto replaced = GalleryItem::applyingStatus(statusOf("kai/Kai--Fjord", Status::State::available, 1), byFolder);
    EXPECT_EQ(replaced[0].status->state, Status::State::available);
    EXPECT_EQ(replaced[0].status->id, "kai/Kai--Fjord");

    // Starts from items again. That no item has a status also shows that the calls above returned
    // changed copies and left their input alone.
    const auto unmatched = GalleryItem::applyingStatus(statusOf("Levels/nobody/None--Here", Status::State::complete, 1), items);
    for (const auto& item : unmatched)
        EXPECT_FALSE(item.status);
}

TEST(GalleryItemTest, SectionsByRegionOrderByGroupWithinARegion)
{
    std::vector<GalleryItem> items = {
        GalleryItem(levelOf("a", "A--One", 3.5f)),
        GalleryItem(levelOf("a", "A--Two", 3.2f)),
        GalleryItem(levelOf("a", "A--Three", 3.2f)),
        GalleryItem(levelOf("a", "A--NoGroup")),
        GalleryItem(levelOf("a", "A--Zero", 0.5f)),
        GalleryItem(levelOf("a", "A--Beyond", 31)),
        GalleryItem(levelOf("a", "A--Iceland", 9)),
    };
    // The whole part of the group picks the region and the fraction orders items inside it: 3.5
    // and 3.2 both belong to region 3, and 9 is Iceland.
    const auto sections = GalleryItem::sectionsByRegion(items);
    ASSERT_EQ(sections.size(), 3u);
    std::vector<std::string> third;
    for (const auto& item : sections.at("USA Central States"))
        third.push_back(item.id);
    // 3.2 comes before 3.5, and the two items with 3.2 keep their input order, so the sort has to
    // be stable.
    EXPECT_EQ(third, (std::vector<std::string> { "A--Two", "A--Three", "A--One" }));
    // The sections hold 3, 2 and 1 items, six of the seven given, so one of the items without a
    // named region is left out altogether.
    EXPECT_EQ(sections.at("").size(), 2u);
    EXPECT_EQ(sections.at("Iceland").size(), 1u);

    // Names come out sorted, with the empty name for items outside the named regions first.
    EXPECT_EQ(GalleryItem::regionNames(items), (std::vector<std::string> { "", "Iceland", "USA Central States" }));
    EXPECT_TRUE(GalleryItem::sectionsByRegion({}).empty());
    EXPECT_TRUE(GalleryItem::regionNames({}).empty());
}

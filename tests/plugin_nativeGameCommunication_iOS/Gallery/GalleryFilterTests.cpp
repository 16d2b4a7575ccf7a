// The All Patterns gallery's tag, artist and sort choices over a small hand-made catalogue.
#include "GalleryFixture.h"

using GalleryTest::GalleryFixture;
using GalleryTest::idsOf;
using SortOption = GalleryViewModel::SortOption;
using Ids = std::vector<std::string>;

namespace {

// Uses the id as both paths, so results can be compared by id. The fixed artist folder is the one
// the tests name when they add assets under "Levels/folder/".
GalleryItem itemOf(const std::string& id, const std::string& title, std::int64_t milestone,
    std::vector<std::string> tags = {}, const std::string& artist = "Kai")
{
    GameLevel::Fields level;
    level.path = id;
    level.originalPath = id;
    level.title = title;
    level.milestone = milestone;
    level.tags = std::move(tags);
    level.artist = artist;
    level.artistFolder = "folder";
    return GalleryItem(GameLevel(std::move(level)));
}

class GalleryFilterTest : public ::testing::Test, protected GalleryFixture {
protected:
    GalleryFilterTest()
        : model(makeModel())
    {
        Settings settings;
        // Values on both sides of completion: 0.99 is not done, exactly 1.0 is, and 1.5 lies
        // beyond it. "fresh" has no entry at all and sorts as the least progress.
        settings.progress = { { "done", 1.0 }, { "nearly", 0.99 }, { "half", 0.5 }, { "over", 1.5 } };
        // "missing" is a favourite without an item and must not turn up in any result.
        settings.favorites = { "half", "missing" };
        settings.language = "fr";
        model->setSettings(settings);
    }

    // Sets the three choices and drains the queue, so that refreshes they set off are over. Then
    // it filters the test's own list, which makes the result independent of the catalogue.
    Ids shown(SortOption sort, GalleryTag tag = GalleryTag::none, const std::string& artist = "")
    {
        model->setArtistOption(artist);
        model->setTagOption(tag);
        model->setSortOption(sort);
        drainAll();
        return idsOf(model->filterAndSort(items));
    }

    std::shared_ptr<GalleryViewModel> model;
    // "nearly" and "fresh" share the milestone 3 and have titles that differ only in the capital,
    // which makes ties and letter case visible in the orders.
    std::vector<GalleryItem> items = {
        itemOf("done", "Beta", 5),
        itemOf("nearly", "alpha", 3),
        itemOf("half", "Zeta", 9),
        itemOf("fresh", "Alpha", 3),
        itemOf("over", "Gamma", 1),
    };
};

} // namespace

TEST_F(GalleryFilterTest, EachSortOptionKeepsAndOrders)
{
    // "done" is missing from the title, progress and date orders because its progress is exactly
    // 1.0. The favourites show it as well as "half", although it is not among the chosen
    // favourites.
    const std::vector<std::pair<SortOption, Ids>> cases = {
        // Capitals come before small letters; "alpha" and "Alpha" differ.
        { SortOption::titleIncrease, { "fresh", "over", "half", "nearly" } },
        { SortOption::titleDecrease, { "nearly", "half", "over", "fresh" } },
        // Progress above 1.0 is not completion.
        { SortOption::progressIncrease, { "fresh", "half", "nearly", "over" } },
        { SortOption::progressDecrease, { "over", "nearly", "half", "fresh" } },
        // Equal milestones keep their input order in both directions.
        { SortOption::oldest, { "over", "nearly", "fresh", "half" } },
        { SortOption::newest, { "half", "nearly", "fresh", "over" } },
        { SortOption::completedIncrease, { "done" } },
        { SortOption::completedDecrease, { "done" } },
        { SortOption::favorites, { "done", "half" } },
    };
    for (const auto& [sort, ids] : cases)
        EXPECT_EQ(shown(sort), ids) << sort.name();
}

TEST_F(GalleryFilterTest, TitlesAreLocalized)
{
    // Item 3 is "fresh". Under the French language its title becomes "Omega", which moves it from
    // the front to between "Gamma" and "Zeta".
    items[3].gameLevel.edit().loc_fr = "Omega";
    EXPECT_EQ(shown(SortOption::titleIncrease), (Ids { "over", "fresh", "half", "nearly" }));
}

TEST_F(GalleryFilterTest, DownloadedPutsUnfinishedFirstThenTitles)
{
    const Data bytes = { 1 };
    for (const char* id : { "x--a", "x--b", "x--c" })
        cloud->addAsset(bytes, std::string("Levels/folder/") + id + "/tile-assets/pattern.png");
    // The model has to be told to look again, or the assets just added would not count as
    // downloaded.
    model->updateAvailable();
    Settings settings = model->settings();
    settings.progress["x--b"] = 1.0;
    model->setSettings(settings);
    // "PainterJo--Harbour" is already on the device through the shared fixture. "elsewhere" has no
    // assets and is dropped, though its title would sort first. "x--b" is completed, so it comes
    // after "Z".
    items = { itemOf("x--b", "B", 0), itemOf("x--a", "A", 0), itemOf("x--c", "C", 0), itemOf("PainterJo--Harbour", "Z", 0),
        itemOf("elsewhere", "0", 0) };
    EXPECT_EQ(shown(SortOption::downloaded), (Ids { "x--a", "x--c", "PainterJo--Harbour", "x--b" }));
}

TEST_F(GalleryFilterTest, RandomKeepsTheUnfinishedItemsInSomeOrder)
{
    std::vector<GalleryItem> many;
    // With 40 items there are 40! orders, so two shuffles that agree by chance can be ruled out in
    // practice.
    for (int index = 0; index < 40; ++index)
        many.push_back(itemOf("id" + std::to_string(index), "T", index));
    items = many;
    const Ids first = shown(SortOption::random);
    // A second call with the same choices must shuffle anew.
    EXPECT_NE(first, idsOf(model->filterAndSort(items)));
    // Sorting both lists takes the order away and leaves the check that no item was lost or
    // doubled.
    Ids sorted = first;
    std::sort(sorted.begin(), sorted.end());
    Ids expected = idsOf(many);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST_F(GalleryFilterTest, TagMatchesWholeTagsInAnyCase)
{
    // "beaches" merely contains the tag and " beach" has a leading blank, so neither matches. In
    // "second" the tag is not the first of the list and still counts.
    items = { itemOf("upper", "A", 0, { "BeAcH" }), itemOf("plural", "B", 0, { "beaches" }), itemOf("blank", "C", 0, { " beach" }),
        itemOf("second", "D", 0, { "sun", "beach" }), itemOf("none", "E", 0, {}) };
    EXPECT_EQ(shown(SortOption::titleIncrease, GalleryTag::beach), (Ids { "upper", "second" }));
    // These orders ignore the tag.
    for (const auto sort : { SortOption::favorites, SortOption::completedIncrease, SortOption::completedDecrease, SortOption::downloaded }) {
        EXPECT_EQ(shown(sort, GalleryTag::beach), shown(sort)) << SortOption(sort).name();
    }
}

TEST_F(GalleryFilterTest, ArtistFilterIsExactUpToCanonicalEquivalence)
{
    // The literals are split before "ez" because a hexadecimal escape takes every hex digit that
    // follows, and 'e' is one. The first two names differ in bytes but are the same text, once
    // with composed letters and once with combining marks. The third differs in case and must not
    // match.
    items = { itemOf("composed", "A", 0, {}, "Ana N\xC3\xBA\xC3\xB1"
                                             "ez"),
        itemOf("decomposed", "B", 0, {}, "Ana Nu\xCC\x81n\xCC\x83"
                                         "ez"),
        itemOf("lower", "C", 0, {}, "ana n\xC3\xBA\xC3\xB1"
                                    "ez"),
        itemOf("other", "D", 0, { "artistselected" }, "Kai") };
    EXPECT_EQ(shown(SortOption::titleIncrease, GalleryTag::artistSelected, "Ana N\xC3\xBA\xC3\xB1"
                                                                           "ez"),
        (Ids { "composed", "decomposed" }));
    // No artist chosen yet: only a level tagged with the tag's own name passes.
    EXPECT_EQ(shown(SortOption::titleIncrease, GalleryTag::artistSelected), Ids { "other" });
}

TEST_F(GalleryFilterTest, EmptyListStaysEmpty)
{
    items.clear();
    // Goes through the sort options by number, so each comparison and filter up to favorites meets
    // an empty list.
    for (int index = 0; index <= SortOption::favorites; ++index) {
        EXPECT_TRUE(shown(static_cast<SortOption::Case>(index), GalleryTag::night).empty());
    }
}

TEST_F(GalleryFilterTest, AListGivenAwayGivesTheSameItemsAsACopiedOne)
{
    const Data bytes = { 1 };
    // Gives the downloaded order an item to show, so that this option compares more than two empty
    // lists.
    cloud->addAsset(bytes, "Levels/folder/half/tile-assets/pattern.png");
    model->updateAvailable();
    for (std::size_t index = 0; index < items.size(); ++index) {
        items[index].isAvailable = index % 2 == 0;
        // The status id contains the item's own id, so a status that ends up with another item is
        // noticed.
        items[index].status = GalleryItem::Status("folder/" + items[index].id + "/with a long status id", 0, {}, 0,
            GalleryItem::Status::State::make(GalleryItem::Status::State::waiting), 0.25);
    }
    // Ids alone would not show a field lost in a move, so the title, status and availability are
    // compared too.
    const auto fields = [](const std::vector<GalleryItem>& list) {
        std::vector<std::tuple<std::string, std::string, std::string, bool>> result;
        for (const auto& item : list)
            result.emplace_back(item.id, item.gameLevel->title, item.status->id, item.isAvailable);
        return result;
    };
    for (int index = 0; index <= SortOption::favorites; ++index) {
        const SortOption sort = static_cast<SortOption::Case>(index);
        // Each call shuffles anew, so two calls have no common order to compare.
        if (sort == SortOption::random)
            continue;
        // Called for the choices it sets; its result is not needed.
        shown(sort);
        // A separate copy is given away, which leaves the items whole for the second call and for
        // the next option.
        std::vector<GalleryItem> given = items;
        EXPECT_EQ(fields(model->filterAndSort(std::move(given))), fields(model->filterAndSort(items))) << sort.name();
    }
}

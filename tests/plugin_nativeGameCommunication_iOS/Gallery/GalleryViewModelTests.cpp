// The view model's state: the stored sort and tag choices across a restart, the activation timer
// driven by the test's clock, the network flag, and the derived counts and section titles.
#include "GalleryFixture.h"

#include <fstream>

using GalleryTest::GalleryFixture;
using SortOption = GalleryViewModel::SortOption;

namespace {

// The helpers read and write the files under Documents directly, so a test can plant a stored
// choice before a model exists and look at the exact bytes afterwards.
class GalleryViewModelTest : public ::testing::Test, protected GalleryFixture {
protected:
    void writeDocument(const std::string& name, const std::string& content)
    {
        // An output stream does not create directories, so without this a write made before the
        // folder exists would be lost silently. The stream is a temporary and closes at the end of
        // its statement, so the content is in the file before a model reads it.
        std::filesystem::create_directories(root / "Documents");
        std::ofstream(root / "Documents" / name, std::ios::binary) << content;
    }
    std::string readDocument(const std::string& name)
    {
        // A file that does not exist gives an empty string, the same as an empty file. Tests that
        // care about the difference ask the file system instead.
        std::ifstream file(root / "Documents" / name, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), {} };
    }
};

// Sets only the id and the group, which is enough for counting and for sections; the remaining
// fields keep their defaults.
GalleryItem itemOf(const std::string& id, std::optional<float> group = std::nullopt)
{
    GameLevel::Fields level;
    level.originalPath = id;
    level.aowGroup = group;
    return GalleryItem(GameLevel(std::move(level)));
}

} // namespace

TEST_F(GalleryViewModelTest, StartsWithDefaultsAndNoStoredChoices)
{
    const auto model = makeModel();
    EXPECT_EQ(model->galleryOption(), GalleryOption::allPatterns);
    EXPECT_EQ(model->sortOption(), SortOption::newest);
    EXPECT_EQ(model->tagOption(), GalleryTag::none);
    EXPECT_EQ(model->artistOption(), "");
    EXPECT_EQ(model->searchText(), "");
    EXPECT_TRUE(model->online.get());
    // The gallery starts inactive and stays so until the test moves the clock, since no real time
    // counts here.
    EXPECT_FALSE(model->galleryActive.get());
    EXPECT_FALSE(model->showProgress.get());
    EXPECT_EQ(model->itemCount(), 0u);
    EXPECT_EQ(model->totalItemCount(), 0u);
    // The built-in pattern was copied into the cache when the assets provider started.
    EXPECT_EQ(model->available(), (std::set<std::string> { "PainterJo--Harbour" }));
}

TEST_F(GalleryViewModelTest, ChoicesSurviveARestart)
{
    {
        const auto model = makeModel();
        model->setSortOption(SortOption::titleIncrease);
        model->setArtistOption("Kai");
        model->setTagOption(GalleryTag::flowers);
        // Runs the work queued by the setters while the model still exists, so the files are
        // complete before they are read and before a second model starts.
        drainAll();
    }
    // Compared as parsed JSON, so spacing does not matter. The tag is compared byte for byte and
    // is a JSON string, hence the quotes.
    EXPECT_EQ(nlohmann::json::parse(readDocument("SortOption")), nlohmann::json::parse(R"({"titleIncrease":{}})"));
    EXPECT_EQ(readDocument("TagOption"), "\"flowers\"");

    const auto restarted = makeModel();
    EXPECT_EQ(restarted->sortOption(), SortOption::titleIncrease);
    EXPECT_EQ(restarted->tagOption(), GalleryTag::flowers);
    // The artist choice lasts only as long as the model; sort and tag are the ones restored.
    EXPECT_EQ(restarted->artistOption(), "");
}

TEST_F(GalleryViewModelTest, StoredSortOptionFallsBackToNewest)
{
    // An empty file, null, a plain string, a key in the wrong case, two keys and broken JSON all
    // lead to the default instead of an exception. Each content gets a new model, because the
    // stored choice is read when one is made.
    for (const char* content : { "", "null", "\"oldest\"", R"({"Oldest":{}})", R"({"oldest":{},"newest":{}})", "{not json" }) {
        writeDocument("SortOption", content);
        EXPECT_EQ(makeModel()->sortOption(), SortOption::newest) << content;
    }
    // Shows that the file really is read. Without this, the loop above would also pass for a model
    // that ignored it.
    writeDocument("SortOption", R"({"oldest":{}})");
    EXPECT_EQ(makeModel()->sortOption(), SortOption::oldest);
}

TEST_F(GalleryViewModelTest, OfflineStartSortsByDownloadedWithoutTouchingTheFile)
{
    writeDocument("SortOption", R"({"oldest":{}})");
    // Reported before the model is made, so that the model starts offline rather than changing to
    // it later.
    network->reportPath(false);
    const auto model = makeModel();
    EXPECT_EQ(model->sortOption(), SortOption::downloaded);
    EXPECT_FALSE(model->online.get());
    // The switch to downloaded is for this run only. The stored choice stays byte for byte, ready
    // for a later start with a connection.
    EXPECT_EQ(readDocument("SortOption"), R"({"oldest":{}})");
}

TEST_F(GalleryViewModelTest, StoredTagIsReadByName)
{
    // The stored text goes by the same rules as a parsed tag name: case is ignored, and
    // artistSelected gives none. JSON that is not a string also gives none and does not throw.
    const std::vector<std::pair<std::string, GalleryTag::Case>> cases = {
        { "\"Flowers\"", GalleryTag::flowers },
        { "\"artistSelected\"", GalleryTag::none },
        { "\"seaside\"", GalleryTag::none },
        { "3", GalleryTag::none },
        { "null", GalleryTag::none },
    };
    for (const auto& [content, tag] : cases) {
        writeDocument("TagOption", content);
        EXPECT_EQ(makeModel()->tagOption(), tag) << content;
    }
}

TEST_F(GalleryViewModelTest, ChoosingTheSameSortAgainRewritesAndRefreshes)
{
    const auto model = makeModel();
    // newest is already the current value, so this shows that setting an equal value is not
    // skipped.
    model->setSortOption(SortOption::newest);
    drainAll();
    EXPECT_TRUE(model->showProgress.get());
    // Both traces of the first choice are removed, the file and the progress flag, so finding them
    // again can only be the work of the second call.
    std::filesystem::remove(root / "Documents" / "SortOption");
    model->setShowProgress(false);
    drainAll();
    model->setSortOption(SortOption::newest);
    drainAll();
    EXPECT_TRUE(model->showProgress.get());
    EXPECT_TRUE(std::filesystem::exists(root / "Documents" / "SortOption"));
}

TEST_F(GalleryViewModelTest, FailedWriteKeepsTheChoiceAndStillRefreshes)
{
    // The choice lives in memory and the refresh follows it; neither waits for the write to
    // succeed. The missing file confirms that the write did fail.
    documents->setWriteEnabled(false);
    const auto model = makeModel();
    model->setTagOption(GalleryTag::night);
    drainAll();
    EXPECT_EQ(model->tagOption(), GalleryTag::night);
    EXPECT_TRUE(model->showProgress.get());
    EXPECT_FALSE(std::filesystem::exists(root / "Documents" / "TagOption"));
}

TEST_F(GalleryViewModelTest, GalleryTurnsActiveOnceAfterOneSecondOfTheClock)
{
    const auto model = makeModel();
    int changes = 0;
    const auto observation = model->galleryActive.observe([&](bool) { ++changes; });
    // Tests the exact limit: 999 ms are not enough and one more makes the full second. The queues
    // are drained before each check so that a pending change has had its chance to arrive.
    clock->advance(std::chrono::milliseconds(999));
    drainAll();
    EXPECT_FALSE(model->galleryActive.get());
    clock->advance(std::chrono::milliseconds(1));
    drainAll();
    EXPECT_TRUE(model->galleryActive.get());
    clock->advance(std::chrono::seconds(5));
    drainAll();
    EXPECT_TRUE(model->galleryActive.get());
    // One change in all: observing does not report the current value at once, and the five further
    // seconds do not fire the timer again.
    EXPECT_EQ(changes, 1);
}

TEST_F(GalleryViewModelTest, NetworkChangesUpdateOnlineOnTheMainQueue)
{
    const auto model = makeModel();
    network->reportPath(false);
    // Still true, because the report only queues the change; the flag follows once the queue is
    // drained.
    EXPECT_TRUE(model->online.get());
    drainAll();
    EXPECT_FALSE(model->online.get());
    // Losing the connection does not start a refresh by itself.
    EXPECT_FALSE(model->showProgress.get());
    network->reportPath(true);
    drainAll();
    EXPECT_TRUE(model->online.get());
}

TEST_F(GalleryViewModelTest, ProgressAndCompletedCount)
{
    const auto model = makeModel();
    Settings settings;
    // Only a progress of exactly 1.0 counts as completed, so "a" and "c" make 2 while 0.9999 is
    // left out.
    settings.progress = { { "a", 1.0 }, { "b", 0.9999 }, { "c", 1.0 }, { "d", 0 } };
    model->setSettings(settings);
    EXPECT_EQ(model->progress("missing", false), 0);
    EXPECT_EQ(model->progress("missing", true), 0);
    EXPECT_EQ(model->progress("a", false), 1.0);
    // With the second argument true, a completed pattern gives -1.0 in place of 1.0. Unfinished
    // and missing ones give the same value either way.
    EXPECT_EQ(model->progress("a", true), -1.0);
    EXPECT_EQ(model->progress("b", true), 0.9999);
    EXPECT_EQ(model->completedCount(), 2u);
}

TEST_F(GalleryViewModelTest, SectionTitlesFollowTheOption)
{
    const auto model = makeModel();
    model->setSectionedGalleryItems({ { "Canada", { itemOf("x", 5) } }, { "", { itemOf("y", 0) } }, { "Iceland", { itemOf("z", 9), itemOf("w", 9) } } });
    model->setGalleryItems({ itemOf("v") });
    // Four items in sections and one in the plain list make 5; sectionedItemCount() leaves the
    // plain one out.
    EXPECT_EQ(model->itemCount(), 5u);
    EXPECT_EQ(model->totalItemCount(), 5u);
    EXPECT_EQ(model->sectionedItemCount(), 4u);

    model->setGalleryOption(GalleryOption::aroundTheWorld);
    // Titles come out in sorted order, not in the order given: "" moves ahead of "Canada". For an
    // artist the only title is the name, and a list has none.
    EXPECT_EQ(model->sectionTitles(), (std::vector<std::string> { "", "Canada", "Iceland" }));
    model->setGalleryOption(GalleryOption::artistNamed("Kai"));
    EXPECT_EQ(model->sectionTitles(), (std::vector<std::string> { "Kai" }));
    model->setGalleryOption(GalleryOption::listOf({ "x" }));
    EXPECT_TRUE(model->sectionTitles().empty());
}

TEST_F(GalleryViewModelTest, AvailableTakesCachedPatternsAndOnlyGrows)
{
    const auto model = makeModel();
    const Data bytes = { 1, 2, 3 };
    // The bytes are no image, which does not matter because only the presence of a pattern file is
    // looked at. A thumbnail alone is not enough, and NoId is passed over although it has a
    // pattern.
    cloud->addAsset(bytes, "Levels/kai/Kai--Fjord/thumbnail-assets/thumbnail.png");
    cloud->addAsset(bytes, "Levels/kai/NoId/tile-assets/pattern.png");
    cloud->addAsset(bytes, "Levels/kai/Kai--Reef/tile-assets/pattern.png");
    // Takes the built-in pattern out of the cache after the model has counted it. It is still
    // expected below, since an update adds ids and removes none.
    cloud->deletePaths({ "Levels/painter-jo/PainterJo--Harbour/tile-assets/pattern.png" });
    model->updateAvailable();
    EXPECT_EQ(model->available(), (std::set<std::string> { "Kai--Reef", "PainterJo--Harbour" }));
}

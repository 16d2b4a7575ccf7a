// Level assets over the shared levels container: paths, built-in patterns, the cache, downloads
// with their statuses, failures and cancellation, and images.
#include <gtest/gtest.h>

#include <set>

#include "GameLevelAssetsProvider.h"
#include "KXImageError.h"
#include "LevelsFixture.h"

using MenuTest::printedLines;
using State = GameLevelAssetsStatus::State;

namespace {

// Statuses as one callback heard them, safe to read while downloads run.
class Heard {
public:
    // The closure keeps a pointer to this object, so a Heard must outlive the requests it was
    // given to. It takes the lock because reports can come from another thread than the one
    // reading.
    GameLevelAssetsProvider::UpdateClosure closure()
    {
        return [this](const GameLevelAssetsStatus& status) {
            std::lock_guard lock(mutex_);
            statuses_.push_back(status);
        };
    }
    // Returns a copy made under the lock, so the caller can walk through it while more reports
    // arrive. Two calls in a row may therefore differ.
    std::vector<GameLevelAssetsStatus> statuses() const
    {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    // True if the state was reported at some point, not only as the latest. This suits states that
    // a following report may replace.
    bool heard(State::Case state) const
    {
        std::lock_guard lock(mutex_);
        return std::any_of(statuses_.begin(), statuses_.end(), [&](const auto& status) { return status.state == state; });
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<GameLevelAssetsStatus> statuses_;
};

class GameLevelAssetsProviderTest : public ::testing::Test, protected MenuTest::LevelsFixture {
protected:
    // Making the provider already copies the built-in pattern into the cache, so tests start with
    // PainterJo--Harbour cached and not with an empty cache.
    void SetUp() override { assets = makeAssets(bundle()); }

    // Providers made here share one cloud and one level source, and so one cache. Tests use this
    // to start a second provider over a prepared cache, or to check through one what another has
    // downloaded.
    std::shared_ptr<GameLevelAssetsProvider> makeAssets(const Bundle& appBundle)
    {
        return GameLevelAssetsProvider::make({ cloud, provider, appBundle, Kit::TaskPool::makeInline() });
    }

    // Runs the body on the pool while the test thread pumps until it is done, since a body
    // blocking the test thread itself would stop the pumping. The task comes back finished, so
    // get() gives the result or rethrows what the body threw. Bodies may capture locals by
    // reference because they end before this returns.
    template <class Body>
    auto inTask(Body body)
    {
        auto task = pool->spawn(std::move(body));
        EXPECT_TRUE(pumpUntil([&] { return task.isReady(); }));
        return task;
    }

    std::shared_ptr<GameLevelAssetsProvider> assets;
};

// The same level in its two accepted forms, with and without "Levels/". Statuses are kept under
// the full form, so tests request with the short one and look up with the long one.
const std::string cafe = "ana-nunez/AnaNunez--Cafe";
const std::string cafeFolder = "Levels/ana-nunez/AnaNunez--Cafe";

} // namespace

TEST(GameLevelAssetsPaths, PrefixAndSuffixAreNeverDoubled)
{
    GameLevel level;
    level.edit().artistFolder = "Artist";
    level.edit().originalPath = "Artist--Title";
    EXPECT_EQ(GameLevelAssetsProvider::patternPath(level), "Levels/Artist/Artist--Title/tile-assets/pattern.png");
    EXPECT_EQ(GameLevelAssetsProvider::thumbnailPath(level), "Levels/Artist/Artist--Title/thumbnail-assets/thumbnail.png");
    // The folder already starts with "Levels/", so the prefix is not put on again and the path
    // equals the one above.
    level.edit().artistFolder = "Levels/Artist";
    EXPECT_EQ(GameLevelAssetsProvider::patternPath(level), "Levels/Artist/Artist--Title/tile-assets/pattern.png");
}

TEST(GameLevelAssetsStatusValues, NoneConversionAndTable)
{
    const auto& none = GameLevelAssetsStatus::none();
    EXPECT_EQ(none.id, "");
    EXPECT_EQ(none.items, 0);
    EXPECT_TRUE(none.paths.empty());
    EXPECT_EQ(none.totalBytes, 0u);
    EXPECT_TRUE(none.state.isNone());
    EXPECT_EQ(none.progress, 0.0);

    const auto failure = std::make_exception_ptr(std::runtime_error("lost"));
    const State errored = State::from(QDCloudRequest::State::failed(failure));
    EXPECT_EQ(errored.value, State::error);
    // Exception pointers compare equal only when they refer to the same exception object, so this
    // shows that the failure is passed on and not wrapped in a new one.
    EXPECT_EQ(errored.failure, failure);
    EXPECT_FALSE(errored.isCanceled());
    EXPECT_FALSE(errored.isNone());
    EXPECT_TRUE(State::from(QDCloudRequest::State::make(QDCloudRequest::State::canceled)).isCanceled());
    EXPECT_EQ(State::from(QDCloudRequest::State::make(QDCloudRequest::State::available)).value, State::available);

    GameLevelAssetsStatuses table;
    // Setting a status under an id that is already there replaces the old one: "a" goes from
    // waiting to complete. An id that was not set gives an empty optional.
    table.set(GameLevelAssetsStatus("a", 1, { "x" }, 5, State::make(State::waiting), 0), "a");
    table.set(GameLevelAssetsStatus("a", 1, { "x" }, 5, State::make(State::complete), 1), "a");
    table.set(GameLevelAssetsStatus("b", 2, {}, 0, State::make(State::none), 0), "b");
    EXPECT_EQ(table.status("a")->state.value, State::complete);
    EXPECT_EQ(table.status("b")->items, 2);
    EXPECT_FALSE(table.status("c"));
}

TEST_F(GameLevelAssetsProviderTest, BuiltInPatternsAreCopiedIntoTheCacheForKnownLevels)
{
    EXPECT_EQ(assets->builtInLevelIds(), std::vector<std::string> { "PainterJo--Harbour" });
    EXPECT_TRUE(assets->isPatternAvailable("painter-jo/PainterJo--Harbour"));
    // Only the pattern is built in. The thumbnail is not copied along and still has to be
    // downloaded.
    EXPECT_FALSE(assets->isThumbnailAvailable("painter-jo/PainterJo--Harbour"));
    const auto url = assets->patternURL("PainterJo--Harbour");
    ASSERT_TRUE(url);
    // The cache lies under a folder named by the container's hash, and below it keeps the full
    // cloud path. The lookup used the bare id, so the artist folder was found from the level.
    EXPECT_EQ(*url, root / "Documents" / cloud->containerTypeHash() / "Levels/painter-jo/PainterJo--Harbour/tile-assets/pattern.png");
    const auto cachedIds = assets->cachedLevelIds();
    EXPECT_EQ(std::set<std::string>(cachedIds.begin(), cachedIds.end()), std::set<std::string> { "PainterJo--Harbour" });
    const auto image = assets->builtInPatternImage("PainterJo--Harbour");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_FALSE(assets->builtInPatternData("Nobody--Here"));
    EXPECT_FALSE(assets->builtInPatternData("../levels"));
}

TEST_F(GameLevelAssetsProviderTest, BuiltInCopySkipsCachedLevelsAndUnknownIds)
{
    // Works on a copy of the bundle, because the test adds a level to it and the original serves
    // the other tests.
    const auto appBundle = root / "app";
    std::filesystem::copy(bundle().resourceURL(), appBundle, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(appBundle / "LevelAssets/Unknown--Level/tile-assets");
    std::filesystem::copy_file(appBundle / "LevelAssets/PainterJo--Harbour/tile-assets/pattern.png",
        appBundle / "LevelAssets/Unknown--Level/tile-assets/pattern.png");
    // The provider made in SetUp has already copied this pattern, so it is removed first.
    // Otherwise its presence below would say nothing about the second provider.
    cloud->clearCacheAsset("Levels/painter-jo/PainterJo--Harbour/tile-assets/pattern.png");
    // Leaves the level with just a thumbnail before the second provider starts. One cached file of
    // either kind is enough for the copy to be skipped.
    cloud->addAsset(Data(4, 1), "Levels/painter-jo/PainterJo--Harbour/thumbnail-assets/thumbnail.png");

    const auto other = makeAssets(Bundle(appBundle));
    EXPECT_FALSE(other->isPatternAvailable("PainterJo--Harbour")) << "a cached thumbnail counts as cached";
    const auto cachedIds = other->cachedLevelIds();
    EXPECT_EQ(std::set<std::string>(cachedIds.begin(), cachedIds.end()), std::set<std::string> { "PainterJo--Harbour" })
        << "the unknown level was not copied";
    // This list comes from the bundle's folders alone, so it includes the level that is unknown
    // and was not copied.
    const auto built = other->builtInLevelIds();
    EXPECT_EQ(std::set<std::string>(built.begin(), built.end()),
        (std::set<std::string> { "PainterJo--Harbour", "Unknown--Level" }));
}

TEST_F(GameLevelAssetsProviderTest, StatusesAreMadeUpFromTheCacheWithoutBeingStored)
{
    const std::string cached = "Levels/painter-jo/PainterJo--Harbour/tile-assets/pattern.png";
    const auto available = assets->status(cached);
    EXPECT_EQ(available.id, cached);
    EXPECT_EQ(available.state.value, State::available);
    EXPECT_EQ(available.progress, 1.0);
    // Backslashes are accepted as separators and name the same file.
    EXPECT_EQ(assets->status("Levels\\painter-jo\\PainterJo--Harbour\\tile-assets\\pattern.png").state.value, State::available);
    const auto missing = assets->status(cafeFolder);
    EXPECT_EQ(missing.state.value, State::none);
    EXPECT_EQ(missing.progress, 0.0);
    // The table holds only what requests reported. The answers above were worked out from the
    // cache on the spot, so asking for a status leaves no entry behind.
    EXPECT_FALSE(assets->statuses().status(cached));
    EXPECT_FALSE(assets->statuses().status(cafeFolder));
}

TEST_F(GameLevelAssetsProviderTest, RequestingALevelDownloadsItsFilesWithStatuses)
{
    Heard heard;
    std::vector<std::string> lines;
    auto task = inTask([&] { lines = printedLines([&] { assets->requestLevelAssets(cafe, heard.closure()); }); });
    // Called before the lines are looked at: had the request thrown, lines would be empty and
    // front() undefined, whereas get() reports the real error.
    task.get();
    EXPECT_EQ(lines.front(), "requestLevelAssets: " + cafeFolder);
    const auto statuses = heard.statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_TRUE(statuses.front().state == State::waiting || statuses.front().state == State::downloading)
        << "the queue's timer may take the request before its first report";
    EXPECT_EQ(statuses.back().state.value, State::complete);
    EXPECT_EQ(statuses.back().id, cafeFolder);
    // The status covers the folder as a whole, so its id is the folder and its two items are the
    // pattern and the thumbnail.
    EXPECT_EQ(statuses.back().items, 2);
    EXPECT_EQ(statuses.back().progress, 1.0);
    EXPECT_EQ(assets->status(cafeFolder).state.value, State::complete);
    EXPECT_TRUE(assets->isPatternAvailable(cafe));
    EXPECT_TRUE(assets->isThumbnailAvailable("AnaNunez--Cafe"));
    EXPECT_TRUE(assets->patternURL(cafe));

    Heard again;
    // Called directly on the test thread without pumping, which works because both files are
    // cached and nothing has to be waited for.
    lines = printedLines([&] { assets->requestLevelAssets(cafeFolder, again.closure()); });
    EXPECT_EQ(lines, std::vector<std::string> { "requestLevelAssets: " + cafeFolder }) << "both forms name one folder";
    EXPECT_TRUE(again.statuses().empty()) << "nothing left to download";
}

TEST_F(GameLevelAssetsProviderTest, AFailedDownloadCarriesItsErrorIntoTheStatus)
{
    // Fetches the listing beforehand so that the planned failure hits the download. A failure in
    // the listing itself ends differently, as the next test shows.
    ASSERT_EQ(cloud->assetInfoProvider().infos(cafeFolder, "Assets").size(), 2u);
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "the network went away"));
    Heard heard;
    auto task = inTask([&] { assets->requestLevelAssets(cafe, heard.closure()); });
    // The error goes two ways: it is thrown to the caller and also kept in the stored status,
    // where code that did not make the request can find it.
    EXPECT_THROW(task.get(), Cloud::CloudError);
    ASSERT_TRUE(heard.heard(State::error));
    const auto stored = assets->status(cafeFolder);
    EXPECT_EQ(stored.state.value, State::error);
    ASSERT_TRUE(stored.state.failure);
    // An exception pointer can only be looked into by rethrowing it. An error of another type is
    // not caught here and fails the test.
    try {
        std::rethrow_exception(stored.state.failure);
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(error.code(), Cloud::ErrorCode::networkFailure);
    }
    EXPECT_FALSE(stored.state.isCanceled());
    EXPECT_FALSE(stored.state.isNone());
    EXPECT_FALSE(assets->isPatternAvailable(cafe));
}

TEST_F(GameLevelAssetsProviderTest, ARequestThatCannotReachTheServerEndsInTheErrorState)
{
    // No listing was fetched beforehand, so the failure strikes there first. Ten failing calls
    // leave room for more than one attempt.
    database->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "Couldn't connect to server"), 10);
    Heard heard;
    auto task = inTask([&] { assets->requestLevelAssets(cafe, heard.closure()); });
    // The caller gets no exception in this case, so the status is the only sign that the request
    // failed.
    EXPECT_NO_THROW(task.get()) << "the listing gives up quietly";
    ASSERT_TRUE(heard.heard(State::error)) << "yet the level is not left looking untouched";
    const auto stored = assets->status(cafeFolder);
    EXPECT_EQ(stored.state.value, State::error);
    EXPECT_TRUE(stored.state.failure);
}

TEST_F(GameLevelAssetsProviderTest, CancellingEitherFolderFormCancelsTheDownload)
{
    // With the listing already there, a count of fetchRecords above 0 later means that the
    // download itself has begun.
    ASSERT_EQ(cloud->assetInfoProvider().infos(cafeFolder, "Assets").size(), 2u);
    // Holds the database's answers long enough for the cancel to come in the middle of the
    // download. releaseDelays() ends the wait, so the test does not take the 30 seconds.
    database->setDelay(std::chrono::seconds(30));
    Heard heard;
    // Spawned directly and not through inTask, which would wait for the end and leave no moment
    // for cancelling.
    auto task = pool->spawn([&] { assets->requestLevelAssets(cafe, heard.closure()); });
    ASSERT_TRUE(pumpUntil([&] { return database->calls().fetchRecords > 0; }));
    assets->cancelLevelAssets(cafe);
    database->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    // Both endings are accepted, a normal return and the cancellation error, since which one comes
    // first depends on timing. Another kind of error passes through and fails the test.
    try {
        task.get();
    } catch (const QDCloudKitResourcesError& error) {
        EXPECT_EQ(error.kind(), QDCloudKitResourcesError::resourceRequestCanceled) << "the waiter may see the state first";
    }
    EXPECT_TRUE(heard.heard(State::canceled));
    // A report made just before the cancel may be stored after it; none reports completion.
    EXPECT_NE(assets->status(cafeFolder).state.value, State::complete);
}

TEST_F(GameLevelAssetsProviderTest, AProviderThatGoesAwayDuringADownloadIsNotReachedByItsReports)
{
    ASSERT_EQ(cloud->assetInfoProvider().infos(cafeFolder, "Assets").size(), 2u);
    auto doomed = makeAssets(bundle());
    // The task gets a plain pointer on purpose. A shared one would keep the provider alive, and
    // the reset below would not end it.
    GameLevelAssetsProvider* const raw = doomed.get();
    database->setDelay(std::chrono::seconds(30));
    Heard heard;
    auto task = pool->spawn([raw, &heard] { raw->requestLevelAssets(cafe, heard.closure()); });
    ASSERT_TRUE(pumpUntil([&] { return database->calls().fetchRecords > 0; }));
    // Counted while the download is held back and before the provider goes, so a report that came
    // through afterwards would make the final count larger.
    const auto heardBefore = heard.statuses().size();
    doomed.reset();
    database->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    EXPECT_NO_THROW(task.get());
    EXPECT_EQ(heard.statuses().size(), heardBefore) << "the provider's closures went with it";
    // Asked through the other provider, which shares the cache. The download belongs to the cloud
    // object and finishes without the provider that started it.
    EXPECT_TRUE(assets->isPatternAvailable(cafe)) << "the download itself went on";
}

TEST_F(GameLevelAssetsProviderTest, ImagesAreDownloadedDecodedAndRecorded)
{
    Heard heard;
    auto pattern = inTask([&] { return assets->patternImage(cafe, heard.closure()); }).get();
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->width, 16);
    EXPECT_EQ(pattern->pixel(0, 0), (std::vector<std::uint8_t> { 120, 70, 30, 255 }));
    const std::string path = "Levels/ana-nunez/AnaNunez--Cafe/tile-assets/pattern.png";
    ASSERT_FALSE(heard.statuses().empty());
    // For a single file the status carries the path of that file, not the level's folder as in
    // requestLevelAssets.
    EXPECT_EQ(heard.statuses().front().id, path);
    EXPECT_TRUE(assets->statuses().status(path)) << "the single file's request is recorded under its path";

    const auto thumbnail = inTask([&] { return assets->thumbnailImage("kai/Kai--Fjord"); }).get();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width, 8);
    // Unlike the pattern, the thumbnail was asked for without a closure, and no status is recorded
    // under its path.
    EXPECT_FALSE(assets->statuses().status("Levels/kai/Kai--Fjord/thumbnail-assets/thumbnail.png"));

    const auto menu = inTask([&] { return assets->menuImage("Menu/banner.png"); }).get();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->width, 12);
}

TEST_F(GameLevelAssetsProviderTest, UnknownLevelsAndOtherFoldersTouchNoCloudStore)
{
    // The counts are compared before and after, since making the provider and its levels may
    // already have used the database.
    const auto before = database->calls();
    // The folder name is matched with its case, so "menu/" is refused where "Menu/" was accepted
    // above. A path under "Levels/" is no menu image either.
    EXPECT_FALSE(assets->menuImage("menu/banner.png"));
    EXPECT_FALSE(assets->menuImage("Levels/kai/Kai--Fjord/tile-assets/pattern.png"));
    EXPECT_FALSE(assets->patternImage("Nobody--Here"));
    EXPECT_FALSE(assets->thumbnailImage("Nobody--Here"));
    EXPECT_FALSE(assets->isPatternAvailable("Nobody--Here"));
    EXPECT_FALSE(assets->patternURL("Nobody--Here"));
    EXPECT_FALSE(assets->patternURL(cafe)) << "known but not cached, and not downloaded";
    const auto after = database->calls();
    EXPECT_EQ(after.fetchRecords, before.fetchRecords);
    EXPECT_EQ(after.query, before.query);
}

TEST_F(GameLevelAssetsProviderTest, ABrokenCachedImageFailsToDecode)
{
    // Puts seven bytes that are no PNG where the pattern belongs. As the file is cached, it is
    // used as it is and the failure comes from decoding, not from a download.
    cloud->addAsset(Data { 'n', 'o', 't', ' ', 'p', 'n', 'g' }, "Levels/ana-nunez/AnaNunez--Cafe/tile-assets/pattern.png");
    try {
        assets->patternImage(cafe);
        // Reached only if nothing was thrown; without it, a successful decode would let the test
        // pass.
        ADD_FAILURE() << "decoded";
    } catch (const KXImageError& error) {
        EXPECT_EQ(error.kind(), KXImageError::pngCreationError);
    }
}

TEST_F(GameLevelAssetsProviderTest, LevelsFoundOnceAreServedFromMemory)
{
    ASSERT_TRUE(assets->level(cafe));
    // Taken after the first lookup, so whatever that one had to fetch is already counted and only
    // the second lookup is measured.
    const int fetched = fetches();
    provider->clearMostRecentCheckedLevelsDate();
    EXPECT_EQ((*assets->level(cafe))->path, "AnaNunez--Cafe");
    EXPECT_EQ(fetches(), fetched);
}

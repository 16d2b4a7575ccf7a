// Downloads through the request queue, driven by the store's timer on a hand-moved clock.
#include "StoreFixture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using State = QDCloudRequest::State;
using StoreTest::Heard;

namespace {

// Ten files of 100 to 109 bytes, 1045 in all, each filled with its own letter: file3 is 103 times
// 'd'.
std::map<std::string, std::string> tenFiles()
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < 10; ++i) {
        files["Levels/7/file" + std::to_string(i)] = std::string(100 + i, static_cast<char>('a' + i));
    }
    return files;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drives downloads against one of two cloud back ends; the parameter is false for Folder and true
// for Http. The waiting calls run in the pool while the test thread pumps the timer.
class DownloadTest : public ::testing::TestWithParam<bool>, protected StoreTest::StoreFixture {
protected:
    void SetUp() override { makeStore(GetParam()); }

    // The task keeps only the pointer, so heard has to outlive the call. A null pointer asks
    // without a closure.
    Kit::Task<void> requestFolder(const std::string& folder, Heard* heard)
    {
        return pool->spawn([this, folder, heard] {
            store->requestAssets(folder, 0.5f, 0.5f, heard ? heard->closure() : QDCloudKitResources::UpdateClosure {});
        });
    }
};

// Adds nothing to its base, but has a suite name and an instantiation of its own.
class FolderDownloadTest : public DownloadTest { };

class HungFetchTest : public DownloadTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which makes the store.
        fetchTimeout = std::chrono::seconds(60);
        DownloadTest::SetUp();
    }
};

} // namespace

TEST_P(DownloadTest, OneMissingFileOfTenFetchesAllTenWithProgressAndInfo)
{
    seed(tenFiles());
    // Lists the folder first, so that the store knows which ten files belong to it.
    ASSERT_EQ(store->assetInfoProvider().infos("Levels/7", "Assets").size(), 10u);
    for (int i = 1; i < 10; ++i) {
        // Nine files are now cached with three bytes each, and file0 is the only gap.
        store->addAsset(Data(3, 'c'), "Levels/7/file" + std::to_string(i));
    }
    EXPECT_FALSE(store->isFolderAvailable("Levels/7"));

    Heard heard;
    auto task = requestFolder("Levels/7", &heard);
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    task.get();

    const auto updates = heard.updates();
    // At the least one report each for waiting, downloading and complete.
    ASSERT_GE(updates.size(), 3u);
    EXPECT_EQ(updates.front().state.value, State::waiting);
    EXPECT_EQ(updates.back().state.value, State::complete);
    EXPECT_EQ(updates.back().items, 10);
    // 10 * 100 bytes plus 0 + 1 + ... + 9 = 45.
    EXPECT_EQ(updates.back().totalBytes, 1045u);
    EXPECT_DOUBLE_EQ(updates.back().progress, 1.0);
    // Progress may stand still between two reports but never falls.
    for (std::size_t i = 1; i < updates.size(); ++i) {
        EXPECT_GE(updates[i].progress, updates[i - 1].progress);
    }

    EXPECT_TRUE(store->isFolderAvailable("Levels/7"));
    // The cached copy held three times 'c'. A single gap fetches the whole folder, so files
    // already present are overwritten.
    EXPECT_EQ(readFile(cacheFile("Levels/7/file3")), std::string(103, 'd')) << "every record is written again";
    // The info is kept as an extended attribute on the cached file itself; its size must be that
    // of the new content, not of the replaced one.
    const auto info = store->cache().fileManager->extendedAttributeObject<nlohmann::json>("Info", "Levels/7/file3");
    EXPECT_EQ(info["path"], "Levels/7/file3");
    EXPECT_EQ(info["bytes"], 103);
    EXPECT_EQ(info["hashpath"], hashpath("Levels/7/file3"));
}

TEST_P(DownloadTest, SingleAssetIsDownloadedOnceAndThenServedFromTheCache)
{
    seed({ { "Menu/title.png", "TITLE" } });
    Heard heard;
    auto task = pool->spawn([&] { return store->asset("Menu/title.png", 1.0f, 1.0f, heard.closure()); });
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    ASSERT_TRUE(task.get().has_value());
    EXPECT_EQ(std::string(task.get()->begin(), task.get()->end()), "TITLE");
    EXPECT_EQ(heard.count(State::complete), 0) << "asset sends no final update";

    const int fetches = storage->calls().fetchRecords;
    Heard again;
    // Runs on the test's own thread, because a cached asset needs no timer. The empty update list
    // shows that not even a waiting report is sent.
    const auto cached = store->asset("Menu/title.png", 1.0f, 1.0f, again.closure());
    EXPECT_TRUE(cached.has_value());
    EXPECT_TRUE(again.updates().empty());
    EXPECT_EQ(storage->calls().fetchRecords, fetches);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DownloadTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "Http" : "Folder"; });

TEST_P(FolderDownloadTest, FullyCachedFolderReturnsAtOnceWhateverTheCloudSays)
{
    seed(tenFiles());
    store->assetInfoProvider().infos("Levels/7", "Assets");
    // One byte of 'x' differs from the cloud's content in both size and letter, so an answer from
    // the cloud could not be mistaken for the cached one.
    for (const auto& [path, content] : tenFiles()) {
        store->addAsset(Data(1, 'x'), path);
    }
    const int fetches = storage->calls().fetchRecords;
    Heard heard;
    store->requestAssets("Levels/7", 0.5f, 0.5f, heard.closure());
    EXPECT_TRUE(heard.updates().empty());
    // No request was even made. Files the store was given itself count as present and are not
    // compared with the cloud.
    EXPECT_EQ(store->queueManager().request("Levels/7"), nullptr);
    EXPECT_EQ(storage->calls().fetchRecords, fetches);
    EXPECT_EQ(store->asset("Levels/7/file0"), Data(1, 'x'));
}

TEST_P(FolderDownloadTest, TwoWaitersShareOneRequestAndClosuresEndWithTheirCalls)
{
    seed(tenFiles());
    store->assetInfoProvider().infos("Levels/7", "Assets");
    // On the hand-moved clock this holds the fetch open until releaseDelays, which leaves time to
    // look at the requests in between.
    storage->setDelay(1h);
    Heard first;
    Heard second;
    auto one = requestFolder("Levels/7", &first);
    auto two = requestFolder("Levels/7", &second);
    // Both callers have to be asleep in their wait before the first tick; otherwise the second
    // might come after the download and find a full cache.
    ASSERT_TRUE(clock->waitForSleepers(2, 30s));
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    storage->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return one.isReady() && two.isReady(); }));
    one.get();
    two.get();
    // The two calls share one fetch, yet each closure hears the whole course: at least ten
    // downloading reports for ten files, and the end.
    EXPECT_EQ(storage->calls().fetchRecords, 1);
    EXPECT_GE(first.count(State::complete), 1);
    EXPECT_GE(second.count(State::complete), 1);
    EXPECT_GE(first.count(State::downloading), 10);
    EXPECT_GE(second.count(State::downloading), 10);

    // A later request of the same id does not reach closures whose calls have ended.
    const auto heardBefore = first.updates().size() + second.updates().size();
    // Opens a gap in the folder, so the third call has to download instead of returning from the
    // cache.
    store->clearCacheAsset("Levels/7/file0");
    auto three = requestFolder("Levels/7", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return three.isReady(); }));
    three.get();
    EXPECT_EQ(first.updates().size() + second.updates().size(), heardBefore);
}

TEST_P(FolderDownloadTest, CancelDuringDownloadTellsTheClosuresOnceAndDropsThem)
{
    seed(tenFiles());
    store->assetInfoProvider().infos("Levels/7", "Assets");
    storage->setDelay(1h);
    Heard heard;
    auto task = requestFolder("Levels/7", &heard);
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    store->cancelRequest("Levels/7");
    // Checked without pumping: cancelRequest has delivered the report by the time it returns.
    EXPECT_EQ(heard.count(State::canceled), 1);
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    // The waiter may return normally or throw; if it throws this type of error, the kind must be
    // the one for a cancelled request.
    try {
        task.get();
    } catch (const QDCloudKitResourcesError& error) {
        EXPECT_EQ(error.kind(), QDCloudKitResourcesError::resourceRequestCanceled);
    }
    const auto heardAfterCancel = heard.updates().size();
    storage->releaseDelays();
    // The fetch goes on after a cancel, but its late results must not reach closures that were
    // dropped.
    EXPECT_EQ(heard.updates().size(), heardAfterCancel);

    // Cancelling an id that has no request must pass without an error.
    store->cancelRequest("never asked");
}

TEST_P(FolderDownloadTest, NoClosureRunsAfterItsCallHasReturned)
{
    seed(tenFiles());
    store->assetInfoProvider().infos("Levels/7", "Assets");
    storage->setDelay(1h);
    // Atomic because the closure and the returning call can run on different threads.
    std::atomic<bool> returned { false };
    std::atomic<bool> ranAfterReturn { false };
    // Looks at returned on entry and again after the pause, because the call could end before the
    // closure starts or while it is still running. The pause lasts at most 200 * 5 ms, or one
    // second, and stops early once the call has returned.
    auto closure = [&](const QDCloudRequest::Update& update) {
        if (returned) {
            ranAfterReturn = true;
        }
        if (update.state.value == State::canceled) {
            // Gives the waiter, which sees the state at once, every chance to return meanwhile.
            for (int i = 0; i < 200 && !returned; ++i) {
                std::this_thread::sleep_for(5ms);
            }
            if (returned) {
                ranAfterReturn = true;
            }
        }
    };
    // The cancel may end the call with an error. It is swallowed here so that returned is set on
    // either way out.
    auto call = pool->spawn([&] {
        try {
            store->requestAssets("Levels/7", 0.5f, 0.5f, closure);
        } catch (const QDCloudKitResourcesError&) {
        }
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    // Runs in the pool because cancelRequest delivers the report itself and the closure may hold
    // it for a second; meanwhile this thread has to keep pumping.
    auto cancel = pool->spawn([&] { store->cancelRequest("Levels/7"); });
    ASSERT_TRUE(pumpUntil([&] { return call.isReady() && cancel.isReady(); }));
    EXPECT_FALSE(ranAfterReturn);
    // Lets the held fetch end before the fixture is taken down.
    storage->releaseDelays();
}

TEST_P(FolderDownloadTest, AFetchEndingLateReachesNoNewerRequestOfItsId)
{
    seed({ { "Levels/a/x", "xx" } });
    store->assetInfoProvider().infos("Levels/a", "Assets");
    storage->setDelay(1h);
    auto first = requestFolder("Levels/a", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    // Cancelling withdraws the request but does not stop its fetch, which is still held by the
    // delay.
    store->cancelRequest("Levels/a");
    ASSERT_TRUE(pumpUntil([&] { return first.isReady(); }));

    // A newer request of the same id waits behind the old fetch, which still holds the queue.
    Heard heard;
    auto second = requestFolder("Levels/a", &heard);
    ASSERT_TRUE(pumpUntil([&] { return heard.count(State::waiting) == 1; }));
    // The new request must be registered under the same id while the old fetch is still open; this
    // is the moment when a late report could be taken for the new one's.
    const auto newer = store->queueManager().request("Levels/a");
    ASSERT_NE(newer, nullptr);
    storage->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return second.isReady(); }));
    EXPECT_NO_THROW(second.get());
    const auto updates = heard.updates();
    // Whatever comes before the first downloading report must be plain waiting at zero progress,
    // as a report from the old fetch would show up there. If no downloading report came at all,
    // the search gives the end, and the final complete update fails the check.
    const auto firstDownloading = std::find_if(updates.begin(), updates.end(),
        [](const auto& update) { return update.state.value == State::downloading; });
    EXPECT_TRUE(std::all_of(updates.begin(), firstDownloading,
        [](const auto& update) { return update.state.value == State::waiting && update.progress == 0; }))
        << "the old fetch's reports reach neither the newer request nor its closures";
    EXPECT_EQ(updates.back().state.value, State::complete);
}

TEST_P(FolderDownloadTest, CancelWhileWaitingSendsNothing)
{
    seed({ { "Levels/a/x", "x" }, { "Levels/b/y", "y" } });
    store->assetInfoProvider().infos("Levels/a", "Assets");
    store->assetInfoProvider().infos("Levels/b", "Assets");
    storage->setDelay(1h);
    // Holds the queue with the delayed fetch, so that the request for Levels/b stays waiting.
    auto busy = requestFolder("Levels/a", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    Heard heard;
    auto waiting = requestFolder("Levels/b", &heard);
    ASSERT_TRUE(pumpUntil([&] { return heard.count(State::waiting) == 1; }));
    store->cancelRequest("Levels/b");
    ASSERT_TRUE(pumpUntil([&] { return waiting.isReady(); }));
    // Cancelled before its download began, the call returns normally although nothing was fetched.
    EXPECT_NO_THROW(waiting.get());
    // The single update is the waiting one. Unlike a cancel during the download, this one sends no
    // canceled report.
    EXPECT_EQ(heard.updates().size(), 1u);
    storage->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return busy.isReady(); }));
}

TEST_P(FolderDownloadTest, FailingFetchFailsEveryWaiterAndTheQueueGoesOn)
{
    seed({ { "Levels/a/x", "x" }, { "Levels/b/y", "y" } });
    store->assetInfoProvider().infos("Levels/a", "Assets");
    // Armed after the listing, which calls the storage too and would otherwise use up the failure.
    storage->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkUnavailable, "offline"));
    Heard heard;
    auto failing = requestFolder("Levels/a", &heard);
    ASSERT_TRUE(pumpUntil([&] { return failing.isReady(); }));
    try {
        failing.get();
        FAIL() << "the fetch failure must reach the waiter";
    } catch (const Cloud::CloudError& error) {
        // The cloud's own error reaches the waiter as it is, not wrapped in an error of the store.
        EXPECT_EQ(error.code(), Cloud::ErrorCode::networkUnavailable);
    }
    // A failure is reported once, and no complete report may follow it.
    EXPECT_EQ(heard.count(State::error), 1);
    EXPECT_EQ(heard.count(State::complete), 0);

    auto next = requestFolder("Levels/b", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return next.isReady(); }));
    // The failed request must free the queue, or this one would wait forever.
    EXPECT_NO_THROW(next.get());
    EXPECT_TRUE(store->isAssetAvailable("Levels/b/y"));
}

TEST_P(HungFetchTest, HungFetchTimesOutInsteadOfStallingLaterDownloads)
{
    seed({ { "Levels/a/x", "x" }, { "Levels/b/y", "y" } });
    store->assetInfoProvider().infos("Levels/a", "Assets");
    // A day, against a fetch timeout of 60 seconds: pumping the clock reaches the timeout long
    // before the fetch would answer.
    storage->setDelay(24h);
    Heard heard;
    auto hung = requestFolder("Levels/a", &heard);
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    // Applies to later calls only; the fetch already under way keeps its long delay.
    storage->setDelay(0ms);
    auto later = requestFolder("Levels/b", nullptr);
    // The second folder can finish only if the timeout frees the queue while the first fetch is
    // still hanging.
    ASSERT_TRUE(pumpUntil([&] { return hung.isReady() && later.isReady(); }, 120s));
    try {
        hung.get();
        FAIL() << "a hung fetch must fail its waiters";
    } catch (const QDCloudKitResourcesError& error) {
        // The whole error is compared, so it must name the folder as well as the kind.
        EXPECT_EQ(error, QDCloudKitResourcesError(QDCloudKitResourcesError::resourceRequestTimedOut, "Levels/a"));
    }
    EXPECT_EQ(heard.count(State::error), 1);
    EXPECT_NO_THROW(later.get());
    EXPECT_TRUE(store->isAssetAvailable("Levels/b/y"));

    // The hung fetch ending late writes its file but changes no request.
    storage->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return store->isAssetAvailable("Levels/a/x"); }));
    // The timed-out request stays registered with its error. The late file is stored, but must not
    // turn that state into complete.
    EXPECT_EQ(store->queueManager().request("Levels/a")->state().value, State::error);
}

TEST_P(FolderDownloadTest, NoTickStartsARequestBeforeItsWaitingReportIsDelivered)
{
    seed({ { "Levels/a/x", "x" }, { "Menu/b.png", "b" } });
    store->assetInfoProvider().infos("Levels/a", "Assets");
    // Runs the same check for both ways of asking, a folder and a single asset.
    struct Case {
        std::string id;
        std::function<void(QDCloudKitResources::UpdateClosure)> ask;
    };
    const std::vector<Case> cases {
        { "Levels/a", [&](auto closure) { store->requestAssets("Levels/a", 0.5f, 0.5f, closure); } },
        { "Menu/b.png", [&](auto closure) { EXPECT_TRUE(store->asset("Menu/b.png", 1.0f, 1.0f, closure)); } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.id);
        Heard heard;
        std::atomic<bool> ticked { false };
        // Written by the closure and read only after the task has ended.
        State::Case stateAfterTick = State::none;
        const auto record = heard.closure();
        // A tick that lands while the first report is being delivered.
        auto closure = [&](const QDCloudRequest::Update& update) {
            record(update);
            // The tick is made from the first report only; without the flag each later report
            // would run the queue again from inside its own delivery.
            if (!ticked.exchange(true)) {
                store->processQueue();
                stateAfterTick = store->queueManager().request(testCase.id)->state().value;
            }
        };
        auto task = pool->spawn([&] { testCase.ask(closure); });
        ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
        task.get();
        // The tick came while the first report was still being delivered, so the request must not
        // have been started by it.
        EXPECT_EQ(stateAfterTick, State::waiting);

        const auto updates = heard.updates();
        ASSERT_GE(updates.size(), 2u);
        EXPECT_EQ(updates.front().state.value, State::waiting);
        const auto firstDownloading = std::find_if(updates.begin(), updates.end(), [](const auto& update) {
            return update.state.value == State::downloading;
        });
        ASSERT_NE(firstDownloading, updates.end());
        // A waiting report that arrives after downloading has begun would tell the caller that the
        // request had gone backwards.
        EXPECT_TRUE(std::none_of(firstDownloading, updates.end(),
            [](const auto& update) { return update.state.value == State::waiting; }));
    }
}

TEST_P(FolderDownloadTest, CancelledDownloadStillStoresItsFilesButEndsNoRequest)
{
    seed({ { "Levels/a/x", "xx" }, { "Levels/a/y", "yyy" } });
    store->assetInfoProvider().infos("Levels/a", "Assets");
    storage->setDelay(1h);
    auto task = requestFolder("Levels/a", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return storage->calls().fetchRecords > 0; }));
    store->cancelRequest("Levels/a");
    // Released only after the cancel, so the files certainly arrive for a request that has been
    // withdrawn.
    storage->releaseDelays();
    // Only waits for the end. The result is not taken, because a cancelled call may end with an
    // error.
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    // Turns a failed read into an empty result, so that pumpUntil can ask again until the file and
    // its info are there.
    const auto info = [&](const std::string& path) -> std::optional<nlohmann::json> {
        try {
            return store->cache().fileManager->extendedAttributeObject<nlohmann::json>("Info", path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // The fetch is not stopped: its files land with their infos, while the request stays withdrawn.
    ASSERT_TRUE(pumpUntil([&] { return info("Levels/a/x") && info("Levels/a/y"); }));
    EXPECT_EQ(readFile(cacheFile("Levels/a/y")), "yyy");
    EXPECT_EQ((*info("Levels/a/y"))["bytes"], 3);
    // The finished fetch must not bring the withdrawn request back.
    EXPECT_EQ(store->queueManager().request("Levels/a"), nullptr);
    const int fetches = storage->calls().fetchRecords;
    // Both files are stored, so the folder counts as complete and the call returns on this thread
    // without a tick or a fetch.
    store->requestAssets("Levels/a");
    EXPECT_EQ(storage->calls().fetchRecords, fetches);
}

TEST_P(FolderDownloadTest, AllFilePathsListsFoldersAsWellAsFiles)
{
    store->addAsset(Data { 'p' }, "Levels/7/tile-assets/pattern.png");
    const auto paths = store->allFilePaths();
    const auto position = [&](const std::string& path) { return std::find(paths.begin(), paths.end(), path); };
    // One write has to list every folder on the way to the file; with the file that makes the four
    // entries counted below.
    for (const auto* path : { "Levels", "Levels/7", "Levels/7/tile-assets", "Levels/7/tile-assets/pattern.png" }) {
        EXPECT_NE(position(path), paths.end()) << path;
    }
    EXPECT_LT(position("Levels/7"), position("Levels/7/tile-assets/pattern.png")) << "a folder comes before its files";
    EXPECT_EQ(paths.size(), 4u);
}

TEST_P(FolderDownloadTest, UnknownAssetIsNotAvailableAndNothingIsQueued)
{
    try {
        // Called on the test's own thread: an asset that the cloud does not know must fail at
        // once, before a request is queued or a tick is needed.
        store->asset("Levels/none.png");
        FAIL();
    } catch (const QDCloudKitResourcesError& error) {
        EXPECT_EQ(error.kind(), QDCloudKitResourcesError::resourceNotAvailable);
        EXPECT_EQ(error.subject(), "Levels/none.png");
    }
    EXPECT_EQ(store->queueManager().request("Levels/none.png"), nullptr);
}

TEST_P(FolderDownloadTest, CachePathsAndRegistry)
{
    store->addAsset(Data { 'a' }, "Levels/x/y.png");
    EXPECT_TRUE(store->isAssetAvailable("Levels\\x\\y.png"));
    // The cloud holds nothing under this name, so nothing is missing and the folder counts as
    // available.
    EXPECT_TRUE(store->isFolderAvailable("Levels/empty"));
    // Gives the place where the file would be, whether or not it exists.
    EXPECT_EQ(store->assetURL("Levels/none.png"), cacheFile("Levels/none.png"));
    store->clearCacheAsset("Levels/none.png");
    store->clearCacheAsset("Levels/x/y.png");
    EXPECT_FALSE(store->isAssetAvailable("Levels/x/y.png"));
    // An unknown asset gives an empty result here, where asset throws.
    EXPECT_FALSE(store->fetchAsset("Levels/none.png").has_value());
    // The hash names the cache folder on disk, so another value would leave existing caches
    // unfound.
    EXPECT_EQ(store->containerTypeHash(), "sjNq");

    // ckr is given no environment, so its cloud comes from this factory.
    Cloud::Container::setDatabaseFactory([this](const std::string&) { return storage; });
    const auto shared = QDCloudKitResources::ckr("iCloud.com.example.game", "Assets");
    // The same container and type must give the same store object, not just an equal one.
    EXPECT_EQ(QDCloudKitResources::ckr("iCloud.com.example.game", "Assets"), shared);
    // Another type in the same container has a hash, and so a cache folder, of its own.
    EXPECT_NE(QDCloudKitResources::ckr("iCloud.com.example.game", "Other")->containerTypeHash(),
        shared->containerTypeHash());
    // The factory is static and captures this fixture, so it has to be removed before the fixture
    // is destroyed.
    Cloud::Container::setDatabaseFactory({});
}

// A suite runs only with an instantiation of its own; the one for DownloadTest does not cover the
// classes derived from it.
INSTANTIATE_TEST_SUITE_P(BackEnds, FolderDownloadTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "Http" : "Folder"; });
INSTANTIATE_TEST_SUITE_P(BackEnds, HungFetchTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "Http" : "Folder"; });

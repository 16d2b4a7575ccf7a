// A download through the cloud-server program, which is killed while the asset is on its way.
#include "StoreFixture.h"
#include "support/ToolProcess.h"

#include <fstream>

using State = QDCloudRequest::State;

// The server dies in the middle of a transfer, and the download has to end with an error instead
// of hanging or passing off a cut-off file as an asset.
TEST(ServerLoss, KilledServerFailsTheDownloadWithANetworkFailure)
{
    StoreTest::StoreFixture fixture;
    std::filesystem::create_directories(fixture.root / "served");
    std::ofstream(fixture.root / "token") << "seed-token\n";
    // makeStore would run the server inside the test process, so the environment is put together
    // by hand here around a separate process, with the fixture's own clock, queue and pool.
    ToolTest::ServerProcess server(CLOUD_SERVER_PROGRAM, fixture.root / "served", fixture.root / "token");
    Cloud::HttpDatabaseOptions options;
    options.baseURL = server.Url();
    options.writeToken = "seed-token";
    QDCloudKitResources::Environment environment;
    environment.database = std::make_shared<Cloud::HttpDatabase>(options);
    environment.clock = fixture.clock;
    environment.mainQueue = &fixture.mainQueue;
    environment.pool = fixture.pool;
    environment.fetchTimeout = fixture.fetchTimeout;
    fixture.store = QDCloudKitResources::make("iCloud.com.example.game", "Assets", environment);
    // The first asset is 48 MiB so that its download is still under way when progress is first
    // reported. The upload goes through the store, so the store has to exist before this call.
    fixture.seed({ { "Levels/big/pattern.png", std::string(48 << 20, 'p') }, { "Levels/big/thumb.png", "t" } });
    ASSERT_EQ(fixture.store->assetInfoProvider().infos("Levels/big", "Assets").size(), 2u);

    StoreTest::Heard heard;
    std::atomic<bool> killed { false };
    auto task = fixture.pool->spawn([&] {
        auto record = heard.closure();
        fixture.store->requestAssets("Levels/big", 0.5f, 0.5f, [&](const QDCloudRequest::Update& update) {
            record(update);
            // killed is set only by a downloading update with progress above 0, because the
            // conditions run left to right. exchange returns the old value, so Kill is called once
            // however many reports follow. The update is recorded first, so the kill cannot lose
            // it.
            if (update.state == State::downloading && update.progress > 0 && !killed.exchange(true)) {
                server.Kill();
            }
        });
    });
    // Pumping moves the clock and drains the main queue, which a plain wait on the task would not
    // do.
    ASSERT_TRUE(fixture.pumpUntil([&] { return task.isReady(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(killed);
    try {
        // get rethrows what the task threw. FAIL records a failure and returns rather than
        // throwing, so the catch below cannot swallow it.
        task.get();
        FAIL() << "a lost server must fail the download";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(error.code(), Cloud::ErrorCode::networkFailure);
    }
    // One lost server gives one error update, though the request covers two assets.
    EXPECT_EQ(heard.count(State::error), 1);
    EXPECT_FALSE(fixture.store->isAssetAvailable("Levels/big/pattern.png"));
}

// The process ends while an asset trickles in (its reader holds each report back): the stopped
// transfer ends the download at once, keeps nothing of the asset, and the next store fetches it whole.
TEST(ServerLoss, StoppedTransfersEndTheDownloadAtOnceAndKeepNoPartialAsset)
{
    using namespace std::chrono_literals;
    StoreTest::StoreFixture fixture;
    fixture.makeStore(true);
    std::string content(16 << 20, '\0');
    // The values start 0, 131, 11 and repeat every 251 bytes. That period does not line up with
    // power-of-two blocks, so a block that is missing, repeated or out of place changes the
    // content.
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 131 % 251);
    }
    const std::string path = "Levels/slow/pattern.png";
    fixture.seed({ { path, content } });
    ASSERT_EQ(fixture.store->assetInfoProvider().infos("Levels/slow", "Assets").size(), 1u);

    std::atomic<bool> arriving { false };
    auto task = fixture.pool->spawn([&] {
        fixture.store->requestAssets("Levels/slow", 0.5f, 0.5f, [&](const QDCloudRequest::Update& update) {
            if (update.state == State::downloading && update.progress > 0) {
                arriving = true;
                std::this_thread::sleep_for(5ms);
            }
        });
    });
    // Either condition ends the wait, so a download that finishes early is caught by the next
    // check instead of running into the limit.
    ASSERT_TRUE(fixture.pumpUntil([&] { return arriving || task.isReady(); }));
    ASSERT_FALSE(task.isReady()) << "the asset arrived before the transfer could be stopped";
    const auto stopped = std::chrono::steady_clock::now();
    fixture.store->database()->stopTransfers();
    ASSERT_TRUE(fixture.pumpUntil([&] { return task.isReady(); }));
    const auto took = std::chrono::steady_clock::now() - stopped;
    // Loose: a stopped transfer ends within a poll step, where a whole asset took seconds.
    EXPECT_LT(took, 600ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    try {
        task.get();
        FAIL() << "a stopped transfer must fail its download";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(error.code(), Cloud::ErrorCode::networkFailure);
    }
    EXPECT_FALSE(fixture.store->isAssetAvailable(path));
    // The disk is checked as well, since the store's answer alone would not reveal a leftover file
    // at the cache path.
    EXPECT_FALSE(std::filesystem::exists(fixture.cacheFile(path)));

    // The next start: a store of its own over the same cache and server.
    fixture.makeStore(true);
    EXPECT_FALSE(fixture.store->isAssetAvailable(path));
    auto again = fixture.pool->spawn([&] { return fixture.store->asset(path); });
    ASSERT_TRUE(fixture.pumpUntil([&] { return again.isReady(); }));
    const auto data = again.get();
    ASSERT_TRUE(data);
    EXPECT_TRUE(*data == Data(content.begin(), content.end()));
    EXPECT_TRUE(fixture.store->isAssetAvailable(path));
}

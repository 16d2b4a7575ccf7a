// A download through the cloud-server program, which is killed while the asset is on its way.
#include "StoreFixture.h"
#include "support/ToolProcess.h"

#include <fstream>

using State = QDCloudRequest::State;

TEST(ServerLoss, KilledServerFailsTheDownloadWithANetworkFailure)
{
    StoreTest::StoreFixture fixture;
    std::filesystem::create_directories(fixture.root / "served");
    std::ofstream(fixture.root / "token") << "seed-token\n";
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
    fixture.seed({ { "Levels/big/pattern.png", std::string(48 << 20, 'p') }, { "Levels/big/thumb.png", "t" } });
    ASSERT_EQ(fixture.store->assetInfoProvider().infos("Levels/big", "Assets").size(), 2u);

    StoreTest::Heard heard;
    std::atomic<bool> killed { false };
    auto task = fixture.pool->spawn([&] {
        auto record = heard.closure();
        fixture.store->requestAssets("Levels/big", 0.5f, 0.5f, [&](const QDCloudRequest::Update& update) {
            record(update);
            if (update.state == State::downloading && update.progress > 0 && !killed.exchange(true)) {
                server.Kill();
            }
        });
    });
    ASSERT_TRUE(fixture.pumpUntil([&] { return task.isReady(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(killed);
    try {
        task.get();
        FAIL() << "a lost server must fail the download";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(error.code(), Cloud::ErrorCode::networkFailure);
    }
    EXPECT_EQ(heard.count(State::error), 1);
    EXPECT_FALSE(fixture.store->isAssetAvailable("Levels/big/pattern.png"));
}

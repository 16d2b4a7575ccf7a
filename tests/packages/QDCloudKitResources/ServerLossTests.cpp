// A download through the cloud-server program, which is killed while the asset is on its way.
#include "StoreFixture.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using State = QDCloudRequest::State;

namespace {

class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& root, const std::string& token)
    {
        int out[2];
        if (::pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string rootText = root.string();
        const char* argv[] = { CLOUD_SERVER_PROGRAM, "--root", rootText.c_str(), "--port", "0", nullptr };
        ::setenv("CLOUD_SERVER_TOKEN", token.c_str(), 1);
        const int spawned = posix_spawn(&pid_, CLOUD_SERVER_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ);
        ::unsetenv("CLOUD_SERVER_TOKEN");
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start the cloud server");
        }
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (!line.starts_with("listening on 127.0.0.1:") || colon == std::string::npos) {
            throw std::runtime_error("the cloud server did not start: " + line);
        }
        port = std::stoi(line.substr(colon + 1));
    }

    ~ServerProcess() { kill(); }

    void kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    int port = 0;

private:
    pid_t pid_ = -1;
};

} // namespace

TEST(ServerLoss, KilledServerFailsTheDownloadWithANetworkFailure)
{
    StoreTest::StoreFixture fixture;
    std::filesystem::create_directories(fixture.root / "served");
    ServerProcess server(fixture.root / "served", "seed-token");
    Cloud::HttpDatabaseOptions options;
    options.baseURL = "http://127.0.0.1:" + std::to_string(server.port);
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
                server.kill();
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

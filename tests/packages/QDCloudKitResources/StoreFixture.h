// A store over a container folder of its own, with a hand-moved clock, a drained main queue and a
// documents folder for the test.
#pragma once

#include "CloudHttpServer.h"
#include "Container.h"
#include "FolderDatabase.h"
#include "HttpDatabase.h"
#include "KXSearchPathDirectory.h"
#include "QDCloudKitResources.h"
#include "QDDate.h"
#include "QDHashing.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace StoreTest {

using namespace std::chrono_literals;

class StoreFixture {
public:
    StoreFixture()
    {
        root = MakeTemporaryFolder("cloud-store");
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / "Documents");
        storage = std::make_shared<Cloud::FolderDatabase>(root / "container");
    }

    ~StoreFixture()
    {
        storage->releaseDelays();
        // A task still downloading holds the store; it ends before the pool and the folders go.
        const std::weak_ptr<QDCloudKitResources> running = store;
        store.reset();
        for (int i = 0; i < 60000 && !running.expired(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        server.reset();
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, std::nullopt);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The store talks to the folder directly, or through the loopback server over it.
    void makeStore(bool overHttp = false)
    {
        std::shared_ptr<Cloud::PublicDatabase> database = storage;
        if (overHttp) {
            Cloud::CloudHttpServerOptions serverOptions;
            serverOptions.writeToken = "token";
            server = std::make_unique<Cloud::CloudHttpServer>(storage, serverOptions);
            Cloud::HttpDatabaseOptions options;
            options.baseURL = "http://127.0.0.1:" + std::to_string(server->start());
            options.writeToken = "token";
            database = std::make_shared<Cloud::HttpDatabase>(options);
        }
        QDCloudKitResources::Environment environment;
        environment.database = database;
        environment.clock = clock;
        environment.mainQueue = &mainQueue;
        environment.pool = pool;
        environment.fetchTimeout = fetchTimeout;
        store = QDCloudKitResources::make("iCloud.com.example.game", "Assets", environment);
    }

    // Uploads files of the given sizes through the store, which names records as the queries expect.
    void seed(const std::map<std::string, std::string>& files)
    {
        Assets assets;
        for (const auto& [path, content] : files) {
            const auto local = root / "seed" / std::to_string(seeded_++);
            std::filesystem::create_directories(local.parent_path());
            std::ofstream(local, std::ios::binary) << content;
            assets.push_back(std::make_shared<Asset>(local, path, "Assets"));
        }
        store->uploadAssets(assets);
    }

    // Moves time on by timer ticks until `done`, giving the worker threads real time to run.
    template <class Done>
    bool pumpUntil(Done done, std::chrono::seconds limit = 60s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            clock->advance(500ms);
            mainQueue.drain();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::filesystem::path cacheFile(const std::string& path) const
    {
        return root / "Documents" / store->containerTypeHash() / path;
    }

    std::filesystem::path root;
    std::shared_ptr<Cloud::FolderDatabase> storage;
    std::unique_ptr<Cloud::CloudHttpServer> server;
    // pumpUntil moves the clock half a second per millisecond, so a short time-out
    // would cut real fetches on a loaded machine; only the time-out tests ask for one.
    std::chrono::seconds fetchTimeout { std::chrono::hours(1) };
    std::shared_ptr<Kit::ManualClock> clock = std::make_shared<Kit::ManualClock>();
    Kit::MainQueue mainQueue;
    std::shared_ptr<Kit::TaskPool> pool = std::make_shared<Kit::TaskPool>(4);
    std::shared_ptr<QDCloudKitResources> store;

private:
    int seeded_ = 0;
};

// Update values as one closure heard them, safe to read while downloads run.
class Heard {
public:
    QDCloudKitResources::UpdateClosure closure()
    {
        return [this](const QDCloudRequest::Update& update) {
            std::lock_guard lock(mutex_);
            updates_.push_back(update);
        };
    }
    std::vector<QDCloudRequest::Update> updates() const
    {
        std::lock_guard lock(mutex_);
        return updates_;
    }
    int count(QDCloudRequest::State::Case state) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(updates_.begin(), updates_.end(),
            [&](const auto& update) { return update.state.value == state; }));
    }

private:
    mutable std::mutex mutex_;
    std::vector<QDCloudRequest::Update> updates_;
};

} // namespace StoreTest

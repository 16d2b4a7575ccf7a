// A copy of the shared levels container in a temporary folder, a cloud store and a level provider
// over it, a documents folder of the test's own and a hand-moved clock in a fixed time zone.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Asset.h"
#include "FolderDatabase.h"
#include "GameLevelProvider.h"
#include "KXSearchPathDirectory.h"
#include "MainQueue.h"
#include "MenuTestSupport.h"
#include "QDCloudKitResources.h"

namespace MenuTest {

class LevelsFixture {
public:
    explicit LevelsFixture(const char* zone = "Europe/Berlin", const char* locale = "en_US")
        : setting(zone, locale)
        , root(MakeTemporaryFolder("levels"))
    {
        std::filesystem::copy(std::filesystem::path(LEVELS_FIXTURE) / "container", root / "container",
            std::filesystem::copy_options::recursive);
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / "Documents");
        database = std::make_shared<Cloud::FolderDatabase>(root / "container");
        clock = std::make_shared<Kit::ManualClock>(at("20260309", 12));
        QDCloudKitResources::Environment environment;
        environment.database = database;
        environment.clock = clock;
        environment.mainQueue = &mainQueue;
        environment.pool = pool;
        // pumpUntil moves the clock half a second per millisecond: the default fetch
        // time-out would cut real fetches on a loaded machine.
        environment.fetchTimeout = std::chrono::hours(1);
        cloud = QDCloudKitResources::make("iCloud.test.levels", "Assets", environment);
        store = std::make_shared<KXFileManager>(root / "Documents" / "LevelsJson", false);
        provider = GameLevelProvider::make({ cloud, store, bundle(), clock, Kit::TaskPool::makeInline() });
    }

    ~LevelsFixture()
    {
        database->releaseDelays();
        provider.reset();
        cloud.reset();
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, std::nullopt);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static Bundle bundle() { return Bundle(std::filesystem::path(LEVELS_FIXTURE) / "bundle"); }

    void setNow(const std::string& day, int hour) { clock->advance(at(day, hour) - clock->now()); }

    int fetches() const { return database->calls().fetchRecord; }

    // Adds a record to the copied container, named as the store names them.
    void addCloudFile(const std::string& path, const std::string& content)
    {
        const auto local = root / "upload" / std::to_string(uploads_++);
        std::filesystem::create_directories(local.parent_path());
        std::ofstream(local, std::ios::binary) << content;
        database->modify(ckRecords({ std::make_shared<Asset>(local, path, "Assets") }), {}, Cloud::SavePolicy::allKeys, true);
    }

    void writeStoreFile(const std::string& name, const std::string& content) { store->write(name, content, false); }

    std::string storePath(const std::string& name) const { return (root / "Documents" / "LevelsJson" / name).string(); }

    // Moves time on by timer ticks until `done`, giving the worker threads real time to run.
    template <class Done>
    bool pumpUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock->advance(std::chrono::milliseconds(500));
            mainQueue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ZoneAndLocale setting;
    std::filesystem::path root;
    std::shared_ptr<Cloud::FolderDatabase> database;
    std::shared_ptr<Kit::ManualClock> clock;
    Kit::MainQueue mainQueue;
    std::shared_ptr<Kit::TaskPool> pool = std::make_shared<Kit::TaskPool>(4);
    std::shared_ptr<QDCloudKitResources> cloud;
    std::shared_ptr<KXFileManager> store;
    std::shared_ptr<GameLevelProvider> provider;

private:
    int uploads_ = 0;
};

// The lines a call printed.
template <class Call>
std::vector<std::string> printedLines(Call call)
{
    testing::internal::CaptureStdout();
    call();
    std::istringstream text(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

} // namespace MenuTest

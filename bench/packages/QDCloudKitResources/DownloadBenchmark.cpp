// Downloads the small assets of one folder (500, or the count given) through the store's HTTP back
// end from a loopback server, then has curl fetch and write the same files from the same server in
// one run, and prints the store's time less one timer tick as a multiple of curl's.
#include "CloudHttpServer.h"
#include "HttpDatabase.h"
#include "KXSearchPathDirectory.h"
#include "QDCloudKitResources.h"
#include "RecordJson.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

extern char** environ;

namespace {

constexpr std::size_t assetBytes = 4096;
// The store's queue is looked at on this timer; one tick is the wait the goal allows on top of curl.
constexpr double tickSeconds = 0.5;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int assetCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    std::string scratch = (std::filesystem::temp_directory_path() / "qdcloud-bench-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        return 1;
    }
    const std::filesystem::path root = scratch;
    KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / "Documents");

    auto storage = std::make_shared<Cloud::FolderDatabase>(root / "container");
    Cloud::CloudHttpServer server(storage, { "bench-token" });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.start());

    Cloud::HttpDatabaseOptions options;
    options.baseURL = url;
    options.writeToken = "bench-token";
    Kit::MainQueue mainQueue;
    QDCloudKitResources::Environment environment;
    environment.database = std::make_shared<Cloud::HttpDatabase>(options);
    environment.mainQueue = &mainQueue;
    const auto store = QDCloudKitResources::make("iCloud.com.orvane.bench", "Assets", environment);

    Assets assets;
    for (int i = 0; i < assetCount; ++i) {
        const auto file = root / "seed" / std::to_string(i);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(assetBytes - 8, 'a') << std::to_string(10000000 + i);
        assets.push_back(std::make_shared<Asset>(file, "Levels/bench/asset" + std::to_string(i) + ".png", "Assets"));
    }
    storage->modify(ckRecords(assets), {}, Cloud::SavePolicy::allKeys, true);

    // The host's part: drain the main queue so the store's timer runs.
    std::atomic<bool> done { false };
    std::thread host([&] {
        while (!done) {
            mainQueue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto started = std::chrono::steady_clock::now();
    const auto listed = store->assetInfoProvider().infos("Levels/bench", "Assets").size();
    const double listingSeconds = secondsSince(started);
    store->requestAssets("Levels/bench");
    const double storeSeconds = secondsSince(started);
    done = true;
    host.join();
    if (!store->isFolderAvailable("Levels/bench")) {
        std::cerr << "the folder did not arrive\n";
        return 1;
    }

    const auto config = root / "curl.config";
    {
        std::ofstream out(config);
        // Written to files, as the store writes its cache.
        std::filesystem::create_directories(root / "curl");
        int written = 0;
        for (const auto& asset : assets) {
            const Cloud::Record record = storage->fetchRecord({ asset->path });
            out << "url = \"" << url << "/assets/" << record.asset("asset")->contentHash << "\"\n"
                << "output = \"" << (root / "curl" / std::to_string(written++)).string() << "\"\n";
        }
    }
    const std::string configText = config.string();
    const char* curlArguments[] = { "curl", "--silent", "--fail", "--config", configText.c_str(), nullptr };
    const auto curlStarted = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(curlArguments), environ) != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "curl failed\n";
        return 1;
    }
    const double curlSeconds = secondsSince(curlStarted);

    std::cout << "store over HTTP: " << assetCount << " assets of " << assetBytes << " bytes in " << storeSeconds
              << " s (" << assetCount / storeSeconds << " assets/s), of which listing " << listed << " infos "
              << listingSeconds << " s\n"
              << "curl, one run:   " << assetCount << " assets in " << curlSeconds << " s ("
              << assetCount / curlSeconds << " assets/s)\n"
              << "(store - one tick) / curl: " << (storeSeconds - tickSeconds) / curlSeconds << " (goal: at most 1.5)\n";
    server.stop();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}

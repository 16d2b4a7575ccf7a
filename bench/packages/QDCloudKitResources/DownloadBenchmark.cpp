// Downloads the small assets of one folder (500, or the count given) through the store's HTTP back
// end from a loopback server, and has curl fetch and write the same files from the same server; the
// two take turns over several rounds after one warm-up run each. Printed are the medians of the
// rounds' store / curl for the store's whole call (its listing and the wait for its timer included)
// and for its transfer alone, from the moment the picked request starts its fetch to the folder's
// completion.
#include "CloudHttpServer.h"
#include "HttpDatabase.h"
#include "KXSearchPathDirectory.h"
#include "QDCloudKitResources.h"
#include "RecordJson.h"

#include "MedianTime.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

extern char** environ;

namespace {

constexpr std::size_t assetBytes = 4096;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The store's database, stamping when the store starts fetching the records of the request its
// timer picked (the store fetches records by name for downloads alone).
class StampedDatabase final : public Cloud::PublicDatabase {
public:
    explicit StampedDatabase(std::shared_ptr<Cloud::PublicDatabase> database)
        : database_(std::move(database))
    {
    }

    std::optional<std::chrono::steady_clock::time_point> fetchStarted;

    std::vector<Cloud::RecordResult> fetchRecords(const std::vector<Cloud::RecordID>& ids,
        const Cloud::DesiredKeys& desiredKeys, const Cloud::RecordProgress& progress,
        const Cloud::RecordResultHandler& perRecord) override
    {
        if (!fetchStarted) {
            fetchStarted = std::chrono::steady_clock::now();
        }
        return database_->fetchRecords(ids, desiredKeys, progress, perRecord);
    }
    Cloud::Record fetchRecord(const Cloud::RecordID& id) override { return database_->fetchRecord(id); }
    Cloud::QueryPage query(const Cloud::Query& query, const Cloud::DesiredKeys& desiredKeys, int resultsLimit) override
    {
        return database_->query(query, desiredKeys, resultsLimit);
    }
    Cloud::QueryPage continueQuery(const Cloud::QueryCursor& cursor, const Cloud::DesiredKeys& desiredKeys,
        int resultsLimit) override
    {
        return database_->continueQuery(cursor, desiredKeys, resultsLimit);
    }
    Cloud::ModifyResult modify(const std::vector<Cloud::Record>& saves, const std::vector<Cloud::RecordID>& deletes,
        Cloud::SavePolicy policy, bool atomic, const Cloud::RecordProgress& progress) override
    {
        return database_->modify(saves, deletes, policy, atomic, progress);
    }

private:
    const std::shared_ptr<Cloud::PublicDatabase> database_;
};

} // namespace

int main(int argc, char** argv)
{
    const int assetCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::string scratch = (std::filesystem::temp_directory_path() / "qdcloud-bench-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        return 1;
    }
    const std::filesystem::path root = scratch;
    KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / "Documents");

    auto storage = std::make_shared<Cloud::FolderDatabase>(root / "container");
    Cloud::CloudHttpServerOptions serverOptions;
    serverOptions.writeToken = "bench-token";
    Cloud::CloudHttpServer server(storage, serverOptions);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.start());

    Cloud::HttpDatabaseOptions options;
    options.baseURL = url;
    options.writeToken = "bench-token";

    Assets assets;
    for (int i = 0; i < assetCount; ++i) {
        const auto file = root / "seed" / std::to_string(i);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(assetBytes - 8, 'a') << std::to_string(10000000 + i);
        assets.push_back(std::make_shared<Asset>(file, "Levels/bench/asset" + std::to_string(i) + ".png", "Assets"));
    }
    storage->modify(ckRecords(assets), {}, Cloud::SavePolicy::allKeys, true);

    // One store with an empty cache of its own: the listing and the request of the folder, timed
    // whole, the wait for the store's timer included; the transfer from the start of the picked
    // request's fetch to the folder's completion. The caller hears every update, as the game's
    // level provider does, and its last one must report the whole folder received.
    int storeRuns = 0;
    double listingSeconds = 0;
    double transferSeconds = 0;
    auto storeRun = [&]() -> double {
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / ("Documents" + std::to_string(storeRuns++)));
        Kit::MainQueue mainQueue;
        QDCloudKitResources::Environment environment;
        const auto database = std::make_shared<StampedDatabase>(std::make_shared<Cloud::HttpDatabase>(options));
        environment.database = database;
        environment.mainQueue = &mainQueue;
        const auto store = QDCloudKitResources::make("iCloud.com.orvane.bench", "Assets", environment);
        // The host's part: drain the main queue so the store's timer runs.
        std::atomic<bool> done { false };
        std::thread host([&] {
            while (!done) {
                mainQueue.drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const auto started = std::chrono::steady_clock::now();
        store->assetInfoProvider().infos("Levels/bench", "Assets");
        listingSeconds = secondsSince(started);
        std::optional<QDCloudRequest::Update> last;
        store->requestAssets("Levels/bench", 0.5f, 0.5f, [&](const QDCloudRequest::Update& update) { last = update; });
        const auto finished = std::chrono::steady_clock::now();
        done = true;
        host.join();
        if (!database->fetchStarted || !last || !(last->state == QDCloudRequest::State::complete) || last->progress != 1.0 || !store->isFolderAvailable("Levels/bench")) {
            return -1;
        }
        transferSeconds = std::chrono::duration<double>(finished - *database->fetchStarted).count();
        return std::chrono::duration<double>(finished - started).count();
    };

    // curl fetches the same files from the same server over one kept-alive connection and writes
    // each to a file of a fresh folder, as the store writes its cache.
    int curlRuns = 0;
    auto curlRun = [&]() -> double {
        const auto folder = root / ("curl" + std::to_string(curlRuns));
        const auto config = root / ("curl" + std::to_string(curlRuns++) + ".config");
        {
            std::ofstream out(config);
            std::filesystem::create_directories(folder);
            int written = 0;
            for (const auto& asset : assets) {
                const Cloud::Record record = storage->fetchRecord({ asset->path });
                out << "url = \"" << url << "/assets/" << record.asset("asset")->contentHash << "\"\n"
                    << "output = \"" << (folder / std::to_string(written++)).string() << "\"\n";
            }
        }
        const std::string configText = config.string();
        const char* curlArguments[] = { "curl", "--silent", "--fail", "--config", configText.c_str(), nullptr };
        const auto started = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(curlArguments), environ) != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return -1;
        }
        return secondsSince(started);
    };

    // Both once untimed, so that the server has read its records for both; then rounds that
    // alternate which goes first.
    if (storeRun() < 0 || curlRun() < 0) {
        std::cerr << "the warm-up downloads failed\n";
        return 1;
    }
    std::vector<double> storeTimes, listingTimes, transferTimes, curlTimes, ratios, transferRatios;
    for (int round = 0; round < rounds; ++round) {
        double storeSeconds, curlSeconds;
        if (round % 2 == 0) {
            storeSeconds = storeRun();
            curlSeconds = curlRun();
        } else {
            curlSeconds = curlRun();
            storeSeconds = storeRun();
        }
        if (storeSeconds < 0 || curlSeconds < 0) {
            std::cerr << (storeSeconds < 0 ? "the folder did not arrive\n" : "curl failed\n");
            return 1;
        }
        storeTimes.push_back(storeSeconds);
        listingTimes.push_back(listingSeconds);
        transferTimes.push_back(transferSeconds);
        curlTimes.push_back(curlSeconds);
        ratios.push_back(storeSeconds / curlSeconds);
        transferRatios.push_back(transferSeconds / curlSeconds);
        std::cout << "round " << round + 1 << ": store " << storeSeconds << " s (listing " << listingSeconds
                  << " s, transfer " << transferSeconds << " s), curl " << curlSeconds << " s, store / curl "
                  << storeSeconds / curlSeconds << ", transfer / curl " << transferSeconds / curlSeconds << "\n";
    }
    VyrBench::PrintMachine();
    std::cout << assetCount << " assets of " << assetBytes << " bytes, medians of " << rounds << " rounds: store over HTTP "
              << VyrBench::Median(storeTimes) << " s (listing " << VyrBench::Median(listingTimes) << " s, transfer "
              << VyrBench::Median(transferTimes) << " s), curl " << VyrBench::Median(curlTimes) << " s\n"
              << "whole store / curl, the listing and the wait for the store's timer included: "
              << VyrBench::Median(ratios) << "\n"
              << "transfer / curl: " << VyrBench::Median(transferRatios) << " (goal: at most 1.5)\n";
    server.stop();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}

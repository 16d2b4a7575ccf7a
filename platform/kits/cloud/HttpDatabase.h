// The public database over HTTP (the loopback cloud server), with real transfer progress and real
// network failures. A fetch runs its transfers a few at a time over kept-alive connections; each
// fetched asset is downloaded into a folder of this object's own and removed with its last record.
#pragma once

#include "PublicDatabase.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Cloud {

struct HttpDatabaseOptions {
    std::string baseURL; // for example "http://127.0.0.1:8123"
    // Sent with saves and deletes only; never logged.
    std::string writeToken;
    // Names the signed-in user to the server; sent with the games' record calls only; never logged.
    std::string userToken;
    std::chrono::seconds connectTimeout { 10 };
    // A JSON call that takes longer fails.
    std::chrono::seconds requestTimeout { 60 };
    // A transfer that moves no byte for this long fails.
    std::chrono::seconds stallTimeout { 30 };
    std::size_t maximumJsonBytes = 64u << 20;
    // Connections one fetch opens at most, and the record names asked of the server at once; the
    // next names are asked while the assets of the last answer are still arriving.
    long maximumConnections = 6;
    std::size_t recordsPerRequest = 100;
};

class HttpDatabase final : public PublicDatabase {
public:
    explicit HttpDatabase(HttpDatabaseOptions options);
    ~HttpDatabase() override;

    std::vector<RecordResult> fetchRecords(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
        const RecordProgress& progress = {}, const RecordResultHandler& perRecord = {}) override;
    Record fetchRecord(const RecordID& id) override;
    QueryPage query(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit) override;
    QueryPage continueQuery(const QueryCursor& cursor, const DesiredKeys& desiredKeys, int resultsLimit) override;
    ModifyResult modify(const std::vector<Record>& saves, const std::vector<RecordID>& deletes, SavePolicy policy,
        bool atomic, const RecordProgress& progress = {}) override;
    // Aborts the transfers of fetches and record calls under way within a poll step, and refuses
    // later ones; the process is ending.
    void stopTransfers() override;

    // A JSON call of the games' record routes, sending the user's token (and the write token when
    // `authorised`); the server's error form is thrown as its CloudError.
    nlohmann::json call(const std::string& path, const nlohmann::json& body, bool authorised);
    // Fills in the asset's size and hash and uploads its file.
    void uploadAsset(AssetFile& asset);
    // Downloads the asset into a file of this object's, removed with the last copy of the asset.
    void downloadAsset(AssetFile& asset, const std::function<void(double)>& progress);
    const HttpDatabaseOptions& options() const { return options_; }

private:
    class Handle;
    class Fetch;

    std::string post(const std::string& path, const std::string& body, bool authorised, bool identified = false);
    void upload(const AssetFile& asset, const std::function<void(std::uint64_t)>& sent);

    Handle acquire();
    // A multi handle of its own for one fetch, with the connections the last fetch left open.
    void* acquireMulti();
    void releaseMulti(void* multi);

    const HttpDatabaseOptions options_;
    std::filesystem::path downloads_;
    std::mutex handlesMutex_;
    std::vector<void*> idleHandles_;
    std::vector<void*> idleMultis_;
    std::atomic<bool> stopped_ { false };
};

} // namespace Cloud

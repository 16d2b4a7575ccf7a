// The public database over HTTP (the loopback cloud server), with real transfer progress and real
// network failures. Fetched assets are downloaded into a folder of this object's own.
#pragma once

#include "PublicDatabase.h"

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
    std::chrono::seconds connectTimeout { 10 };
    // A JSON call that takes longer fails.
    std::chrono::seconds requestTimeout { 60 };
    // A transfer that moves no byte for this long fails.
    std::chrono::seconds stallTimeout { 30 };
    std::size_t maximumJsonBytes = 64u << 20;
};

class HttpDatabase final : public PublicDatabase {
public:
    explicit HttpDatabase(HttpDatabaseOptions options);
    ~HttpDatabase() override;

    std::vector<RecordResult> fetchRecords(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
        const RecordProgress& progress = {}) override;
    Record fetchRecord(const RecordID& id) override;
    QueryPage query(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit) override;
    QueryPage continueQuery(const QueryCursor& cursor, const DesiredKeys& desiredKeys, int resultsLimit) override;
    ModifyResult modify(const std::vector<Record>& saves, const std::vector<RecordID>& deletes, SavePolicy policy,
        bool atomic, const RecordProgress& progress = {}) override;

private:
    class Handle;

    std::string post(const std::string& path, const std::string& body, bool authorised);
    // Downloads the record's assets; false when one of them is missing on the server.
    bool downloadAssets(Record& record, const RecordProgress& progress);
    void upload(const AssetFile& asset, const std::function<void(std::uint64_t)>& sent);

    Handle acquire();

    const HttpDatabaseOptions options_;
    std::filesystem::path downloads_;
    std::mutex handlesMutex_;
    std::vector<void*> idleHandles_;
};

} // namespace Cloud

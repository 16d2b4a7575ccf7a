// The embedded public database: a container folder with one JSON file per record and assets stored
// by content hash. Tests can set its page size, count its calls and inject failures and delays.
#pragma once

#include "PublicDatabase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

namespace Cloud {

struct FolderDatabaseCalls {
    int fetchRecords = 0;
    int fetchRecord = 0;
    int query = 0;
    int continueQuery = 0;
    int modify = 0;
};

class FolderDatabase final : public PublicDatabase {
public:
    // `now` stamps saved records; the wall clock when absent.
    explicit FolderDatabase(std::filesystem::path root, std::function<Date()> now = {});
    ~FolderDatabase() override;

    std::vector<RecordResult> fetchRecords(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
        const RecordProgress& progress = {}, const RecordResultHandler& perRecord = {}) override;
    Record fetchRecord(const RecordID& id) override;
    QueryPage query(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit) override;
    QueryPage continueQuery(const QueryCursor& cursor, const DesiredKeys& desiredKeys, int resultsLimit) override;
    ModifyResult modify(const std::vector<Record>& saves, const std::vector<RecordID>& deletes, SavePolicy policy,
        bool atomic, const RecordProgress& progress = {}) override;

    // As fetchRecords, one call, but each result goes to `perRecord` and is not kept: a server
    // answering for many large records holds one at a time.
    void fetchEachRecord(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
        const RecordResultHandler& perRecord);
    // As query and continueQuery, with each result handed over and not kept; gives the page's cursor.
    std::optional<QueryCursor> queryEach(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit,
        const RecordResultHandler& perRecord);
    std::optional<QueryCursor> continueQueryEach(const QueryCursor& cursor, const DesiredKeys& desiredKeys,
        int resultsLimit, const RecordResultHandler& perRecord);

    const std::filesystem::path& root() const { return root_; }
    // The stored file of an asset by its content hash.
    std::filesystem::path assetPath(const std::string& contentHash) const;

    // Test controls.
    void setPageSize(int records);
    FolderDatabaseCalls calls() const;
    // The next `count` calls fail as a whole with `error`.
    void failNextCalls(const CloudError& error, int count = 1);
    // Fetches report `error` for this record alone.
    void failRecord(const std::string& recordName, const CloudError& error);
    void clearRecordFailures();
    // Every call waits this long (in real time) before it answers, until releaseDelays().
    void setDelay(std::chrono::milliseconds delay);
    // Ends the waits under way and those of later calls.
    void releaseDelays();

private:
    struct CursorState;
    // A record file as the last query found it.
    struct ScannedRecord {
        ino_t inode;
        time_t seconds;
        long nanoseconds;
        off_t size;
        std::optional<Record> record;

        bool sameFile(const ScannedRecord& other) const
        {
            return inode == other.inode && seconds == other.seconds && nanoseconds == other.nanoseconds && size == other.size;
        }
    };

    void enterCall(int FolderDatabaseCalls::*counter);
    std::optional<Record> load(const std::string& recordName) const;
    std::optional<Record> loadFile(const std::filesystem::path& file) const;
    std::filesystem::path recordPath(const std::string& recordName) const;
    std::optional<QueryCursor> page(const Query& query, std::size_t offset, const DesiredKeys& desiredKeys,
        int resultsLimit, const std::string& snapshot, const RecordResultHandler& perRecord);
    // The record files by name, read again where they changed; call with scanMutex_ held.
    const std::map<std::string, ScannedRecord>& scanRecords();
    Record storeAssets(const Record& record, const RecordProgress& progress);
    void writeRecord(const Record& record);
    Date now() const;

    const std::filesystem::path root_;
    const std::function<Date()> now_;
    std::atomic<int> pageSize_ { 200 };

    mutable std::mutex mutex_;
    std::condition_variable delayChanged_;
    FolderDatabaseCalls calls_;
    int failuresLeft_ = 0;
    std::optional<CloudError> callFailure_;
    std::map<std::string, CloudError> recordFailures_;
    std::chrono::milliseconds delay_ { 0 };
    std::uint64_t delayGeneration_ = 0;
    bool closing_ = false;
    std::mutex writeMutex_;
    std::mutex scanMutex_;
    std::map<std::string, ScannedRecord> scanned_;
    static constexpr std::size_t maximumSnapshots = 16;
    std::map<std::string, std::shared_ptr<const std::vector<Record>>> snapshots_;
    std::deque<std::string> snapshotOrder_;
};

// Keeps only the desired fields of a record; all of them when no keys are given.
Record withDesiredKeys(Record record, const DesiredKeys& desiredKeys);

} // namespace Cloud

// The public database of a cloud container: fetch records by name, query by type and hashed-path
// prefix with paged results, and save or delete records. Calls block; progress and per-record results run
// on the calling thread.
#pragma once

#include "CloudError.h"
#include "CloudRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Cloud {

// The record, or the error of that record alone.
struct RecordResult {
    RecordID recordID;
    std::optional<Record> record;
    std::optional<CloudError> error;
};

// Records of one type whose "hashpath" begins with `hashpathPrefix` (case-sensitive), and when
// `modifiedAfter` is given, only those the server changed strictly after it.
struct Query {
    std::string recordType;
    std::string hashpathPrefix;
    std::optional<Date> modifiedAfter;
};

struct QueryCursor {
    std::string token;
};

struct QueryPage {
    std::vector<RecordResult> results;
    std::optional<QueryCursor> cursor; // absent on the last page
};

enum class SavePolicy {
    ifServerRecordUnchanged, // refuse when the server's record changed since it was fetched
    changedKeys, // merge the given fields into the server's record
    allKeys, // overwrite the server's record with every value of the new one
};

struct ModifyResult {
    std::vector<RecordResult> saved;
    std::vector<RecordResult> deleted;
};

// (record, fraction 0…1) as a record's transfer goes on.
using RecordProgress = std::function<void(const RecordID&, double)>;
// Each record's result as soon as it is complete, in the order they complete, before the call returns.
using RecordResultHandler = std::function<void(const RecordResult&)>;
// No desired keys: every field, assets included.
using DesiredKeys = std::optional<std::vector<std::string>>;

// The page size left to the server.
inline constexpr int maximumResults = 0;

class PublicDatabase {
public:
    virtual ~PublicDatabase() = default;

    // One result per name, in the order asked; a missing record is an "unknown item" (code 11).
    virtual std::vector<RecordResult> fetchRecords(const std::vector<RecordID>& ids, const DesiredKeys& desiredKeys,
        const RecordProgress& progress = {}, const RecordResultHandler& perRecord = {})
        = 0;
    // Throws CloudError with unknownItem when the record does not exist.
    virtual Record fetchRecord(const RecordID& id) = 0;
    virtual QueryPage query(const Query& query, const DesiredKeys& desiredKeys, int resultsLimit) = 0;
    virtual QueryPage continueQuery(const QueryCursor& cursor, const DesiredKeys& desiredKeys, int resultsLimit) = 0;
    // Atomic: all records are saved and deleted, or none and the call fails.
    virtual ModifyResult modify(const std::vector<Record>& saves, const std::vector<RecordID>& deletes,
        SavePolicy policy, bool atomic, const RecordProgress& progress = {})
        = 0;
    // At shutdown: the fetches under way end at once as a network failure, keeping no partial file,
    // and later ones fail the same way. Back ends whose calls end quickly need not stop.
    virtual void stopTransfers() { }
};

} // namespace Cloud

// A game's database of a container: its public one, or the signed-in user's private one. Calls
// block; fetch progress and per-record results run on the calling thread before the call returns.
#pragma once

#include "PublicDatabase.h"
#include "TypedRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Cloud {

enum class DatabaseScope { publicScope,
    privateScope };

// The platform's numbers.
enum class AccountStatus : int { couldNotDetermine = 0,
    available = 1,
    restricted = 2,
    noAccount = 3 };

struct TypedRecordResult {
    TypedRecordID recordID;
    std::optional<TypedRecord> record;
    std::optional<CloudError> error;
};

// (record, fraction 0…1) as a fetched record's assets arrive.
using TypedFetchProgress = std::function<void(const TypedRecordID&, double)>;
using TypedResultHandler = std::function<void(const TypedRecordResult&)>;

class RecordDatabase {
public:
    virtual ~RecordDatabase() = default;

    // One result per identifier, in the order asked: unknownItem for a missing record,
    // zoneNotFound for a missing zone. Each fetched asset is a readable local file.
    virtual std::vector<TypedRecordResult> fetch(const std::vector<TypedRecordID>& ids, const DesiredKeys& desiredKeys,
        const TypedFetchProgress& progress = {}, const TypedResultHandler& perRecord = {})
        = 0;
    // The stored record, with its new change tag and dates.
    virtual TypedRecord save(const TypedRecord& record) = 0;
    virtual void remove(const TypedRecordID& id) = 0;
    // Records of the type in the zone that the predicate (RecordPredicate) matches, by name.
    virtual std::vector<TypedRecord> query(const std::string& recordType, const std::string& predicate,
        const std::vector<TypedValue>& arguments, const ZoneID& zone)
        = 0;
    virtual void saveZone(const ZoneID& zone) = 0;
};

// The container of an identifier as a game sees it: its account status and its two databases.
// The folder store by default; the cloud server at $VYR_CLOUD_URL when that is set (writes with
// the token in $VYR_CLOUD_TOKEN, the user named by the server for $VYR_CLOUD_USER_TOKEN).
class RecordContainer {
public:
    virtual ~RecordContainer() = default;
    // Throws CloudError(invalidArguments) for an identifier that cannot name a container.
    static std::shared_ptr<RecordContainer> open(const std::string& identifier);

    virtual AccountStatus accountStatus() = 0;
    // A private database's calls fail with notAuthenticated when no one is signed in.
    virtual std::shared_ptr<RecordDatabase> database(DatabaseScope scope) = 0;
};

} // namespace Cloud

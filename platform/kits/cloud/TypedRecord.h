// The records of a game's databases: typed fields (numbers, text, dates, bytes, locations,
// references, asset files and lists of those), in zones of a public or a private database.
#pragma once

#include "CloudError.h"
#include "CloudRecord.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Cloud {

inline constexpr const char* defaultZoneName = "_defaultZone";
inline constexpr const char* defaultOwnerName = "__defaultOwner__";

struct ZoneID {
    std::string zoneName = defaultZoneName;
    std::string ownerName = defaultOwnerName;
    friend bool operator==(const ZoneID&, const ZoneID&) = default;
};

struct TypedRecordID {
    std::string recordName;
    ZoneID zone;
    friend bool operator==(const TypedRecordID&, const TypedRecordID&) = default;
};

struct Location {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const Location&, const Location&) = default;
};

struct Reference {
    TypedRecordID recordID;
    bool deleteSelf = false;
    friend bool operator==(const Reference&, const Reference&) = default;
};

struct Bytes {
    std::string bytes;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};

struct TypedValue;
using TypedList = std::vector<TypedValue>;

struct TypedValue {
    std::variant<double, std::string, Date, Bytes, Location, Reference, AssetFile, TypedList> value;
};

struct TypedRecord {
    std::string recordType;
    TypedRecordID recordID;
    // Set by the database on each save; a save of a record whose tag is not the stored one's is
    // refused (serverRecordChanged), so a new record cannot overwrite an existing one unseen.
    std::optional<std::string> changeTag;
    std::optional<Date> creationDate;
    std::optional<Date> modificationDate;
    std::optional<TypedRecordID> creatorUserRecordID;
    std::optional<TypedRecordID> lastModifiedUserRecordID;
    std::map<std::string, TypedValue> fields;
};

// Every asset of the record's fields and of their lists, in field order.
std::vector<AssetFile*> assetsOf(TypedRecord& record);

// The JSON form shared by the folder store and the wire. An asset is written by content hash and
// size; bytes are Base64. Readers throw CloudError(invalidArguments) on any malformed part.
nlohmann::json zoneToJson(const ZoneID& zone);
ZoneID zoneFromJson(const nlohmann::json& json);
nlohmann::json typedRecordIDToJson(const TypedRecordID& id);
TypedRecordID typedRecordIDFromJson(const nlohmann::json& json);
nlohmann::json typedValueToJson(const TypedValue& value);
// Lists hold no lists.
TypedValue typedValueFromJson(const nlohmann::json& json, bool listAllowed = true);
nlohmann::json typedRecordToJson(const TypedRecord& record);
TypedRecord typedRecordFromJson(const nlohmann::json& json);

} // namespace Cloud

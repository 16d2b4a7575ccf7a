/*
 * Describes a stored asset and converts it from cloud records and to and from JSON. The two
 * readers differ: a record with absent fields still gives an info with empty or zero values, while
 * incomplete JSON throws JSONDecodingError. The list functions at the end combine many infos into
 * sums, paths or a latest date.
 */
#include "AssetInfo.h"

#include "QDDate.h"
#include "QDJSONCoding.h"

#include <algorithm>
#include <limits>

AssetInfo::AssetInfo(std::string path, std::string hash, std::uint64_t bytes, std::string type,
    Date cloudModificationDate, std::string hashpath)
    : path(std::move(path))
    , hash(std::move(hash))
    , bytes(bytes)
    , type(std::move(type))
    , cloudModificationDate(cloudModificationDate)
    , hashpath(std::move(hashpath))
{
}

// A delegating constructor cannot initialise further members, so the progress is copied in the
// body.
AssetInfo::AssetInfo(const AssetInfo& other)
    : AssetInfo(other.path, other.hash, other.bytes, other.type, other.cloudModificationDate, other.hashpath)
{
    progress_.store(other.progress());
}

Date AssetInfo::distantPast()
{
    // The smallest Date, so any later date wins a comparison with it.
    return Date::min();
}

Date dateFromCloud(Cloud::Date date)
{
    return QDDate::fromTimestamp(Cloud::unixSeconds(date));
}

Cloud::Date cloudDate(Date date)
{
    return Cloud::dateFromUnixSeconds(QDDate::timestamp(date));
}

std::shared_ptr<AssetInfo> AssetInfo::fromRecord(const Cloud::Record& record)
{
    // A null pointer here means no usable field, and a default takes its place below. The path
    // comes from the record name, not from the "path" field that Asset::ckRecord also writes.
    const std::string* hash = record.string("hash");
    const std::int64_t* bytes = record.integer("bytes");
    const std::string* hashpath = record.string("hashpath");
    // A negative size becomes 0; cast directly, -1 would turn into 18446744073709551615.
    return std::make_shared<AssetInfo>(
        record.recordName(), hash ? *hash : std::string(), bytes && *bytes >= 0 ? static_cast<std::uint64_t>(*bytes) : 0,
        record.recordType, record.modificationDate ? dateFromCloud(*record.modificationDate) : distantPast(),
        hashpath ? *hashpath : std::string());
}

std::uint64_t AssetInfo::progressBytes() const
{
    const double value = std::clamp(progress(), 0.0, 1.0);
    return static_cast<std::uint64_t>(value * static_cast<double>(bytes));
}

// Writes the same keys that assetInfoFromJson requires, so change both together. Progress is not
// stored.
void to_json(nlohmann::json& json, const AssetInfo& info)
{
    json = nlohmann::json::object();
    json["path"] = info.path;
    json["hash"] = info.hash;
    json["bytes"] = info.bytes;
    json["type"] = info.type;
    json["hashpath"] = info.hashpath;
    json["cloudModificationDate"] = QDJSON::encodeDate(info.cloudModificationDate);
}

namespace {

// Returns a reference into the given json, which must outlive it. The key is checked first because
// the const operator[] must not be used with a missing key; a JSON null counts as missing.
const nlohmann::json& required(const nlohmann::json& json, const char* key)
{
    if (!json.is_object() || !json.contains(key) || json[key].is_null()) {
        throw JSONDecodingError(std::string("asset info without \"") + key + "\"");
    }
    return json[key];
}

std::string text(const nlohmann::json& json, const char* key)
{
    const auto& value = required(json, key);
    if (!value.is_string()) {
        throw JSONDecodingError(std::string("asset info \"") + key + "\" is not text");
    }
    return value.get<std::string>();
}

} // namespace

// AssetCache::isCurrent takes an exception from here as having nothing to compare and serves the
// file, so stricter checks would exempt more files from comparison.
std::shared_ptr<AssetInfo> assetInfoFromJson(const nlohmann::json& json)
{
    const auto& bytes = required(json, "bytes");
    // Refuses negative and fractional numbers, which get() would otherwise convert silently.
    if (!bytes.is_number_unsigned()) {
        throw JSONDecodingError("asset info \"bytes\" is not an unsigned integer");
    }
    return std::make_shared<AssetInfo>(text(json, "path"), text(json, "hash"), bytes.get<std::uint64_t>(),
        text(json, "type"), QDJSON::decodeDate(required(json, "cloudModificationDate")),
        text(json, "hashpath"));
}

std::uint64_t totalBytes(const AssetInfos& infos)
{
    std::uint64_t sum = 0;
    for (const auto& info : infos) {
        sum += info->bytes;
    }
    return sum;
}

std::uint64_t totalProgressBytes(const AssetInfos& infos)
{
    std::uint64_t sum = 0;
    for (const auto& info : infos) {
        sum += info->progressBytes();
    }
    return sum;
}

std::vector<std::string> paths(const AssetInfos& infos)
{
    std::vector<std::string> out;
    for (const auto& info : infos) {
        out.push_back(info->path);
    }
    return out;
}

Date latestCloudModificationDate(const AssetInfos& infos)
{
    // An empty list therefore gives the distant past.
    Date latest = AssetInfo::distantPast();
    for (const auto& info : infos) {
        latest = std::max(latest, info->cloudModificationDate);
    }
    return latest;
}

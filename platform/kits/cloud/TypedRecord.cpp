/*
 * Converts typed records, with their IDs, zones and field values, to JSON and back. Each value is
 * written as an object with a single tag that names its kind, and the reader picks the branch by
 * that tag, so the two directions must change together. Reading goes from the record down through
 * its ID and zone to each field, and the first bad part ends the whole read. Assets are also
 * collected here for callers that work on them in place.
 */
#include "TypedRecord.h"

#include "Base64.h"
#include "RecordJson.h"

namespace Cloud {

using nlohmann::json;

using namespace RecordFields;

namespace {

double number(const json& object, const char* key)
{
    const json& value = member(object, key);
    if (!value.is_number()) {
        malformed(std::string("\"") + key + "\" is not a number");
    }
    return value.get<double>();
}

} // namespace

// The pointers lead into the record itself, so they hold only while its fields and lists are not
// removed or resized. One level of lists is searched, matching the reader, which refuses nested
// lists. A field "a" with an asset and a field "b" with asset, text, asset give three pointers: a,
// b[0], b[2].
std::vector<AssetFile*> assetsOf(TypedRecord& record)
{
    std::vector<AssetFile*> assets;
    for (auto& [key, value] : record.fields) {
        if (auto* asset = std::get_if<AssetFile>(&value.value)) {
            assets.push_back(asset);
        } else if (auto* items = std::get_if<TypedList>(&value.value)) {
            for (auto& item : *items) {
                if (auto* inner = std::get_if<AssetFile>(&item.value)) {
                    assets.push_back(inner);
                }
            }
        }
    }
    return assets;
}

json zoneToJson(const ZoneID& zone)
{
    return { { "zoneName", zone.zoneName }, { "ownerName", zone.ownerName } };
}

ZoneID zoneFromJson(const json& in)
{
    ZoneID zone { text(in, "zoneName"), text(in, "ownerName") };
    // An empty name is refused here rather than replaced by the defaults that ZoneID has for zones
    // built in code.
    if (zone.zoneName.empty() || zone.ownerName.empty()) {
        malformed("empty zone");
    }
    return zone;
}

json typedRecordIDToJson(const TypedRecordID& id)
{
    return { { "recordName", id.recordName }, { "zone", zoneToJson(id.zone) } };
}

TypedRecordID typedRecordIDFromJson(const json& in)
{
    TypedRecordID id { text(in, "recordName"), zoneFromJson(member(in, "zone")) };
    if (id.recordName.empty()) {
        malformed("empty record name");
    }
    return id;
}

// Visits the variant and writes the alternative it holds. The tag is needed because the JSON types
// alone are ambiguous: numbers and dates are both JSON numbers, texts and Base64 bytes both JSON
// strings. The last branch takes whatever is not named above it, which is the list, so a new
// alternative needs a branch of its own.
json typedValueToJson(const TypedValue& value)
{
    return std::visit(
        [](const auto& inner) -> json {
            using T = std::decay_t<decltype(inner)>;
            if constexpr (std::is_same_v<T, double>) {
                // The double braces make a list of one pair, which the JSON library turns into an
                // object. Single braces would give the array ["number", 5.0], which the reader
                // refuses.
                return { { "number", inner } };
            } else if constexpr (std::is_same_v<T, std::string>) {
                return { { "string", inner } };
            } else if constexpr (std::is_same_v<T, Date>) {
                return { { "date", unixSeconds(inner) } };
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return { { "data", base64Encode(inner.bytes) } };
            } else if constexpr (std::is_same_v<T, Location>) {
                return { { "location", { { "latitude", inner.latitude }, { "longitude", inner.longitude } } } };
            } else if constexpr (std::is_same_v<T, Reference>) {
                return { { "reference", { { "recordID", typedRecordIDToJson(inner.recordID) }, { "deleteSelf", inner.deleteSelf } } } };
            } else if constexpr (std::is_same_v<T, AssetFile>) {
                return { { "asset", { { "hash", inner.contentHash }, { "size", inner.size } } } };
            } else {
                // Starts as an array rather than null, so that an empty list is written as [] and
                // passes the reader's array check.
                json items = json::array();
                for (const auto& item : inner) {
                    items.push_back(typedValueToJson(item));
                }
                return { { "list", items } };
            }
        },
        value.value);
}

TypedValue typedValueFromJson(const json& in, bool listAllowed)
{
    // The object test must come first: a plain JSON number also has size 1, but its iterator has
    // no key, so key() below would throw the library's own exception.
    if (!in.is_object() || in.size() != 1) {
        malformed("field value");
    }
    const auto first = in.begin();
    const std::string& tag = first.key();
    const auto& inner = first.value();
    // Tag and JSON type are tested together here, so {"number": "5"} matches no branch and falls
    // through to the error at the end, which names the tag.
    if (tag == "number" && inner.is_number()) {
        return { inner.get<double>() };
    }
    if (tag == "string" && inner.is_string()) {
        return { inner.get<std::string>() };
    }
    if (tag == "date" && inner.is_number()) {
        return { dateFromUnixSeconds(inner.get<double>()) };
    }
    if (tag == "data" && inner.is_string()) {
        auto bytes = base64Decode(inner.get<std::string>());
        if (!bytes) {
            malformed("data is not Base64");
        }
        return { Bytes { std::move(*bytes) } };
    }
    if (tag == "location") {
        return { Location { number(inner, "latitude"), number(inner, "longitude") } };
    }
    if (tag == "reference") {
        const json& deleteSelf = member(inner, "deleteSelf");
        if (!deleteSelf.is_boolean()) {
            malformed("\"deleteSelf\" is not a boolean");
        }
        return { Reference { typedRecordIDFromJson(member(inner, "recordID")), deleteSelf.get<bool>() } };
    }
    if (tag == "asset") {
        AssetFile asset;
        asset.contentHash = text(inner, "hash");
        const json& size = member(inner, "size");
        // The parser stores only whole numbers without a sign as unsigned, so a size of 1024
        // passes while -1 and 1024.0 are refused before the conversion.
        if (!isContentHash(asset.contentHash) || !size.is_number_unsigned()) {
            malformed("asset");
        }
        asset.size = size.get<std::uint64_t>();
        return { asset };
    }
    if (tag == "list" && inner.is_array() && listAllowed) {
        TypedList items;
        for (const auto& item : inner) {
            // Passing false keeps the recursion one level deep: in {"list": [{"number": 1},
            // {"list": []}]} the second item skips this branch and ends in the error below, which
            // fails the whole value.
            items.push_back(typedValueFromJson(item, false));
        }
        return { std::move(items) };
    }
    malformed("field value \"" + tag + "\"");
}

json typedRecordToJson(const TypedRecord& record)
{
    // An explicit object, so that a record without fields is written with {} and not null, which
    // the reader would refuse.
    json fields = json::object();
    for (const auto& [key, value] : record.fields) {
        fields[key] = typedValueToJson(value);
    }
    json out = { { "recordType", record.recordType }, { "recordID", typedRecordIDToJson(record.recordID) }, { "fields", fields } };
    // Unset optionals are left out altogether, and the reader leaves an optional unset when its
    // key is missing.
    if (record.changeTag) {
        out["changeTag"] = *record.changeTag;
    }
    if (record.creationDate) {
        out["creationDate"] = unixSeconds(*record.creationDate);
    }
    if (record.modificationDate) {
        out["modificationDate"] = unixSeconds(*record.modificationDate);
    }
    if (record.creatorUserRecordID) {
        out["creatorUserRecordID"] = typedRecordIDToJson(*record.creatorUserRecordID);
    }
    if (record.lastModifiedUserRecordID) {
        out["lastModifiedUserRecordID"] = typedRecordIDToJson(*record.lastModifiedUserRecordID);
    }
    return out;
}

TypedRecord typedRecordFromJson(const json& in)
{
    TypedRecord record;
    record.recordType = text(in, "recordType");
    record.recordID = typedRecordIDFromJson(member(in, "recordID"));
    if (in.contains("changeTag")) {
        record.changeTag = text(in, "changeTag");
    }
    // Only a missing key means unset: a "creationDate" of null is still contained, reaches
    // number() and is refused.
    if (in.contains("creationDate")) {
        record.creationDate = dateFromUnixSeconds(number(in, "creationDate"));
    }
    if (in.contains("modificationDate")) {
        record.modificationDate = dateFromUnixSeconds(number(in, "modificationDate"));
    }
    if (in.contains("creatorUserRecordID")) {
        // On a const object, operator[] requires the key to exist, so the contains() check above
        // must stay.
        record.creatorUserRecordID = typedRecordIDFromJson(in["creatorUserRecordID"]);
    }
    if (in.contains("lastModifiedUserRecordID")) {
        record.lastModifiedUserRecordID = typedRecordIDFromJson(in["lastModifiedUserRecordID"]);
    }
    const json& fields = member(in, "fields");
    // Without this check an array would pass, because items() on an array yields its indexes as
    // keys and the fields would be named "0", "1" and so on.
    if (!fields.is_object()) {
        malformed("\"fields\" is not an object");
    }
    for (const auto& [key, value] : fields.items()) {
        record.fields[key] = typedValueFromJson(value);
    }
    return record;
}

} // namespace Cloud

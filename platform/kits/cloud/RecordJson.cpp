/*
 * Converts records, errors, per-record results and desired keys to JSON and back. Writing trusts
 * the C++ types, whereas reading checks each part it uses and reports a bad one through malformed,
 * which throws. The forms nest: a result contains a record or an error, and a record contains
 * fields that each name their own kind. Errors read from JSON are returned as values, so only a
 * malformed form throws.
 */
#include "RecordJson.h"

#include <cctype>

namespace Cloud {

using nlohmann::json;

namespace RecordFields {

void malformed(const std::string& what)
{
    throw CloudError(ErrorCode::invalidArguments, "Malformed record data: " + what);
}

// The reference points into the given object, which must outlive it. The check is also what makes
// the lookup valid, as operator[] on a const object requires the key to exist.
const json& member(const json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key)) {
        malformed(std::string("missing \"") + key + "\"");
    }
    return object[key];
}

std::string text(const json& object, const char* key)
{
    const json& value = member(object, key);
    if (!value.is_string()) {
        malformed(std::string("\"") + key + "\" is not text");
    }
    return value.get<std::string>();
}

} // namespace RecordFields

using namespace RecordFields;

namespace {

std::uint64_t unsignedNumber(const json& value, const char* key)
{
    // The library keeps parsed non-negative integers as unsigned, but a value built in code from a
    // signed integer stays signed; the second test admits those. -1 and 2.0 are refused.
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        malformed(std::string("\"") + key + "\" is not a size");
    }
    return value.get<std::uint64_t>();
}

} // namespace

bool isContentHash(const std::string& text)
{
    if (text.size() != 64) {
        return false;
    }
    // Only lower-case digits pass, so a hash has one accepted spelling and can be compared as
    // plain text.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// "Level_2" passes; "2Level", "_Level" and the empty text do not, and 255 characters is the
// longest accepted. The casts keep negative chars away from the character tests.
bool isRecordType(const std::string& text)
{
    if (text.empty() || text.size() > 255 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

json recordToJson(const Record& record)
{
    json fields = json::object();
    // Each value is wrapped in an object naming its kind, so the text "3" becomes {"string": "3"}
    // and the integer 3 becomes {"int": 3}, and they stay distinct when read back.
    for (const auto& [key, value] : record.fields) {
        if (const auto* string = std::get_if<std::string>(&value)) {
            fields[key] = { { "string", *string } };
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            fields[key] = { { "int", *integer } };
        } else {
            const auto& asset = std::get<AssetFile>(value);
            fields[key] = { { "asset", { { "hash", asset.contentHash }, { "size", asset.size } } } };
        }
    }
    json out = { { "recordType", record.recordType }, { "recordName", record.recordName() }, { "fields", fields } };
    // The date is left out rather than written as null, since recordFromJson refuses a date that
    // is present but not a number.
    if (record.modificationDate) {
        out["modificationDate"] = unixSeconds(*record.modificationDate);
    }
    return out;
}

Record recordFromJson(const json& in)
{
    Record record(text(in, "recordType"), text(in, "recordName"));
    if (in.contains("modificationDate")) {
        const json& date = in["modificationDate"];
        if (!date.is_number()) {
            malformed("\"modificationDate\" is not a number");
        }
        record.modificationDate = dateFromUnixSeconds(date.get<double>());
    }
    const json& fields = member(in, "fields");
    if (!fields.is_object()) {
        malformed("\"fields\" is not an object");
    }
    for (const auto& [key, value] : fields.items()) {
        // Exactly one member is required, so a field cannot claim two kinds. A known kind with
        // content of the wrong type, such as {"int": "3"}, falls through to the last branch and is
        // refused.
        if (!value.is_object() || value.size() != 1) {
            malformed("field \"" + key + "\"");
        }
        if (value.contains("string") && value["string"].is_string()) {
            record.fields[key] = value["string"].get<std::string>();
        } else if (value.contains("int") && value["int"].is_number_integer()) {
            record.fields[key] = value["int"].get<std::int64_t>();
        } else if (value.contains("asset")) {
            const json& asset = value["asset"];
            // Only the hash and the size are filled in; the caller has to obtain the local file
            // separately.
            AssetFile file;
            file.contentHash = text(asset, "hash");
            if (!isContentHash(file.contentHash)) {
                malformed("asset hash of \"" + key + "\"");
            }
            file.size = unsignedNumber(member(asset, "size"), "size");
            record.fields[key] = file;
        } else {
            malformed("field \"" + key + "\"");
        }
    }
    return record;
}

json errorToJson(const CloudError& error)
{
    return { { "code", error.codeNumber() }, { "message", error.what() } };
}

CloudError errorFromJson(const json& in)
{
    const json& code = member(in, "code");
    if (!code.is_number_integer()) {
        malformed("error code");
    }
    return CloudError(static_cast<ErrorCode>(code.get<int>()), text(in, "message"));
}

// A record takes precedence over an error. A result with neither carries only its name, which
// resultFromJson refuses.
json resultToJson(const RecordResult& result)
{
    json out = { { "recordName", result.recordID.recordName } };
    if (result.record) {
        out["record"] = recordToJson(*result.record);
    } else if (result.error) {
        out["error"] = errorToJson(*result.error);
    }
    return out;
}

RecordResult resultFromJson(const json& in)
{
    RecordResult result;
    result.recordID.recordName = text(in, "recordName");
    if (in.contains("record")) {
        result.record = recordFromJson(in["record"]);
    } else if (in.contains("error")) {
        result.error = errorFromJson(in["error"]);
    } else {
        malformed("result without record or error");
    }
    return result;
}

// Null means no restriction, while an empty array is a list that names no keys; the two must stay
// apart on the way back.
json desiredKeysToJson(const DesiredKeys& keys)
{
    return keys ? json(*keys) : json(nullptr);
}

DesiredKeys desiredKeysFromJson(const json& in)
{
    if (in.is_null()) {
        return std::nullopt;
    }
    if (!in.is_array()) {
        malformed("desired keys");
    }
    std::vector<std::string> keys;
    for (const auto& key : in) {
        if (!key.is_string()) {
            malformed("desired key");
        }
        keys.push_back(key.get<std::string>());
    }
    return keys;
}

} // namespace Cloud

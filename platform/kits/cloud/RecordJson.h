// The JSON form of records, cursors' queries and errors, shared by the folder store and the HTTP wire.
// An asset is written by content hash and size; its local file is not part of the form.
#pragma once

#include "CloudError.h"
#include "CloudRecord.h"
#include "PublicDatabase.h"

#include <nlohmann/json.hpp>

namespace Cloud {

nlohmann::json recordToJson(const Record& record);
// Throws CloudError(invalidArguments) on any malformed part.
Record recordFromJson(const nlohmann::json& json);

nlohmann::json errorToJson(const CloudError& error);
CloudError errorFromJson(const nlohmann::json& json);

nlohmann::json resultToJson(const RecordResult& result);
RecordResult resultFromJson(const nlohmann::json& json);

nlohmann::json desiredKeysToJson(const DesiredKeys& keys);
DesiredKeys desiredKeysFromJson(const nlohmann::json& json);

bool isContentHash(const std::string& text);
// Record types are identifiers: letters, digits and "_", starting with a letter.
bool isRecordType(const std::string& text);

// The readers of the record forms' fields: each throws CloudError(invalidArguments),
// "Malformed record data: …", when the field is missing or of another type.
namespace RecordFields {

[[noreturn]] void malformed(const std::string& what);
const nlohmann::json& member(const nlohmann::json& object, const char* key);
std::string text(const nlohmann::json& object, const char* key);

} // namespace RecordFields

} // namespace Cloud

// The packages' default JSON coding: compact output (keys in the JSON library's order), dates as
// seconds since 2001-01-01 00:00:00 UTC, bytes as Base64 text; non-finite numbers cannot be encoded.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "QDBoundedJSON.h"
#include "QDFoundation.h"

// Encoding failed (a number that is not finite); the message names the offending value's place.
class JSONEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decoding failed: malformed JSON, a missing key or a value of another kind.
class JSONDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace QDJSON {

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
inline constexpr double referenceDateOffset = 978307200.0;

nlohmann::json encodeDate(Date date);
Date decodeDate(const nlohmann::json& value);
nlohmann::json encodeData(const Data& bytes);
Data decodeData(const nlohmann::json& value);

std::string base64Encode(const Data& bytes);
// Throws JSONDecodingError on text that is not padded standard Base64.
Data base64Decode(std::string_view text);

// Compact text of a JSON value; throws JSONEncodingError on a non-finite number.
Data encode(const nlohmann::json& value);
// The deepest nesting of arrays and objects that parse accepts.
constexpr int maxParseDepth = QDBoundedJSON::maxDepth;

// The bounded reader's document; throws JSONDecodingError on malformed JSON and on JSON nested
// deeper than maxParseDepth.
nlohmann::json parse(std::string_view text);
nlohmann::json parse(const Data& bytes);

template <class T>
Data encodeObject(const T& object)
{
    return encode(nlohmann::json(object));
}

// Decodes strictly through the type's from_json; any failure becomes JSONDecodingError.
template <class T>
T decodeObject(const Data& bytes)
{
    nlohmann::json value = parse(bytes);
    try {
        return value.get<T>();
    } catch (const nlohmann::json::exception& error) {
        throw JSONDecodingError(error.what());
    }
}

} // namespace QDJSON

// Lenient reads of JSON object fields: a missing key, a null, another JSON kind or a number the
// target cannot hold gives the default and never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "QDFoundation.h"

std::string decodeString(const nlohmann::json& object, std::string_view key);
long long decodeInt(const nlohmann::json& object, std::string_view key);
float decodeFloat(const nlohmann::json& object, std::string_view key);
bool decodeBool(const nlohmann::json& object, std::string_view key);
// Seconds.
std::optional<double> decodeOptionalTimeInterval(const nlohmann::json& object, std::string_view key);
// A number of seconds since 1970-01-01 00:00:00 UTC.
std::optional<Date> decodeOptionalDateFromTimestamp(const nlohmann::json& object, std::string_view key);

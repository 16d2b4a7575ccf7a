/*
 * Reads single fields from a JSON object and falls back to a default or an absent value when the
 * field does not fit. Lookup goes through field, numeric reads add the kind check in number, and
 * each reader then applies the range rule of its target type.
 */
#include "QDLenientJSON.h"

#include <cfloat>
#include <cmath>

#include "QDDate.h"

namespace {

// The pointer refers into the object passed in, so it is valid only while that object lives
// unchanged. A value that is not an object counts as having no keys.
const nlohmann::json* field(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const nlohmann::json* number(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = field(object, key);
    return value && value->is_number() ? value : nullptr;
}

} // namespace

std::string decodeString(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = field(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

long long decodeInt(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = number(object, key);
    if (!value)
        return 0;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    // The library's parser stores non-negative integers as unsigned, so this is the usual path for
    // them. 9223372036854775808 is one past the signed range and gives 0.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        return unsignedValue <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<long long>(unsignedValue) : 0;
    }
    // Whole reals are accepted: 3.0 gives 3, while 3.5 gives 0.
    const double real = value->get<double>();
    // -2^63 is exact; 2^63 is the first value past the range.
    if (std::trunc(real) != real || real < -9223372036854775808.0 || real >= 9223372036854775808.0)
        return 0;
    return static_cast<long long>(real);
}

float decodeFloat(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = number(object, key);
    if (!value)
        return 0.0f;
    const double real = value->get<double>();
    // The range is checked before narrowing. NaN fails the comparison and so gives 0 as well.
    return std::fabs(real) <= FLT_MAX ? static_cast<float>(real) : 0.0f;
}

bool decodeBool(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = field(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<double> decodeOptionalTimeInterval(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = number(object, key);
    if (!value)
        return std::nullopt;
    return value->get<double>();
}

std::optional<Date> decodeOptionalDateFromTimestamp(const nlohmann::json& object, std::string_view key)
{
    const std::optional<double> seconds = decodeOptionalTimeInterval(object, key);
    if (!seconds)
        return std::nullopt;
    return QDDate::fromTimestamp(*seconds);
}

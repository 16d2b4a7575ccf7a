// The one reader of outside JSON text, for the menus and the engine alike. Copying, comparing and
// writing a tree recurse once per level, so documents nested deeper than maxDepth are refused.
// Header-only, so that each side builds it with its own RTTI setting.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace QDBoundedJSON {

// The deepest nesting of arrays and objects that parse accepts.
constexpr int maxDepth = 512;

// The document, or a discarded value (is_discarded()) when the text is malformed or nested too
// deep, with the reason in `reason`.
inline nlohmann::json parse(std::string_view text, std::string* reason = nullptr)
{
    bool tooDeep = false;
    // Past the bound every value is dropped unbuilt; the rest of the text is still read through.
    const auto bound = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::array_start || event == nlohmann::json::parse_event_t::object_start;
        if (opens && depth >= maxDepth) // depth counts the levels around the one that opens
            tooDeep = true;
        return !tooDeep;
    };
    try {
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), bound);
        if (!tooDeep)
            return value;
        if (reason)
            *reason = "JSON is nested more than " + std::to_string(maxDepth) + " levels deep";
    } catch (const nlohmann::json::exception& error) {
        if (reason)
            *reason = error.what();
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

// The object's number field as T, else the fallback: when the field is missing, is no number, or
// is a number T cannot hold (NaN or a damaged 1e300 must never reach an undefined conversion).
template <typename T>
T numberOr(const nlohmann::json& object, const char* key, T fallback)
{
    const auto found = object.is_object() ? object.find(key) : object.end();
    if (found == object.end() || !found->is_number())
        return fallback;
    if constexpr (std::is_floating_point_v<T>) {
        const double value = found->template get<double>();
        return value >= -static_cast<double>(std::numeric_limits<T>::max()) && value <= static_cast<double>(std::numeric_limits<T>::max())
            ? static_cast<T>(value)
            : fallback;
    } else {
        if (found->is_number_unsigned()) {
            const auto value = found->template get<std::uint64_t>();
            return value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()) ? static_cast<T>(value) : fallback;
        }
        if (found->is_number_integer()) {
            const auto value = found->template get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>)
                return value >= 0 && static_cast<std::uint64_t>(value) <= std::numeric_limits<T>::max() ? static_cast<T>(value) : fallback;
            else
                return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max() ? static_cast<T>(value) : fallback;
        }
        const double value = found->template get<double>();
        // Both bounds are powers of two, so they are exact as doubles.
        const double lowest = static_cast<double>(std::numeric_limits<T>::min());
        const double pastHighest = (static_cast<double>(std::numeric_limits<T>::max() / 2) + 1.0) * 2.0;
        return value >= lowest && value < pastHighest ? static_cast<T>(value) : fallback;
    }
}

} // namespace QDBoundedJSON

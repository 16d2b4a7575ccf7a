// The one reader of outside JSON text, for the menus and the engine alike. Copying, comparing and
// writing a tree recurse once per level, so documents nested deeper than maxDepth are refused.
// Header-only, so that each side builds it with its own RTTI setting.
#pragma once

#include <string>
#include <string_view>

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

} // namespace QDBoundedJSON

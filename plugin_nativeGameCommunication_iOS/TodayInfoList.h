// The Today screen's list block as the menu settings carry it: kept whole, as the game sent it,
// until the Today screen reads its keys.
#pragma once

#include <nlohmann/json.hpp>

struct TodayInfo {
    struct List {
        nlohmann::json object = nlohmann::json::object();
        bool operator==(const List&) const = default;
    };
};

// Throws JSONDecodingError when the value is not an object.
void from_json(const nlohmann::json& json, TodayInfo::List& list);
void to_json(nlohmann::json& json, const TodayInfo::List& list);

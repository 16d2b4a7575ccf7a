// The game's answer to a level chosen for play: the level's id and its pattern image on disk.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

struct PatternMessage {
    std::string id;
    std::string image;

    // Compact JSON with every "/" written as "\/", as the game's reader expects.
    std::string encoded() const;
    // Throws nlohmann::json errors when a key is missing or is not text.
    static PatternMessage decoded(const std::string& text);

    bool operator==(const PatternMessage&) const = default;
};

void to_json(nlohmann::json& json, const PatternMessage& message);
void from_json(const nlohmann::json& json, PatternMessage& message);

// The menu's launch settings from the game's "showMenu" message, passed to every menu screen.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TodayInfo.h"

struct Settings {
    std::string language;
    std::string tab;
    std::string load;
    std::string search;
    std::map<std::string, double> progress;
    std::vector<std::string> locked;
    std::vector<std::string> favorites;
    bool overlay = false;
    std::optional<TodayInfo::List> aroundTheWorld;
    std::optional<std::string> levelsFile;

    bool isLocked(const std::string& id) const;
    double progressFor(const std::string& id) const;

    // The process-wide settings of the menu being shown; absent at start. The level provider reads
    // its levelsFile.
    static std::optional<Settings> current();
    static void setCurrent(std::optional<Settings> settings);

    bool operator==(const Settings&) const = default;
};

// Throws JSONDecodingError only when the value is not an object; each key falls back to its default.
void from_json(const nlohmann::json& json, Settings& settings);
void to_json(nlohmann::json& json, const Settings& settings);

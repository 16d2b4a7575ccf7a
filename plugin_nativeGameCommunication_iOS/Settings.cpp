/*
 * Reads and writes the menu's launch settings as JSON and holds the process-wide copy behind a
 * mutex. Reading goes key by key, and a key that does not fit becomes empty or absent without
 * disturbing the others. Decoding does not touch the process-wide copy; that changes only through
 * setCurrent.
 */
#include "Settings.h"

#include <algorithm>
#include <mutex>

#include "QDJSONCoding.h"
#include "QDLenientJSON.h"

namespace {

std::mutex currentMutex;
std::optional<Settings> currentSettings;

// Gives null only for an absent key. A key holding JSON null still yields a pointer, so callers
// check the type as well. The pointer refers into object and lives no longer than it.
const nlohmann::json* field(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::map<std::string, double> decodeProgress(const nlohmann::json& object)
{
    const nlohmann::json* value = field(object, "progress");
    if (!value || !value->is_object())
        return {};
    std::map<std::string, double> progress;
    for (const auto& [id, number] : value->items()) {
        // One bad entry discards the whole map: {"a": 0.5, "b": "x"} reads as no progress at all,
        // not as a alone. decodeTexts treats its arrays the same way.
        if (!number.is_number())
            return {};
        progress.emplace(id, number.get<double>());
    }
    return progress;
}

std::vector<std::string> decodeTexts(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = field(object, key);
    if (!value || !value->is_array())
        return {};
    std::vector<std::string> texts;
    for (const auto& element : *value) {
        if (!element.is_string())
            return {};
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

} // namespace

bool Settings::isLocked(const std::string& id) const
{
    return std::find(locked.begin(), locked.end(), id) != locked.end();
}

double Settings::progressFor(const std::string& id) const
{
    // A level without an entry counts as not started, which is 0.
    const auto found = progress.find(id);
    return found == progress.end() ? 0 : found->second;
}

std::optional<Settings> Settings::current()
{
    // The copy is made under the lock, so the caller holds a snapshot that a later setCurrent does
    // not alter.
    std::lock_guard lock(currentMutex);
    return currentSettings;
}

void Settings::setCurrent(std::optional<Settings> settings)
{
    std::lock_guard lock(currentMutex);
    currentSettings = std::move(settings);
}

void from_json(const nlohmann::json& json, Settings& settings)
{
    if (!json.is_object())
        throw JSONDecodingError(std::string("Expected a settings object but found ") + json.type_name());
    settings.language = decodeString(json, "language");
    settings.tab = decodeString(json, "tab");
    settings.load = decodeString(json, "load");
    settings.search = decodeString(json, "search");
    settings.progress = decodeProgress(json);
    settings.locked = decodeTexts(json, "locked");
    settings.favorites = decodeTexts(json, "favorites");
    settings.overlay = decodeBool(json, "overlay");
    // The target may hold older values, so both optionals are cleared before their keys are looked
    // up.
    settings.aroundTheWorld.reset();
    if (const nlohmann::json* list = field(json, "aroundTheWorld")) {
        // A list that does not read leaves the entry out; the settings still read.
        try {
            settings.aroundTheWorld = list->get<TodayInfo::List>();
        } catch (const std::exception&) {
            settings.aroundTheWorld.reset();
        }
    }
    settings.levelsFile.reset();
    if (const nlohmann::json* file = field(json, "levelsFile"); file && file->is_string()) {
        settings.levelsFile = file->get<std::string>();
    }
}

void to_json(nlohmann::json& json, const Settings& settings)
{
    json = { { "language", settings.language }, { "tab", settings.tab }, { "load", settings.load },
        { "search", settings.search }, { "progress", settings.progress }, { "locked", settings.locked },
        { "favorites", settings.favorites }, { "overlay", settings.overlay } };
    // Absent optionals are left out rather than written as null.
    if (settings.aroundTheWorld)
        json["aroundTheWorld"] = *settings.aroundTheWorld;
    if (settings.levelsFile)
        json["levelsFile"] = *settings.levelsFile;
}

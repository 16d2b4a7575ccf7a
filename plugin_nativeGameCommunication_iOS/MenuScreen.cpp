/*
 * Turns the game's JSON message into a screen ready to present, tolerating bad input by falling
 * back to defaults. Both builders reduce the message to a JSON object, read their own fields from
 * it and merge its translations into the shared Localizer, so building a screen also changes the
 * texts other screens see.
 */
#include "MenuScreen.h"

#include <nlohmann/json.hpp>

#include "Localizer.h"
#include "QDBoundedJSON.h"

namespace {

nlohmann::json objectOrEmpty(const std::string& text)
{
    auto json = QDBoundedJSON::parse(text);
    // An array, number or text at the top level becomes an empty object, so the callers can look
    // up keys without checking the type.
    return json.is_object() ? json : nlohmann::json::object();
}

void mergeLocalizations(const nlohmann::json& document)
{
    const auto found = document.find("localizations");
    if (found == document.end() || !found->is_object())
        return;
    std::map<std::string, std::string> entries;
    // One value that is not a text spoils the whole table.
    for (const auto& [key, value] : found->items()) {
        // Returning before the merge keeps it all or nothing: {"a":"x","b":1} adds neither entry.
        if (!value.is_string())
            return;
        entries.emplace(key, value.get<std::string>());
    }
    Localizer::shared().merge(entries);
}

std::string textOr(const nlohmann::json& document, const char* key, std::string fallback)
{
    const auto found = document.find(key);
    return found != document.end() && found->is_string() ? found->get<std::string>() : fallback;
}

} // namespace

MenuScreen MenuScreen::gallery(const std::string& menuJson)
{
    MenuScreen screen;
    screen.kind = Kind::gallery;
    screen.json = menuJson;
    screen.blackBackground = true;
    const auto document = objectOrEmpty(menuJson);
    try {
        // Settings that cannot be read fall back to the defaults, and the translations are still
        // merged afterwards.
        screen.settings = document.get<Settings>();
    } catch (const std::exception&) {
        screen.settings = Settings {};
    }
    mergeLocalizations(document);
    return screen;
}

MenuScreen MenuScreen::download(const std::string& loadLevelJson)
{
    MenuScreen screen;
    screen.kind = Kind::download;
    screen.json = loadLevelJson;
    const auto document = objectOrEmpty(loadLevelJson);
    mergeLocalizations(document);
    screen.levelId = textOr(document, "id", "");
    screen.language = textOr(document, "language", "en");
    return screen;
}

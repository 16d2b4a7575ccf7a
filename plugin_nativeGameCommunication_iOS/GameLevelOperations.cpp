/*
 * Reads meaning out of the raw text fields of a level record and builds indexes over lists of
 * levels. The day is parsed from the daily puzzle text on each call, and the day test, display
 * text and month key go through that one parse. Titles are looked up by language with a fall-back
 * to the plain title, which the text search also uses. The static functions take whole lists: one
 * merges localized titles into levels by path, the others key levels by a text field or collect
 * region names.
 */
#include "GameLevel.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "MenuDate.h"
#include "UnicodeText.h"

// Keeps only what stands before a 'T', so "2024-03-05T08:00" is parsed as "2024-03-05"; without a
// 'T' the whole text is parsed.
std::optional<Date> GameLevel::dailyPuzzleDate() const
{
    const std::string& text = fields_->dailyPuzzle;
    const std::string_view day = std::string_view(text).substr(0, text.find('T'));
    return MenuDate::parseDayKey(day);
}

// A level without a readable day is never today's.
bool GameLevel::isToday(Date now) const
{
    const auto date = dailyPuzzleDate();
    return date && MenuDate::isToday(*date, now);
}

std::string GameLevel::displayDate(const std::string& locale) const
{
    const auto date = dailyPuzzleDate();
    return date ? MenuDate::format(*date, "EEE MMM d, yyyy", locale) : "";
}

std::optional<std::string> GameLevel::monthKey() const
{
    const auto date = dailyPuzzleDate();
    if (!date)
        return std::nullopt;
    return MenuDate::monthKey(*date);
}

// Title table codes are compared with '_' in place of '-', so "pt-BR" looks for "pt_BR". An
// unlisted language gives the plain title, but a listed one may give an empty text, which
// localizedTitle() replaces. The reference points into this level's fields.
const std::string& GameLevel::localizedTitleEntry(const std::string& language) const
{
    std::string code = language;
    std::replace(code.begin(), code.end(), '-', '_');
    for (const auto& entry : localizedTitles()) {
        if (code == entry.language)
            return fields_.get()->*entry.field;
    }
    return fields_->title;
}

const std::string& GameLevel::localizedTitle(const std::string& language) const
{
    const std::string& entry = localizedTitleEntry(language);
    return entry.empty() ? fields_->title : entry;
}

// Finds the text anywhere in the shown title, the artist or a tag, with both sides lowercased. An
// empty search matches nothing.
bool GameLevel::matches(const std::string& search, const std::string& language) const
{
    if (search.empty())
        return false;
    const std::string needle = UnicodeText::lowercased(search);
    if (UnicodeText::contains(UnicodeText::lowercased(localizedTitle(language)), needle))
        return true;
    if (UnicodeText::contains(UnicodeText::lowercased(fields_->artist), needle))
        return true;
    const auto& tags = fields_->tags;
    return std::any_of(tags.begin(), tags.end(),
        [&](const std::string& tag) { return UnicodeText::contains(UnicodeText::lowercased(tag), needle); });
}

// Overwrites the localized titles in full, so an empty title in the other record also replaces a
// filled one here. Null leaves the level as it is.
void GameLevel::applyLocalizations(const GameLevel* other)
{
    if (!other)
        return;
    Fields& mine = edit();
    for (const auto& entry : localizedTitles())
        mine.*entry.field = other->fields().*entry.field;
}

std::vector<std::string> GameLevel::regionNames(const std::vector<GameLevel>& levels)
{
    // Composed UTF-8 bytes sort in code point order.
    std::set<std::string> names;
    for (const auto& level : levels) {
        if (auto name = level.regionName())
            names.insert(UnicodeText::canonical(*name));
    }
    return { names.begin(), names.end() };
}

std::map<std::string, GameLevel> GameLevel::levelsByPath(const std::vector<GameLevel>& levels)
{
    return levelsBy(levels, &Fields::path);
}

// Of levels with the same key the last one wins. Keys b, a, b sort to positions 1, 0, 2; position
// 0 is passed over because 2 has the same key, leaving a from position 1 and b from position 2.
std::map<std::string, GameLevel> GameLevel::levelsBy(const std::vector<GameLevel>& levels, std::string Fields::*field)
{
    // Sorting positions first lets the map be filled in key order, each insertion at its end.
    std::vector<std::uint32_t> order(levels.size());
    for (std::uint32_t position = 0; position < order.size(); ++position)
        order[position] = position;
    const auto key = [&](std::uint32_t position) -> const std::string& { return levels[position].operator->()->*field; };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::map<std::string, GameLevel> byKey;
    for (std::size_t index = 0; index < order.size(); ++index) {
        // Of equal keys the stable sort keeps input order, so the last of a run is the latest level.
        if (index + 1 < order.size() && key(order[index + 1]) == key(order[index]))
            continue;
        byKey.emplace_hint(byKey.end(), key(order[index]), levels[order[index]]);
    }
    return byKey;
}

std::vector<GameLevel> GameLevel::localizedLevels(std::vector<GameLevel> levels,
    const std::vector<GameLevel>& localizations)
{
    // Holds views and pointers into the localizations, which therefore must stay unchanged until
    // the loop below ends. When a path occurs twice, the later entry is used.
    std::unordered_map<std::string_view, const GameLevel*> byPath;
    byPath.reserve(localizations.size());
    for (const auto& entry : localizations)
        byPath.insert_or_assign(entry->path, &entry);
    for (auto& level : levels) {
        const auto found = byPath.find(level->path);
        level.applyLocalizations(found == byPath.end() ? nullptr : found->second);
    }
    return levels;
}

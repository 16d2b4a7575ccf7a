/*
 * Answers list queries by scanning the given levels from start to end and copying the matches into
 * a new list or map. The functions keep no state and leave their input unchanged; the present
 * moment comes in as an argument. Lists keep the input order except in pastDailyLevels, which
 * sorts.
 */
#include "GameLevelLists.h"

#include <algorithm>
#include <iostream>

#include "MenuDate.h"

namespace GameLevelLists {

namespace {

template <class Keep>
Levels filtered(const Levels& levels, Keep keep)
{
    Levels kept;
    std::copy_if(levels.begin(), levels.end(), std::back_inserter(kept), keep);
    return kept;
}

} // namespace

Levels levels(const Levels& levels, const std::string& artist, const std::string& path)
{
    return filtered(levels, [&](const GameLevel& level) { return level->artist == artist && level->path == path; });
}

std::optional<GameLevel> level(const Levels& levels, const std::string& folderOrPath)
{
    // Both comparisons are made on one level before the next is tried, so an earlier level
    // matching by path beats a later one matching by folder.
    const auto found = std::find_if(levels.begin(), levels.end(), [&](const GameLevel& level) {
        return level.levelFolder() == folderOrPath || level->path == folderOrPath;
    });
    if (found == levels.end())
        return std::nullopt;
    return *found;
}

Levels levels(const Levels& levels, const std::string& artist)
{
    return filtered(levels, [&](const GameLevel& level) { return level->artist == artist; });
}

Levels levels(const Levels& levels, const std::vector<std::string>& ids)
{
    Levels kept = filtered(levels, [&](const GameLevel& level) {
        // Ids are compared with the path, not the folder. Unknown ids are ignored and repeated ids
        // add nothing, but both count in the printed total: three ids with one unknown can print
        // "2 levels found for 3 ids".
        return std::find(ids.begin(), ids.end(), level->path) != ids.end();
    });
    std::cout << kept.size() << " levels found for " << ids.size() << " ids" << std::endl;
    return kept;
}

Levels levelsWithTag(const Levels& levels, const std::string& tag)
{
    return filtered(levels, [&](const GameLevel& level) {
        return std::find(level->tags.begin(), level->tags.end(), tag) != level->tags.end();
    });
}

std::optional<GameLevel> levelWithUUID(const Levels& levels, const std::string& uuid)
{
    const auto found = std::find_if(levels.begin(), levels.end(), [&](const GameLevel& level) { return level->uuid == uuid; });
    if (found == levels.end())
        return std::nullopt;
    return *found;
}

Levels nonDailyLevels(const Levels& levels, bool excludingAroundTheWorld)
{
    return filtered(levels, [&](const GameLevel& level) {
        // A weekly bonus level is left out even if it has no daily date. Levels with an aowGroup
        // are dropped only when the flag is set.
        return !level.dailyPuzzleDate() && !level->weeklyBonus && !(excludingAroundTheWorld && level->aowGroup);
    });
}

Levels pastDailyLevels(const Levels& levels, Date now)
{
    // Pointers avoid copying whole levels during the sort; they stay valid because the input list
    // is not changed here.
    std::vector<std::pair<Date, const GameLevel*>> dated;
    for (const auto& level : levels) {
        const auto date = level.dailyPuzzleDate();
        // A level dated exactly now is not yet past, though searchLevels already shows it.
        if (date && *date < now)
            dated.emplace_back(*date, &level);
    }
    // Dates 3, 5 and 5 with a bonus come out as 5 with the bonus, 5, 3. The stable sort keeps full
    // ties in input order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return (*a.second)->weeklyBonus.has_value() && !(*b.second)->weeklyBonus.has_value();
    });
    Levels sorted;
    sorted.reserve(dated.size());
    for (const auto& [date, level] : dated)
        sorted.push_back(*level);
    return sorted;
}

std::map<std::string, GameLevel> dailyLevels(const Levels& levels, std::optional<int> year, std::optional<int> month)
{
    std::map<std::string, GameLevel> byDay;
    for (const auto& level : levels) {
        const auto date = level.dailyPuzzleDate();
        if (!date)
            continue;
        const auto day = MenuDate::calendarDay(*date);
        if (!day)
            continue;
        // An absent year or month does not filter, so a month alone selects that month in every
        // year.
        if (year && day->year != *year)
            continue;
        if (month && day->month != *month)
            continue;
        std::string key = MenuDate::dayKey(*day);
        // The suffix gives the bonus level its own key, so it does not replace the ordinary level
        // of the same day.
        if (level->weeklyBonus)
            key += "-bonus";
        byDay.insert_or_assign(std::move(key), level);
    }
    return byDay;
}

Levels aroundTheWorldLevels(const Levels& levels)
{
    return filtered(levels, [](const GameLevel& level) { return level->aowGroup.has_value(); });
}

Levels searchLevels(const Levels& levels, const std::string& text, const std::string& language, Date now)
{
    // Empty text gives an empty result without asking matches, so a blank search does not depend
    // on how it treats "".
    if (text.empty())
        return {};
    return filtered(levels, [&](const GameLevel& level) {
        if (!level.matches(text, language))
            return false;
        const auto date = level.dailyPuzzleDate();
        // Levels without a daily date pass whenever the text matches.
        return !date || *date <= now;
    });
}

std::map<std::string, GameLevel> levelsByUUID(const Levels& levels)
{
    return GameLevel::levelsBy(levels, &GameLevel::Fields::uuid);
}

} // namespace GameLevelLists

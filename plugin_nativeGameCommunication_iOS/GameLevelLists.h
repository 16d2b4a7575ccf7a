// The catalogue's list queries as plain functions of a catalogue and the present moment; the level
// provider answers the screens with them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameLevel.h"

namespace GameLevelLists {

using Levels = std::vector<GameLevel>;

Levels levels(const Levels& levels, const std::string& artist, const std::string& path);
// The level folder is compared first, then the path.
std::optional<GameLevel> level(const Levels& levels, const std::string& folderOrPath);
Levels levels(const Levels& levels, const std::string& artist);
// In catalogue order; prints how many levels were found for how many ids.
Levels levels(const Levels& levels, const std::vector<std::string>& ids);
Levels levelsWithTag(const Levels& levels, const std::string& tag);
std::optional<GameLevel> levelWithUUID(const Levels& levels, const std::string& uuid);
Levels nonDailyLevels(const Levels& levels, bool excludingAroundTheWorld);
// Newest day first; on one day the weekly bonus level first.
Levels pastDailyLevels(const Levels& levels, Date now);
// Day keys "yyyy-MM-dd", and day key + "-bonus" for weekly bonus levels; later levels win.
std::map<std::string, GameLevel> dailyLevels(const Levels& levels, std::optional<int> year, std::optional<int> month);
Levels aroundTheWorldLevels(const Levels& levels);
// Matching levels except daily levels of days to come.
Levels searchLevels(const Levels& levels, const std::string& text, const std::string& language, Date now);
std::map<std::string, GameLevel> levelsByUUID(const Levels& levels);

} // namespace GameLevelLists

// The catalogue provider's interface: the catalogue and its look-ups by count, artist, path,
// folder, tag, uuid and day.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameLevel.h"
#include "Task.h"

// Queries return tasks, even the plain count, because an answer may have to wait for the catalogue
// to be loaded.
class GameLevelProviderProtocol {
public:
    using Levels = std::vector<GameLevel>;

    // Virtual, so that a provider can be destroyed through this interface.
    virtual ~GameLevelProviderProtocol() = default;

    virtual Kit::Task<Levels> levels() = 0;
    virtual Kit::Task<std::size_t> levelCount() = 0;
    virtual Kit::Task<Levels> levels(const std::string& artist, const std::string& path) = 0;
    // An absent value means that no level matched.
    virtual Kit::Task<std::optional<GameLevel>> level(const std::string& folderOrPath) = 0;
    virtual Kit::Task<Levels> levels(const std::string& artist) = 0;
    virtual Kit::Task<Levels> levelsWithTag(const std::string& tag) = 0;
    virtual Kit::Task<std::optional<GameLevel>> levelWithUUID(const std::string& uuid) = 0;
    virtual Kit::Task<Levels> pastDailyLevels() = 0;
    // The maps hold one level per key, so they can be smaller than the catalogue.
    virtual Kit::Task<std::map<std::string, GameLevel>> levelsByPath() = 0;
    virtual Kit::Task<std::map<std::string, GameLevel>> levelsByUUID() = 0;
};

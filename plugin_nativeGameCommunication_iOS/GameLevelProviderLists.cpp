/*
 * Answers the catalogue queries by running a plain list function over a freshly assembled
 * catalogue. Each query is a task that holds the executor, calls levelsIsolated() and passes the
 * result on, so no query works on a list kept from an earlier one. The static shortcuts forward to
 * the shared provider and return its task. For example, sharedLevels(artist) calls levels(artist),
 * which loads the catalogue and filters it with GameLevelLists::levels.
 */
#include "GameLevelProvider.h"

#include "GameLevelLists.h"

// Each query starts from the catalogue of the moment.
#define VYR_CATALOGUE_QUERY(...)                        \
    isolated([=](GameLevelProvider& self) {             \
        const Levels catalogue = self.levelsIsolated(); \
        return __VA_ARGS__;                             \
    })

// Even the count assembles the whole catalogue first, so it can wait for the cloud like the other
// queries.
Kit::Task<std::size_t> GameLevelProvider::levelCount()
{
    return VYR_CATALOGUE_QUERY(catalogue.size());
}

// The macro captures by value, so the task has its own copies of both strings and the caller's may
// go away before it runs.
Kit::Task<GameLevelProvider::Levels> GameLevelProvider::levels(const std::string& artist, const std::string& path)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::levels(catalogue, artist, path));
}

Kit::Task<std::optional<GameLevel>> GameLevelProvider::level(const std::string& folderOrPath)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::level(catalogue, folderOrPath));
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::levels(const std::string& artist)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::levels(catalogue, artist));
}

// The list of ids is copied into the task as well.
Kit::Task<GameLevelProvider::Levels> GameLevelProvider::levels(const std::vector<std::string>& ids)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::levels(catalogue, ids));
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::levelsWithTag(const std::string& tag)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::levelsWithTag(catalogue, tag));
}

Kit::Task<std::optional<GameLevel>> GameLevelProvider::levelWithUUID(const std::string& uuid)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::levelWithUUID(catalogue, uuid));
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::nonDailyLevels(bool excludingAroundTheWorld)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::nonDailyLevels(catalogue, excludingAroundTheWorld));
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::pastDailyLevels()
{
    // The present moment is taken after the catalogue has arrived, so a day that changes during
    // the wait counts as the new day.
    return VYR_CATALOGUE_QUERY(GameLevelLists::pastDailyLevels(catalogue, self.now()));
}

Kit::Task<std::map<std::string, GameLevel>> GameLevelProvider::dailyLevels(std::optional<int> year, std::optional<int> month)
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::dailyLevels(catalogue, year, month));
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::aroundTheWorldLevels()
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::aroundTheWorldLevels(catalogue));
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::searchLevels(const std::string& text, const std::string& language)
{
    // As with the past daily levels, the moment is read once the catalogue is there; it decides
    // which daily levels still lie ahead.
    return VYR_CATALOGUE_QUERY(GameLevelLists::searchLevels(catalogue, text, language, self.now()));
}

Kit::Task<std::map<std::string, GameLevel>> GameLevelProvider::levelsByPath()
{
    // Where levels share a path, the one latest in the catalogue is kept.
    return VYR_CATALOGUE_QUERY(GameLevel::levelsByPath(catalogue));
}

Kit::Task<std::map<std::string, GameLevel>> GameLevelProvider::levelsByUUID()
{
    return VYR_CATALOGUE_QUERY(GameLevelLists::levelsByUUID(catalogue));
}

#undef VYR_CATALOGUE_QUERY

Kit::Task<std::size_t> GameLevelProvider::sharedLevelCount()
{
    return shared()->levelCount();
}

// Looks up by uuid, unlike the member level(), which takes a folder or path.
Kit::Task<std::optional<GameLevel>> GameLevelProvider::sharedLevel(const std::string& uuid)
{
    return shared()->levelWithUUID(uuid);
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::sharedLevels(const std::string& artist)
{
    return shared()->levels(artist);
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::sharedLevelsWithTag(const std::string& tag)
{
    return shared()->levelsWithTag(tag);
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::sharedNonDailyLevels(bool excludingAroundTheWorld)
{
    return shared()->nonDailyLevels(excludingAroundTheWorld);
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::sharedPastDailyLevels()
{
    return shared()->pastDailyLevels();
}

Kit::Task<std::map<std::string, GameLevel>> GameLevelProvider::sharedLevelsByPath()
{
    return shared()->levelsByPath();
}

Kit::Task<std::map<std::string, GameLevel>> GameLevelProvider::sharedLevelsByUUID()
{
    return shared()->levelsByUUID();
}

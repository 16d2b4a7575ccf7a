/*
 * Sets up the shared provider and assembles the catalogue. Public calls go through isolated(),
 * which runs the matching "Isolated" step on the serial executor inside a pool task. The catalogue
 * is either the one file named in the settings or the newest levels document with the titles of
 * the newest localization document merged in by path.
 */
#include "GameLevelProvider.h"

#include <iostream>

#include "AppCloudContainer.h"
#include "MenuDate.h"
#include "MenuDocuments.h"
#include "Settings.h"

namespace {

// Must equal the prefix used where the markers are written, or clearing would miss them.
const std::string checkedDatePrefix = "_mostRecentCheckedLevelsDate_";

} // namespace

const std::shared_ptr<GameLevelProvider>& GameLevelProvider::shared()
{
    static const std::shared_ptr<GameLevelProvider> instance = make({
        QDCloudKitResources::ckr(appCloudContainerIdentifier(), "Assets"),
        documentsStore("LevelsJson"),
    });
    return instance;
}

std::shared_ptr<GameLevelProvider> GameLevelProvider::make(Environment environment)
{
    // The constructor is protected, so make_shared cannot reach it; isolated() needs the object to
    // be owned by a shared_ptr.
    return std::shared_ptr<GameLevelProvider>(new GameLevelProvider(std::move(environment)));
}

GameLevelProvider::GameLevelProvider(Environment environment)
    : environment_(std::move(environment))
{
}

Date GameLevelProvider::now() const
{
    return environment_.clock->now();
}

std::string GameLevelProvider::kindName(bool kind)
{
    return kind == localizationKind ? "localization" : "levels";
}

void GameLevelProvider::clearMostRecentCheckedLevelsDate()
{
    executor_.run([&] {
        std::cout << "clearMostRecentCheckedLevelsDate" << std::endl;
        for (const bool kind : { localizationKind, levelsKind }) {
            // Each deletion has its own try, so a failure on one marker does not keep the other.
            try {
                environment_.levelsStore->deleteFile(checkedDatePrefix + kindName(kind));
            } catch (const std::exception&) {
            }
        }
    });
}

Kit::Task<std::string> GameLevelProvider::currentLevelsFilePath()
{
    return isolated([](GameLevelProvider& self) { return self.currentLevelsFilePathIsolated(); });
}

std::string GameLevelProvider::currentLevelsFilePathIsolated()
{
    // Called for the files it puts in the store; the date read next then reflects them.
    newestDocumentIsolated(levelsKind);
    const std::optional<Date> newest = mostRecentCachedDate(levelsKind);
    const std::string day = newest ? MenuDate::yyyyMMdd(*newest) : "bundled";
    try {
        return environment_.levelsStore->fullUrl("levels_" + day + ".json").string();
    } catch (const std::exception&) {
        return "";
    }
}

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::levels()
{
    return isolated([](GameLevelProvider& self) { return self.levelsIsolated(); });
}

GameLevelProvider::Levels GameLevelProvider::levelsIsolated()
{
    // A file named in the settings replaces the daily documents altogether: it is fetched, read
    // back from the store and decoded without merging localizations. Any failure gives an empty
    // catalogue.
    if (const auto settings = Settings::current(); settings && settings->levelsFile) {
        try {
            if (!namedLevelsFileIsolated(*settings->levelsFile))
                return {};
            const Data bytes = environment_.levelsStore->readData(levelsFileName(*settings->levelsFile));
            return decodeGameLevels(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const std::exception&) {
            return {};
        }
    }
    Levels levels = newestDocumentIsolated(levelsKind);
    const Levels localizations = newestDocumentIsolated(localizationKind);
    return GameLevel::localizedLevels(std::move(levels), localizations);
}

Kit::Task<std::string> GameLevelProvider::sharedCurrentLevelsFilePath()
{
    return shared()->currentLevelsFilePath();
}

std::optional<Date> GameLevelProvider::sharedMostRecentCachedDate(bool kind)
{
    return shared()->mostRecentCachedDate(kind);
}

Kit::Task<std::optional<GameLevelProvider::Levels>> GameLevelProvider::sharedCachedDocument(bool kind, Date date)
{
    const auto provider = shared();
    // Goes straight to the pool and does not queue on the executor; the captured pointer keeps the
    // provider alive until the task is done.
    return provider->environment_.pool->spawn([provider, kind, date] { return provider->cachedDocument(kind, date); });
}

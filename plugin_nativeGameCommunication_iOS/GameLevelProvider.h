// The level catalogue: the newest daily levels and localization documents from the cloud, cached
// in the "LevelsJson" store with the shipped copies as fall-back, merged into GameLevel lists.
// An actor: its operations run one at a time on its serial executor, each as a task that callers await;
// while one waits for the cloud, the others go on.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bundle.h"
#include "Clock.h"
#include "GameLevel.h"
#include "GameLevelProviderError.h"
#include "GameLevelProviderProtocol.h"
#include "KXFileManager.h"
#include "QDCloudKitResources.h"
#include "SerialExecutor.h"
#include "Task.h"
#include "TaskPool.h"

class GameLevelProvider : public GameLevelProviderProtocol, public std::enable_shared_from_this<GameLevelProvider> {
public:
    // The document kind: false the levels document, true the localization document.
    static constexpr bool levelsKind = false;
    static constexpr bool localizationKind = true;

    // What a provider runs on; the shared provider takes the app's own.
    struct Environment {
        std::shared_ptr<QDCloudKitResources> cloud;
        std::shared_ptr<KXFileManager> levelsStore;
        Bundle bundle = Bundle::main();
        std::shared_ptr<Kit::Clock> clock = Kit::Clock::system();
        std::shared_ptr<Kit::TaskPool> pool = Kit::TaskPool::shared();
    };

    static const std::shared_ptr<GameLevelProvider>& shared();
    static std::shared_ptr<GameLevelProvider> make(Environment environment);
    ~GameLevelProvider() override = default;

    const std::shared_ptr<QDCloudKitResources>& cloud() const { return environment_.cloud; }
    const std::shared_ptr<KXFileManager>& levelsStore() const { return environment_.levelsStore; }
    const std::shared_ptr<Kit::TaskPool>& pool() const { return environment_.pool; }

    // Deletes both checked-date markers.
    virtual void clearMostRecentCheckedLevelsDate();
    // The path of "levels_<day>.json" (or "levels_bundled.json") in the store; "" without a store folder.
    virtual Kit::Task<std::string> currentLevelsFilePath();
    Kit::Task<Levels> levels() override;
    virtual Kit::Task<Levels> newestDocument(bool kind);
    // Fetches "Json/Levels/<name>[.json]" into the store and gives its path; absent when the cloud
    // has none. Fails with GameLevelProviderError for a name that is not a plain file name, and with
    // the cloud's error.
    virtual Kit::Task<std::optional<std::string>> namedLevelsFile(const std::string& name);
    virtual std::optional<Date> mostRecentCachedDate(bool kind);
    static std::string kindName(bool kind);

    // List queries over the catalogue of the moment.
    Kit::Task<std::size_t> levelCount() override;
    Kit::Task<Levels> levels(const std::string& artist, const std::string& path) override;
    Kit::Task<std::optional<GameLevel>> level(const std::string& folderOrPath) override;
    Kit::Task<Levels> levels(const std::string& artist) override;
    virtual Kit::Task<Levels> levels(const std::vector<std::string>& ids);
    Kit::Task<Levels> levelsWithTag(const std::string& tag) override;
    Kit::Task<std::optional<GameLevel>> levelWithUUID(const std::string& uuid) override;
    virtual Kit::Task<Levels> nonDailyLevels(bool excludingAroundTheWorld);
    Kit::Task<Levels> pastDailyLevels() override;
    virtual Kit::Task<std::map<std::string, GameLevel>> dailyLevels(std::optional<int> year, std::optional<int> month);
    virtual Kit::Task<Levels> aroundTheWorldLevels();
    virtual Kit::Task<Levels> searchLevels(const std::string& text, const std::string& language);
    Kit::Task<std::map<std::string, GameLevel>> levelsByPath() override;
    Kit::Task<std::map<std::string, GameLevel>> levelsByUUID() override;

    // Shortcuts over the shared provider.
    static Kit::Task<std::string> sharedCurrentLevelsFilePath();
    static std::optional<Date> sharedMostRecentCachedDate(bool kind);
    static Kit::Task<std::optional<Levels>> sharedCachedDocument(bool kind, Date date);
    static Kit::Task<std::size_t> sharedLevelCount();
    static Kit::Task<std::optional<GameLevel>> sharedLevel(const std::string& uuid);
    static Kit::Task<Levels> sharedLevels(const std::string& artist);
    static Kit::Task<Levels> sharedLevelsWithTag(const std::string& tag);
    static Kit::Task<Levels> sharedNonDailyLevels(bool excludingAroundTheWorld);
    // By daily date alone, newest first.
    static Kit::Task<Levels> sharedPastDailyLevels();
    static Kit::Task<std::map<std::string, GameLevel>> sharedLevelsByPath();
    static Kit::Task<std::map<std::string, GameLevel>> sharedLevelsByUUID();

protected:
    explicit GameLevelProvider(Environment environment);

private:
    // Runs the body on the executor as a task of the pool.
    template <class Body>
    auto isolated(Body body) -> Kit::Task<decltype(body(std::declval<GameLevelProvider&>()))>;

    // The actor's own steps, called with the executor held.
    std::string currentLevelsFilePathIsolated();
    Levels levelsIsolated();
    Levels newestDocumentIsolated(bool kind);
    std::optional<Levels> latestCloudDocument(bool kind, Date newerThan);
    std::optional<Levels> cloudDocument(bool kind, Date date);
    std::optional<Levels> cachedDocument(bool kind, Date date);
    Levels shippedDocument(bool kind);
    std::optional<std::string> namedLevelsFileIsolated(const std::string& name);
    // The cloud store's fetch as an await: other calls of the actor run while it is pending.
    std::optional<Data> fetchOutside(const std::string& path);
    // The name with ".json", checked to be a plain file name.
    static std::string levelsFileName(const std::string& name);
    Date now() const;

    const Environment environment_;
    Kit::SerialExecutor executor_;
};

template <class Body>
auto GameLevelProvider::isolated(Body body) -> Kit::Task<decltype(body(std::declval<GameLevelProvider&>()))>
{
    return environment_.pool->spawn([self = shared_from_this(), body = std::move(body)] {
        return self->executor_.run([&] { return body(*self); });
    });
}

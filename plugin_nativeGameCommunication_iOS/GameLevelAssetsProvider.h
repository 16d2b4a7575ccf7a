// A level's pattern and thumbnail images and the menu pages' images: found among the app's
// built-in patterns, in the cloud store's cache or downloaded, with a status per request.
// Operations block their calling task and may run on any thread at once.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Bundle.h"
#include "CGImage.h"
#include "GameLevel.h"
#include "GameLevelAssetsStatus.h"
#include "GameLevelProvider.h"
#include "QDCloudKitResources.h"
#include "TaskPool.h"

class GameLevelAssetsProvider : public std::enable_shared_from_this<GameLevelAssetsProvider> {
public:
    using Status = GameLevelAssetsStatus;
    using Statuses = GameLevelAssetsStatuses;
    using UpdateClosure = std::function<void(const Status&)>;
    static constexpr float defaultPriority = 0.5f;

    // Levels found once, by the id they were asked for; serialised, never removed.
    class Levels {
    public:
        std::optional<GameLevel> level(const std::string& id) const;
        void set(const GameLevel& level, const std::string& id);

    private:
        mutable std::mutex mutex_;
        std::map<std::string, GameLevel> levels_;
    };

    // What a provider runs on; the shared provider takes the app's own.
    struct Environment {
        std::shared_ptr<QDCloudKitResources> cloud;
        std::shared_ptr<GameLevelProvider> catalogue;
        Bundle bundle = Bundle::main();
        std::shared_ptr<Kit::TaskPool> pool = Kit::TaskPool::shared();
    };

    static const std::shared_ptr<GameLevelAssetsProvider>& shared();
    // Starts one copy of the built-in patterns into the cache, without waiting for it.
    static std::shared_ptr<GameLevelAssetsProvider> make(Environment environment);
    virtual ~GameLevelAssetsProvider() = default;

    const std::shared_ptr<QDCloudKitResources>& cloud() const { return environment_.cloud; }
    Statuses& statuses() { return statuses_; }

    // By level folder or path; the catalogue's failure propagates.
    virtual std::optional<GameLevel> level(const std::string& id);
    virtual std::optional<CGImage> assetImage(const std::string& path, const GameLevel& level, float downloadPriority,
        const QDCloudKitResources::UpdateClosure& update);
    virtual std::optional<CGImage> patternImage(const std::string& id, const UpdateClosure& update = {},
        float downloadPriority = defaultPriority);
    virtual std::optional<CGImage> thumbnailImage(const std::string& id);
    // Only paths that begin with "Menu/".
    virtual std::optional<CGImage> menuImage(const std::string& path);
    // The cached pattern's file; never downloads and never fails.
    virtual std::optional<std::filesystem::path> patternURL(const std::string& id);
    virtual bool isPatternAvailable(const std::string& id);
    virtual bool isThumbnailAvailable(const std::string& id);

    virtual std::optional<Data> builtInPatternData(const std::string& id);
    virtual std::optional<CGImage> builtInPatternImage(const std::string& id);
    virtual std::vector<std::string> builtInLevelIds();
    virtual std::vector<std::string> cachedLevelIds();
    virtual void addBuiltInPatternsToCache();

    // Downloads what the folder lacks; returns when the cloud store's request has ended.
    virtual void requestLevelAssets(const std::string& folder, const UpdateClosure& update,
        float downloadPriority = defaultPriority,
        float preservationPriority = defaultPriority);
    virtual void cancelLevelAssets(const std::string& folder);

    virtual std::vector<std::string> allFilePaths();
    virtual bool isAssetAvailable(const std::string& path);
    // The stored status, else one made up from the cache (available or none) and not stored.
    virtual Status status(const std::string& id);
    virtual void setStatus(const Status& status);

    static std::string patternPath(const GameLevel& level);
    static std::string thumbnailPath(const GameLevel& level);

protected:
    explicit GameLevelAssetsProvider(Environment environment);

private:
    // Stores each update as the request's status before passing it on.
    QDCloudKitResources::UpdateClosure recording(const UpdateClosure& update, bool print);

    const Environment environment_;
    Levels levels_;
    Statuses statuses_;
};

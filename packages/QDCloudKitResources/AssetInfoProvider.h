// What exists in the cloud: the info of one asset path and the infos of a folder, cached as small
// JSON files trusted for twelve hours, with the stale cache answering when the server fails.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssetInfo.h"
#include "Clock.h"
#include "KXFileManager.h"
#include "PublicDatabase.h"

class AssetInfoProvider {
public:
    AssetInfoProvider(const std::string& container, std::shared_ptr<Cloud::PublicDatabase> database,
        std::shared_ptr<Kit::Clock> clock);
    virtual ~AssetInfoProvider() = default;

    const std::shared_ptr<Cloud::PublicDatabase> database;
    const double cacheExpirationSeconds = 43200;
    const std::vector<std::string> infoFields { "path", "hash", "bytes", "hashpath" };

    // Throws QDCloudKitResourcesError::resourceNotAvailable when neither cache nor server knows it.
    virtual std::shared_ptr<AssetInfo> info(const std::string& path, const std::string& type);
    // Never fails; empty when nothing is known.
    virtual AssetInfos infos(const std::string& folder, const std::string& type);
    virtual std::vector<std::string> paths(const std::string& folder, const std::string& type);
    virtual void saveInfos(const AssetInfos& infos);
    virtual std::vector<std::string> cachedPaths(const std::string& folder, const std::string& type);
    virtual Date fileDate(const std::string& file);
    // Throws the database's error.
    virtual std::shared_ptr<AssetInfo> fetchInfo(const std::string& path);
    virtual AssetInfos queryInfos(const std::string& folder, const std::string& type);
    // No date, or one not after 1970, is the unlimited query.
    virtual AssetInfos queryInfos(const std::string& folder, const std::string& type, std::optional<Date> date);

    KXFileManager& fileManager() { return filenamager_; }

private:
    bool isFresh(const std::string& file);
    std::optional<std::shared_ptr<AssetInfo>> cachedInfo(const std::string& file);

    const std::shared_ptr<Kit::Clock> clock_;
    KXFileManager filenamager_;
};

// The path or folder with one trailing "/" or "\" removed.
std::string withoutTrailingSeparator(const std::string& path);
// Whether a record name lies in the folder: the folder itself or below it, by whole components.
bool isInFolder(const std::string& recordName, const std::string& folder);

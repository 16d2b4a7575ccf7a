// What exists in the cloud: the info of one asset path and the infos of a folder, cached as small
// JSON files trusted for twelve hours, with the stale cache answering when the server fails.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssetInfo.h"
#include "Clock.h"
#include "KXFileManager.h"
#include "PublicDatabase.h"
#include "TaskPool.h"

class AssetInfoProvider {
public:
    // The pool writes a listing's info files while its next page is asked for.
    AssetInfoProvider(const std::string& container, std::shared_ptr<Cloud::PublicDatabase> database,
        std::shared_ptr<Kit::Clock> clock, std::shared_ptr<Kit::TaskPool> pool);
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
    // A folder's paths, with the infos when they were just listed by the server and saved.
    struct Listing {
        std::vector<std::string> paths;
        std::optional<AssetInfos> saved;
    };

    // With `trustCache`, a fresh cached list answers without the server.
    Listing listing(const std::string& folder, const std::string& type, bool trustCache);
    // The infos of a listing: those it saved, else those cached for its paths; nothing when one of
    // those cannot be read, unless `skipUnreadable`.
    std::optional<AssetInfos> cachedInfos(Listing listed, const std::string& type, bool skipUnreadable);
    // The paged query; each page's infos, of the folder alone, go to `page` as they arrive.
    AssetInfos queryPages(const std::string& folder, const std::string& type, std::optional<Date> date,
        const std::function<void(const AssetInfos&)>& page);
    bool saveInfo(const AssetInfo& info);
    bool isFresh(const std::string& file);
    std::optional<std::shared_ptr<AssetInfo>> cachedInfo(const std::string& file);

    const std::shared_ptr<Kit::Clock> clock_;
    const std::shared_ptr<Kit::TaskPool> pool_;
    KXFileManager filenamager_;
};

// The path or folder with one trailing "/" or "\" removed.
std::string withoutTrailingSeparator(const std::string& path);
// Whether a record name lies in the folder: the folder itself or below it, by whole components.
bool isInFolder(const std::string& recordName, const std::string& folder);

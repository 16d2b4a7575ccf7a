#include "AssetInfoProvider.h"

#include "QDCloudKitResourcesError.h"
#include "QDDate.h"
#include "QDHashing.h"
#include "QDJSONCoding.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace {

std::string infoFolderName(const std::string& container)
{
    std::string name = digestText(container);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::string infoFile(const std::string& type, const std::string& path)
{
    return type + "/info/" + withoutTrailingSeparator(path);
}

std::string pathsFile(const std::string& type, const std::string& folder)
{
    return type + "/paths/" + withoutTrailingSeparator(folder);
}

} // namespace

std::string withoutTrailingSeparator(const std::string& path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

bool isInFolder(const std::string& recordName, const std::string& folder)
{
    const std::string base = withoutTrailingSeparator(folder);
    if (base.empty()) {
        return true;
    }
    return recordName == base || (recordName.size() > base.size() && recordName.starts_with(base) && recordName[base.size()] == '/');
}

AssetInfoProvider::AssetInfoProvider(const std::string& container, std::shared_ptr<Cloud::PublicDatabase> database,
    std::shared_ptr<Kit::Clock> clock)
    : database(std::move(database))
    , clock_(std::move(clock))
    , filenamager_(KXSearchPathDirectory::documents, infoFolderName(container), false)
{
}

Date AssetInfoProvider::fileDate(const std::string& file)
{
    try {
        return filenamager_.attributes(file).modificationDate;
    } catch (const std::exception&) {
        return AssetInfo::distantPast();
    }
}

bool AssetInfoProvider::isFresh(const std::string& file)
{
    const Date modified = fileDate(file);
    if (modified == AssetInfo::distantPast()) {
        return false;
    }
    return std::chrono::duration<double>(clock_->now() - modified).count() < cacheExpirationSeconds;
}

std::optional<std::shared_ptr<AssetInfo>> AssetInfoProvider::cachedInfo(const std::string& file)
{
    try {
        return assetInfoFromJson(QDJSON::parse(filenamager_.read(file)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::shared_ptr<AssetInfo> AssetInfoProvider::info(const std::string& path, const std::string& type)
{
    const std::string file = infoFile(type, path);
    const auto cached = cachedInfo(file);
    if (cached && isFresh(file)) {
        return *cached;
    }
    std::shared_ptr<AssetInfo> fetched;
    try {
        fetched = fetchInfo(path);
    } catch (const std::exception&) {
    }
    if (fetched) {
        try {
            filenamager_.writeObject(infoFile(fetched->type, fetched->path), *fetched, false);
        } catch (const std::exception&) {
        }
        return fetched;
    }
    if (cached) {
        return *cached;
    }
    throw QDCloudKitResourcesError(QDCloudKitResourcesError::resourceNotAvailable, path);
}

std::shared_ptr<AssetInfo> AssetInfoProvider::fetchInfo(const std::string& path)
{
    for (const auto& result : database->fetchRecords({ { path } }, infoFields)) {
        if (result.record) {
            return AssetInfo::fromRecord(*result.record);
        }
    }
    return nullptr;
}

std::vector<std::string> AssetInfoProvider::paths(const std::string& folder, const std::string& type)
{
    const auto cached = cachedPaths(folder, type);
    if (!cached.empty() && isFresh(pathsFile(type, folder))) {
        return cached;
    }
    AssetInfos found;
    try {
        found = queryInfos(folder, type);
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
        return cached;
    }
    if (found.empty()) {
        return cached;
    }
    saveInfos(found);
    const auto listed = ::paths(found);
    try {
        filenamager_.writeObject(pathsFile(type, folder), listed, false);
    } catch (const std::exception&) {
    }
    return listed;
}

AssetInfos AssetInfoProvider::infos(const std::string& folder, const std::string& type)
{
    AssetInfos out;
    for (const auto& path : paths(folder, type)) {
        if (auto info = cachedInfo(infoFile(type, path))) {
            out.push_back(std::move(*info));
        }
    }
    return out;
}

void AssetInfoProvider::saveInfos(const AssetInfos& infos)
{
    for (const auto& info : infos) {
        try {
            filenamager_.writeObject(infoFile(info->type, info->path), *info, false);
        } catch (const std::exception&) {
        }
    }
}

std::vector<std::string> AssetInfoProvider::cachedPaths(const std::string& folder, const std::string& type)
{
    try {
        return filenamager_.readObject<std::vector<std::string>>(pathsFile(type, folder));
    } catch (const std::exception&) {
        return {};
    }
}

AssetInfos AssetInfoProvider::queryInfos(const std::string& folder, const std::string& type)
{
    return queryInfos(folder, type, std::nullopt);
}

AssetInfos AssetInfoProvider::queryInfos(const std::string& folder, const std::string& type, std::optional<Date> date)
{
    Cloud::Query query { type, firstCharacters(hashpath(folder), 30), std::nullopt };
    if (date && *date > QDDate::jan1970()) {
        query.modifiedAfter = cloudDate(*date);
    }
    std::vector<Cloud::Record> records;
    auto keep = [&](Cloud::QueryPage& page) {
        for (auto& result : page.results) {
            if (result.record) {
                records.push_back(std::move(*result.record));
            }
        }
    };
    Cloud::QueryPage page = database->query(query, infoFields, Cloud::maximumResults);
    keep(page);
    while (page.cursor) {
        page = database->continueQuery(*page.cursor, infoFields, Cloud::maximumResults);
        keep(page);
    }
    AssetInfos out;
    for (const auto& record : records) {
        // The server matches hashed, possibly shortened paths, so records of other folders can arrive.
        if (isInFolder(record.recordName(), folder)) {
            out.push_back(AssetInfo::fromRecord(record));
        }
    }
    return out;
}

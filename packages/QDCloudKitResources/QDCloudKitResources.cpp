/*
 * Creates the stores, drives their download queue with a timer, and answers the calls that need no
 * queue. Cache questions go to the cache, with failures turned into empty answers, while
 * fetchAsset, deletePaths and fetchAssetInfos go straight to the cloud and let its errors through.
 * An instance must be owned by a shared_ptr before its timer starts, which is why creation runs
 * through make.
 */
#include "QDCloudKitResources.h"

#include "Container.h"
#include "QDHashing.h"

#include <algorithm>
#include <fstream>

namespace {

// Lets callers use either separator: "a\b.png" is looked up as "a/b.png".
std::string slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

std::shared_ptr<QDCloudKitResources> QDCloudKitResources::ckr(const std::string& container, const std::string& type)
{
    static std::mutex registryMutex;
    static std::map<std::string, std::shared_ptr<QDCloudKitResources>> registry;
    // Held while the instance is made, so two first callers of a pair get the same one. The
    // registry owns its instances strongly and never drops them while the process runs.
    std::lock_guard lock(registryMutex);
    auto& instance = registry[container + " " + type];
    if (!instance) {
        instance = make(container, type, Environment {});
    }
    return instance;
}

std::shared_ptr<QDCloudKitResources> QDCloudKitResources::make(const std::string& container, const std::string& type,
    Environment environment)
{
    // The constructor is protected, which puts it out of reach of std::make_shared.
    std::shared_ptr<QDCloudKitResources> instance(new QDCloudKitResources(container, type, std::move(environment)));
    // Must follow the line above: weak_from_this is empty until a shared_ptr owns the object, and
    // the timer would then never reach the store.
    instance->startTimer();
    return instance;
}

// The initializers build on one another in the order the header declares the members: environment_
// before database_, and containerTypeHash_ before cache_.
QDCloudKitResources::QDCloudKitResources(const std::string& container, const std::string& type,
    Environment environment)
    : type_(type)
    , containerTypeHash_(shortHash(container + " " + type))
    , environment_(std::move(environment))
    , database_(environment_.database ? environment_.database : Cloud::Container::publicDatabase(container))
    , queueManager_(std::make_unique<RequestQueueManager>(environment_.clock))
    , cache_(std::make_unique<AssetCache>(
          std::make_shared<KXFileManager>(KXSearchPathDirectory::documents, containerTypeHash_, true)))
    , assetInfoProvider_(std::make_unique<AssetInfoProvider>(container, database_, environment_.clock, environment_.pool))
{
}

QDCloudKitResources::~QDCloudKitResources() = default;

void QDCloudKitResources::startTimer()
{
    // The timer holds the instance weakly, so an instance outside the registry can go away.
    timer_ = std::make_unique<Kit::RepeatingTimer>(
        *environment_.mainQueue, environment_.clock, std::chrono::milliseconds(500),
        [weak = weak_from_this(), pool = environment_.pool] {
            if (auto self = weak.lock()) {
                // The tick is handed to the pool because processQueue may block for a whole
                // download. The job's own strong pointer keeps the store alive until it ends.
                pool->post([self] { self->processQueue(); });
            }
        });
}

bool QDCloudKitResources::isAssetAvailable(const std::string& path)
{
    return cache_->isCurrent(slashed(path));
}

// An empty result means either an empty cache or one that could not be listed.
std::vector<std::string> QDCloudKitResources::allFilePaths()
{
    try {
        return cache_->allFilePaths();
    } catch (const std::exception&) {
        return {};
    }
}

// May ask the server for the folder's infos and so can block. A folder without known infos counts
// as available.
bool QDCloudKitResources::isFolderAvailable(const std::string& folder)
{
    for (const auto& info : assetInfoProvider_->infos(folder, type_)) {
        if (!cache_->isCurrent(slashed(info->path))) {
            return false;
        }
    }
    return true;
}

std::optional<KXFileManager::URL> QDCloudKitResources::assetURL(const std::string& path)
{
    try {
        return cache_->fileManager->fullUrl(slashed(path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void QDCloudKitResources::addAsset(const Data& data, const std::string& path)
{
    // Local data has no record behind it, so only the path and the size are real; the hash is
    // empty and the date is the distant past.
    cache_->save(data, AssetInfo(path, "", data.size(), "", AssetInfo::distantPast(), ""));
}

void QDCloudKitResources::clearCacheAsset(const std::string& path)
{
    try {
        cache_->remove(path);
    } catch (const std::exception&) {
    }
}

// Bypasses cache and queue. A record without an asset file gives nothing too, whereas an asset
// file that cannot be opened throws.
std::optional<Data> QDCloudKitResources::fetchAsset(const std::string& path)
{
    Cloud::Record record;
    try {
        record = database_->fetchRecord({ path });
    } catch (const Cloud::CloudError& error) {
        if (error.code() == Cloud::ErrorCode::unknownItem) {
            return std::nullopt;
        }
        throw;
    }
    const Cloud::AssetFile* file = record.asset("asset");
    if (!file || file->fileURL.empty()) {
        return std::nullopt;
    }
    std::ifstream in(file->fileURL, std::ios::binary);
    if (!in) {
        throw std::filesystem::filesystem_error("cannot read the fetched asset", file->fileURL,
            std::make_error_code(std::errc::io_error));
    }
    return Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Removes the cloud records only; cached files and infos of these paths stay.
void QDCloudKitResources::deletePaths(const std::vector<std::string>& paths)
{
    std::vector<Cloud::RecordID> ids;
    for (const auto& path : paths) {
        ids.push_back({ path });
    }
    database_->modify({}, ids, Cloud::SavePolicy::ifServerRecordUnchanged, true);
}

AssetInfos QDCloudKitResources::fetchAssetInfos(const std::string& folder, const std::string& type)
{
    return assetInfoProvider_->queryInfos(folder, type);
}

AssetInfos QDCloudKitResources::fetchAssetInfos(const std::string& folder, const std::string& type,
    std::optional<Date> date)
{
    return assetInfoProvider_->queryInfos(folder, type, date);
}

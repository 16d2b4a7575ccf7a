#include "AssetCache.h"

#include "ContentHash.h"
#include "QDJSONCoding.h"
#include "KXDirectoryListing.h"
#include "KXReplaceFile.h"
#include "KXTargetPath.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>

// The paths below one cache folder with the kind of each. Writes of files hold `disk` shared and
// removals hold it alone, so a removal never falls between a write on disk and the matching change
// here; `mutex` guards the entries, so writes of different files run at once.
class AssetCache::Listing {
public:
    using Kind = KXDirectoryListing::Kind;

    static std::shared_ptr<Listing> of(const std::optional<KXFileManager::URL>& folder)
    {
        static std::mutex registryMutex;
        static std::map<std::string, std::weak_ptr<Listing>> registry;
        const std::string key = folder ? folder->lexically_normal().string() : std::string();
        std::lock_guard lock(registryMutex);
        if (auto listing = registry[key].lock())
            return listing;
        std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
        // The first cache on a folder in this run clears what interrupted writes left there.
        if (folder) {
            KXReplaceFile::removeAbandoned(*folder);
        }
        auto listing = std::make_shared<Listing>();
        registry[key] = listing;
        return listing;
    }

    // Whether the file's bytes were compared with its "Info" hash in this run, since it was last written.
    bool verified(const std::string& name) const { return verified_.count(name) > 0; }
    void setVerified(const std::string& name) { verified_.insert(name); }

    std::shared_mutex disk;
    std::mutex mutex;

    std::vector<std::string> paths(const KXFileManager::URL& folder)
    {
        if (!current_) {
            entries_.clear();
            for (auto& entry : KXDirectoryListing::walkEntries(folder)) {
                entries_.emplace(std::move(entry.path), entry.kind);
            }
            current_ = true;
        }
        std::vector<std::string> result;
        result.reserve(entries_.size());
        for (const auto& entry : entries_)
            result.push_back(entry.first);
        return result;
    }

    void written(const std::string& name, bool succeeded)
    {
        forget(name);
        if (!current_)
            return;
        const auto parts = KXTargetPath::components(name);
        if (!parts)
            return; // refused by its name: nothing was written
        if (!succeeded || parts->empty()) {
            // A failed write may have left some of its folders.
            current_ = false;
            return;
        }
        std::string path;
        for (std::size_t i = 0; i < parts->size(); ++i) {
            if (i > 0)
                path += '/';
            path += (*parts)[i];
            const bool last = i + 1 == parts->size();
            const auto found = entries_.find(path);
            if (found == entries_.end()) {
                entries_.emplace(path, last ? Kind::other : Kind::folder);
            } else if (found->second != (last ? Kind::other : Kind::folder)) {
                // Written through a link: what changed lies elsewhere.
                current_ = false;
                return;
            }
        }
    }

    void removed(const std::string& name, bool succeeded, bool stillThere)
    {
        forget(name);
        if (!current_)
            return;
        const auto parts = KXTargetPath::components(name);
        if (!parts)
            return;
        std::string path;
        if (!throughFolders(*parts, path)) {
            current_ = false;
            return;
        }
        const auto found = entries_.find(path);
        const bool listed = parts->empty() || found != entries_.end();
        const bool link = listed && !parts->empty() && found->second == Kind::link;
        if (succeeded && !listed) {
            // It had been placed there by other means, perhaps with folders of its own.
            current_ = false;
        } else if (succeeded || (!stillThere && !link)) {
            erase(path, parts->empty());
        } else if (stillThere) {
            // A folder may have lost part of what it held.
            current_ = false;
        }
    }

    void probed(const std::string& name, bool exists)
    {
        if (!current_)
            return;
        const auto parts = KXTargetPath::components(name);
        if (!parts || parts->empty())
            return;
        std::string path;
        if (!throughFolders(*parts, path))
            return; // the probe looked through a link
        const auto found = entries_.find(path);
        if (found == entries_.end()) {
            if (exists)
                current_ = false; // placed there by other means
        } else if (!exists && found->second != Kind::link) {
            erase(path, false); // removed by other means; a broken link stays listed
        }
    }

private:
    // A rewritten or removed path, and whatever lay below it, is compared again.
    void forget(const std::string& name)
    {
        verified_.erase(name);
        verified_.erase(verified_.lower_bound(name + '/'), verified_.lower_bound(name + '0'));
    }

    // Joins the components into path; false when a listed item above the last is not a folder.
    bool throughFolders(const std::vector<std::string>& parts, std::string& path) const
    {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                const auto found = entries_.find(path);
                if (found != entries_.end() && found->second != Kind::folder)
                    return false;
                path += '/';
            }
            path += parts[i];
        }
        return true;
    }

    // Drops the path and everything below it; the whole listing for the folder itself.
    void erase(const std::string& path, bool everything)
    {
        if (everything) {
            entries_.clear();
            return;
        }
        entries_.erase(path);
        // '0' follows '/', so this range is exactly what lies below the path.
        entries_.erase(entries_.lower_bound(path + '/'), entries_.lower_bound(path + '0'));
    }

    std::map<std::string, Kind> entries_;
    bool current_ = false;
    std::set<std::string> verified_;
};

AssetCache::AssetCache(std::shared_ptr<KXFileManager> fileManager)
    : fileManager(std::move(fileManager))
    , listing_(Listing::of(this->fileManager->baseURL()))
{
    // Every file here can be fetched again; flushing each one would cost far more than its transfer.
    this->fileManager->setFlushesWrites(false);
}

AssetCache::~AssetCache() = default;

void AssetCache::save(const Data& data, const AssetInfo& info)
{
    std::shared_lock writing(listing_->disk);
    bool written = true;
    try {
        fileManager->write(info.path, data);
    } catch (const std::exception&) {
        written = false;
    }
    {
        std::lock_guard lock(listing_->mutex);
        listing_->written(info.path, written);
    }
    try {
        fileManager->setExtendedAttributeObject(infoAttribute, info, info.path);
    } catch (const std::exception&) {
    }
}

std::vector<std::string> AssetCache::allFilePaths()
{
    const auto& folder = fileManager->baseURL();
    if (!folder)
        return {};
    std::shared_lock reading(listing_->disk);
    std::lock_guard lock(listing_->mutex);
    return listing_->paths(*folder);
}

bool AssetCache::fileExists(const std::string& path)
{
    std::shared_lock reading(listing_->disk);
    const bool exists = fileManager->fileExists(path);
    std::lock_guard lock(listing_->mutex);
    listing_->probed(path, exists);
    return exists;
}

bool AssetCache::isCurrent(const std::string& path)
{
    bool damaged = false;
    {
        std::shared_lock reading(listing_->disk);
        const bool exists = fileManager->fileExists(path);
        {
            std::lock_guard lock(listing_->mutex);
            listing_->probed(path, exists);
        }
        if (!exists)
            return false;
        std::shared_ptr<AssetInfo> info;
        try {
            info = assetInfoFromJson(QDJSON::parse(fileManager->extendedAttribute(infoAttribute, path)));
        } catch (const std::exception&) {
            return true; // placed there by other means: nothing to compare
        }
        try {
            const KXFileManager::URL file = fileManager->fullUrl(path);
            damaged = std::filesystem::file_size(file) != info->bytes;
            bool compare = false;
            if (!damaged && !info->hash.empty()) {
                std::lock_guard lock(listing_->mutex);
                compare = !listing_->verified(path);
            }
            if (compare) {
                std::string hash = Cloud::fileContentHash(file);
                std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::toupper(c); });
                std::string expected = info->hash;
                std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) { return std::toupper(c); });
                damaged = hash != expected;
                if (!damaged) {
                    std::lock_guard lock(listing_->mutex);
                    listing_->setVerified(path);
                }
            }
        } catch (const std::exception&) {
            damaged = true; // a file that cannot be read is no better than a damaged one
        }
    }
    if (damaged) {
        std::cout << "QDCloudKitResources: " << path << " does not match its info and is fetched again" << std::endl;
        try {
            remove(path);
        } catch (const std::exception&) {
        }
    }
    return !damaged;
}

void AssetCache::remove(const std::string& path)
{
    std::unique_lock removing(listing_->disk);
    std::lock_guard lock(listing_->mutex);
    try {
        fileManager->deleteFile(path);
    } catch (...) {
        listing_->removed(path, false, fileManager->fileExists(path));
        throw;
    }
    listing_->removed(path, true, false);
}

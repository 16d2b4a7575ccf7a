/*
 * Answers lookups of single assets and whole folders from two kinds of cache file, one info per
 * path and one path list per folder, and turns to the database when these are absent or old. A
 * folder lookup runs through listing, which picks the cached list or a paged query, and then
 * through cachedInfos, which turns paths into infos. A file's age is its modification date against
 * the injected clock. The query functions neither read nor write the cache and let database errors
 * through.
 */
#include "AssetInfoProvider.h"

#include "JobQueue.h"
#include "KXReplaceFile.h"

#include "QDCloudKitResourcesError.h"
#include "QDDate.h"
#include "QDHashing.h"
#include "QDJSONCoding.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <mutex>
#include <unordered_set>

namespace {

// The cache folder follows from the container identifier alone, so a change in how it is derived
// makes the provider look elsewhere and miss what is already cached.
std::string infoFolderName(const std::string& container)
{
    std::string name = digestText(container);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// "a/b" and "a/b/" share one file: for type "T" both give "T/info/a/b".
std::string infoFile(const std::string& type, const std::string& path)
{
    return type + "/info/" + withoutTrailingSeparator(path);
}

// Kept in a tree apart from the infos, so the list of folder "a/b" ("T/paths/a/b") cannot collide
// with the info of an asset of that name.
std::string pathsFile(const std::string& type, const std::string& folder)
{
    return type + "/paths/" + withoutTrailingSeparator(folder);
}

} // namespace

// Strips one separator only: "a//" becomes "a/", and "/" becomes the empty string.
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
    // An empty folder, or "/" once stripped, is the root and holds every record.
    if (base.empty()) {
        return true;
    }
    // The character after the prefix must be a slash: folder "pics" takes "pics" and "pics/a.png"
    // but not "pics2/a.png", whose next character is "2".
    return recordName == base || (recordName.size() > base.size() && recordName.starts_with(base) && recordName[base.size()] == '/');
}

AssetInfoProvider::AssetInfoProvider(const std::string& container, std::shared_ptr<Cloud::PublicDatabase> database,
    std::shared_ptr<Kit::Clock> clock, std::shared_ptr<Kit::TaskPool> pool)
    : database(std::move(database))
    , clock_(std::move(clock))
    , pool_(std::move(pool))
    , filenamager_(KXSearchPathDirectory::documents, infoFolderName(container), false)
{
    // The cached lists are checked when read, and a damaged one is fetched again, so they need not
    // each be flushed to the disk.
    filenamager_.setFlushesWrites(false);
    if (const auto& folder = filenamager_.baseURL()) {
        KXReplaceFile::removeAbandoned(*folder);
    }
}

// A file whose attributes cannot be read gets the distant past, which isFresh takes to mean that
// there is no file.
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
    // The limit itself is already stale: an age of 43199 seconds is fresh, 43200 is not. A file
    // dated ahead of the clock has a negative age and counts as fresh.
    return std::chrono::duration<double>(clock_->now() - modified).count() < cacheExpirationSeconds;
}

// Missing, empty and damaged files all give nothing. Age is not looked at here, so callers that
// care ask isFresh as well.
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
    // Read before its age is known, because a stale info is still the answer when the fetch below
    // brings nothing.
    const auto cached = cachedInfo(file);
    if (cached && isFresh(file)) {
        return *cached;
    }
    std::shared_ptr<AssetInfo> fetched;
    // A failed fetch leaves the pointer null, just like a record that does not exist, and both go
    // on to the stale copy.
    try {
        fetched = fetchInfo(path);
    } catch (const std::exception&) {
    }
    if (fetched) {
        // A failed write costs no more than another fetch later, so the fetched info is returned
        // all the same.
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

// Null means that no result carried a record; a database error passes to the caller.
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
    return listing(folder, type, true).paths;
}

// Without trustCache the server is always asked, but the cached list still answers if the query
// fails or finds nothing. An absent `saved` tells the caller to read the infos from their files.
AssetInfoProvider::Listing AssetInfoProvider::listing(const std::string& folder, const std::string& type, bool trustCache)
{
    const auto cached = cachedPaths(folder, type);
    // An empty list is never trusted, since cachedPaths also returns one for an unreadable file.
    if (trustCache && !cached.empty() && isFresh(pathsFile(type, folder))) {
        return { cached, std::nullopt };
    }
    // Each page's info files are written while the next page is asked for.
    std::mutex writtenMutex;
    // The jobs hold references to this set and its mutex, so both are declared outside the block
    // and outlive the queue. The unlocked reads after the block rely on the queue having finished
    // its jobs when it is destroyed.
    std::unordered_set<std::string> written;
    AssetInfos found;
    {
        Kit::JobQueue writes(pool_, 4);
        try {
            found = queryPages(folder, type, std::nullopt, [&](const AssetInfos& page) {
                constexpr std::size_t infosPerJob = 50;
                for (std::size_t first = 0; first < page.size(); first += infosPerJob) {
                    // A job gets its own copy of the pointers because the page is gone once the
                    // callback returns. A page of 120 infos makes jobs of 50, 50 and 20.
                    AssetInfos part(page.begin() + first, page.begin() + std::min(page.size(), first + infosPerJob));
                    writes.add([this, part = std::move(part), &writtenMutex, &written] {
                        for (const auto& info : part) {
                            if (saveInfo(*info)) {
                                std::lock_guard lock(writtenMutex);
                                written.insert(info->path);
                            }
                        }
                    });
                }
            });
        } catch (const std::exception& error) {
            // Infos of pages that did arrive may already be in their files, but no path list is
            // written from a partial query.
            std::cout << error.what() << std::endl;
            return { cached, std::nullopt };
        }
    }
    if (found.empty()) {
        return { cached, std::nullopt };
    }
    AssetInfos saved;
    // Infos whose write failed are left out of `saved` while their paths stay listed: with a, b, c
    // found and b failing, paths has all three and saved has a and c.
    for (const auto& info : found) {
        if (written.count(info->path)) {
            saved.push_back(info);
        }
    }
    Listing listed { ::paths(found), std::move(saved) };
    try {
        filenamager_.writeObject(pathsFile(type, folder), listed.paths, false);
    } catch (const std::exception&) {
    }
    return listed;
}

// The first try insists on every info file being readable. The second skips unreadable ones, so
// cachedInfos then always returns a value and the dereference is valid.
AssetInfos AssetInfoProvider::infos(const std::string& folder, const std::string& type)
{
    if (auto known = cachedInfos(listing(folder, type, true), type, false)) {
        return std::move(*known);
    }
    // An empty or unreadable info file is a missing one: the folder is listed again.
    return std::move(*cachedInfos(listing(folder, type, false), type, true));
}

std::optional<AssetInfos> AssetInfoProvider::cachedInfos(Listing listed, const std::string& type, bool skipUnreadable)
{
    // What a fresh listing just wrote would be read back unchanged.
    if (listed.saved) {
        return std::move(*listed.saved);
    }
    AssetInfos out;
    for (const auto& path : listed.paths) {
        if (auto info = cachedInfo(infoFile(type, path))) {
            out.push_back(std::move(*info));
        } else if (!skipUnreadable) {
            return std::nullopt;
        }
    }
    return out;
}

// One failed write does not stop the rest, and the caller is not told.
void AssetInfoProvider::saveInfos(const AssetInfos& infos)
{
    for (const auto& info : infos) {
        saveInfo(*info);
    }
}

// Reports failure as false instead of throwing, so a job in listing can go on with its next info.
bool AssetInfoProvider::saveInfo(const AssetInfo& info)
{
    try {
        filenamager_.writeObject(infoFile(info.type, info.path), info, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the list whatever its age; empty stands for both no entries and no readable file.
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
    return queryPages(folder, type, date, {});
}

AssetInfos AssetInfoProvider::queryPages(const std::string& folder, const std::string& type, std::optional<Date> date,
    const std::function<void(const AssetInfos&)>& onPage)
{
    // Only 30 characters of the folder's hashed path go to the server, which makes this a coarse
    // filter that isInFolder narrows below.
    Cloud::Query query { type, firstCharacters(hashpath(folder), 30), std::nullopt };
    if (date && *date > QDDate::jan1970()) {
        query.modifiedAfter = cloudDate(*date);
    }
    AssetInfos out;
    auto keep = [&](const Cloud::QueryPage& page) {
        AssetInfos kept;
        for (const auto& result : page.results) {
            // The server matches hashed, possibly shortened paths, so records of other folders can arrive.
            if (result.record && isInFolder(result.record->recordName(), folder)) {
                kept.push_back(AssetInfo::fromRecord(*result.record));
            }
        }
        // Runs before the next page is requested, so a slow callback delays the query and a
        // throwing one ends it.
        if (onPage && !kept.empty()) {
            onPage(kept);
        }
        out.insert(out.end(), kept.begin(), kept.end());
    };
    Cloud::QueryPage page = database->query(query, infoFields, Cloud::maximumResults);
    keep(page);
    // The cursor decides, not the page size: a page may hold nothing of this folder and still have
    // successors.
    while (page.cursor) {
        page = database->continueQuery(*page.cursor, infoFields, Cloud::maximumResults);
        keep(page);
    }
    return out;
}

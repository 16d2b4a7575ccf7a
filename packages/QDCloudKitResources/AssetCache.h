// The asset files of one store on the device, each carrying its asset info in the "Info" attribute.
// A stored file counts as current while it matches its own "Info": its size always, its hash once a
// run. What the cloud reports for the path is not compared. A file without "Info" counts as current.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AssetInfo.h"
#include "KXFileManager.h"

class AssetCache {
public:
    explicit AssetCache(std::shared_ptr<KXFileManager> fileManager);
    virtual ~AssetCache();

    const std::shared_ptr<KXFileManager> fileManager;
    const std::string preservationPriorityAttribute = "PreservationPriority";
    const std::string infoAttribute = "Info";

    // Writes the file and then its "Info"; failures are ignored. Saves of different files may run at
    // once. The file is not flushed to the disk on its own: the system writes it back.
    virtual void save(const Data& data, const AssetInfo& info);

    // Every file and folder below the cache folder, a folder before what it holds. Walking a large
    // cache takes tens of milliseconds, so the walk is made once and then kept in memory, shared by
    // every cache on the same folder: the caches' own writes and removals keep it exact, a probe
    // that finds a listed item gone drops it, and one that finds an unlisted item has it walked again.
    std::vector<std::string> allFilePaths();
    // Whether a file or folder lies at the path.
    bool fileExists(const std::string& path);
    // Whether the file at the path may be served: it exists and matches its "Info". A file that does
    // not (damage a power cut can leave) is removed, so that it is fetched again.
    bool isCurrent(const std::string& path);
    // Removes the file or folder at the path; fails as the file store's delete does.
    void remove(const std::string& path);

private:
    class Listing;
    const std::shared_ptr<Listing> listing_;
};

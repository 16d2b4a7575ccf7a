// The asset files of one store on the device, each carrying its asset info in the "Info" attribute.
// A stored file counts as current whenever it exists, whatever its "Info" holds.
#pragma once

#include <memory>

#include "AssetInfo.h"
#include "KXFileManager.h"

class AssetCache {
public:
    explicit AssetCache(std::shared_ptr<KXFileManager> fileManager);
    virtual ~AssetCache() = default;

    const std::shared_ptr<KXFileManager> fileManager;
    const std::string preservationPriorityAttribute = "PreservationPriority";
    const std::string infoAttribute = "Info";

    // Writes the file and then its "Info"; failures are ignored.
    virtual void save(const Data& data, const AssetInfo& info);
};

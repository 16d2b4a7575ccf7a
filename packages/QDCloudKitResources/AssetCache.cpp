#include "AssetCache.h"

AssetCache::AssetCache(std::shared_ptr<KXFileManager> fileManager) : fileManager(std::move(fileManager)) {}

void AssetCache::save(const Data& data, const AssetInfo& info)
{
    try {
        fileManager->write(info.path, data);
    } catch (const std::exception&) {
    }
    try {
        fileManager->setExtendedAttributeObject(infoAttribute, info, info.path);
    } catch (const std::exception&) {
    }
}

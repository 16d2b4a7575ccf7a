/*
 * Finds images by name, first among those already registered or loaded, then in the folders in the
 * order they were added. One mutex covers the folders and the cache, and stays held while a file
 * is decoded, so simultaneous requests for a name load it once.
 */
#include "AssetCatalog.h"

#include <filesystem>

namespace UI {

namespace {
// Names come from documents and messages too, so they never reach outside the folders.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.front() != '.' && name.find('\0') == std::string::npos;
}
}

void AssetCatalog::addFolder(std::string folder)
{
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
    // Remembered misses are dropped, as the new folder may have those names; loaded images stay.
    std::erase_if(images_, [](const auto& entry) { return entry.second == nullptr; });
}

void AssetCatalog::add(const std::string& name, std::shared_ptr<const Bitmap> bitmap)
{
    std::lock_guard lock(mutex_);
    images_[name] = std::move(bitmap);
}

std::shared_ptr<const Bitmap> AssetCatalog::image(const std::string& name)
{
    std::lock_guard lock(mutex_);
    if (const auto it = images_.find(name); it != images_.end()) {
        return it->second;
    }
    std::shared_ptr<const Bitmap> found;
    if (isPlainName(name)) {
        for (const auto& folder : folders_) {
            const std::filesystem::path base(folder);
            if (std::filesystem::exists(base / (name + "@2x.png"))) {
                found = Bitmap::fromPNG((base / (name + "@2x.png")).string(), 2);
            } else if (std::filesystem::exists(base / (name + ".png"))) {
                found = Bitmap::fromPNG((base / (name + ".png")).string(), 1);
            }
            // A file that fails to decode leaves this null, and the search goes on to the next
            // folder.
            if (found) {
                break;
            }
        }
    }
    // Misses are stored as null too, sparing later lookups the disk.
    images_.emplace(name, found);
    return found;
}

} // namespace UI

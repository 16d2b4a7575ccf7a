// The app's named images (safe to read from any thread): "<name>@2x.png" or "<name>.png" in the catalogue's folders, loaded once and kept.
#pragma once

#include "Bitmap.h"

#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace UI {

class AssetCatalog {
public:
    void addFolder(std::string folder);
    // The image of that name, or null when no folder has it or the name is no plain file name.
    std::shared_ptr<const Bitmap> image(const std::string& name);
    bool contains(const std::string& name) { return image(name) != nullptr; }
    // Registers a picture under a name, ahead of the folders.
    void add(const std::string& name, std::shared_ptr<const Bitmap> bitmap);

private:
    std::mutex mutex_;
    std::vector<std::string> folders_;
    std::map<std::string, std::shared_ptr<const Bitmap>> images_;
};

} // namespace UI

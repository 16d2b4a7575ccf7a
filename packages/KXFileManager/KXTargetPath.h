// Resolving a store's relative names to locations that stay inside its base folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace KXTargetPath {

// What the check learnt about the item at the location on the way, so callers can skip a stat.
enum class Item {
    unknown,    // not examined (the base itself, or a name that passes through a link)
    missing,    // the item or a folder above it does not exist
    directory,  // a folder, reached without any link below the base
    other,      // any other item, reached without any link below the base
};

struct Checked {
    std::filesystem::path location;  // base / directory / file, as named
    Item item = Item::unknown;
};

struct Target {
    std::filesystem::path location;  // base / directory / file, as named
    std::filesystem::path resolved;  // the same with symbolic links followed
};

// Throws KXFileManagerError::invalidURL for an absent base, an absolute name, a NUL byte,
// a ".." component, or a symbolic link that leads out of the base. Names are checked by their
// text, then each component below the base is examined without following links; only a name
// that meets a link (or an error other than a missing item) is resolved in full.
Checked check(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory);

// As check, and also the location with every link followed.
Target resolve(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory);

}  // namespace KXTargetPath

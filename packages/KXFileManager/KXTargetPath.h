// Resolving a store's relative names to locations that stay inside its base folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace KXTargetPath {

struct Target {
    std::filesystem::path location;  // base / directory / file, as named
    std::filesystem::path resolved;  // the same with symbolic links followed
};

// Throws KXFileManagerError::invalidURL for an absent base, an absolute name, a NUL byte,
// a ".." component, or a symbolic link that leads out of the base.
Target resolve(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory);

}  // namespace KXTargetPath

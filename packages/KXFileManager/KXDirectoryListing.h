// Folder listings read straight from the kernel's directory entries, one pass per folder,
// with the entry types that the file system reports instead of a stat per entry.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace KXDirectoryListing {

// The names directly inside the folder (not "." or ".."), in the platform's order. Throws
// std::filesystem::filesystem_error when the folder cannot be opened or read.
std::vector<std::string> names(const std::filesystem::path& folder);

// Every path below the folder relative to it, "/" between levels, a folder before what it
// holds. Links are listed, never followed; folders that refuse access are skipped; the walk
// ends early, keeping what it found, at any other error. A folder that cannot be opened gives
// the empty list.
std::vector<std::string> walk(const std::filesystem::path& folder);

enum class Kind { folder,
    link,
    other };

struct Entry {
    std::string path;
    Kind kind;
};

// As walk, with the type of each entry as the walk saw it.
std::vector<Entry> walkEntries(const std::filesystem::path& folder);

} // namespace KXDirectoryListing

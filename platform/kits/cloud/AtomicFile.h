// Whole-file writes: the path holds the old or the new contents, never a part.
#pragma once

#include <filesystem>
#include <string>

namespace Cloud {

// Writes a temporary file beside the target (".incoming-<hex>", locked while written), flushes it
// to disk and renames it over the target.
// Throws CloudError(internalError) when any step fails; the target is then untouched.
void writeFileAtomically(const std::filesystem::path& target, const std::string& content);

// Removes what writes a kill cut short left in the folder (and, when asked, in its subfolders);
// a write still under way, in this process or another, keeps its file.
void removeAbandonedTemporaries(const std::filesystem::path& folder, bool withSubfolders = false);

// A random hexadecimal word for temporary names.
std::string randomSuffix();

} // namespace Cloud

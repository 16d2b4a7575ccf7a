// Whole-file writes: the path holds the old or the new contents, never a part.
#pragma once

#include <filesystem>
#include <string>

namespace Cloud {

// Writes a temporary file beside the target, flushes it to disk and renames it over the target.
// Throws CloudError(internalError) when any step fails; the target is then untouched.
void writeFileAtomically(const std::filesystem::path& target, const std::string& content);

// A random hexadecimal word for temporary names.
std::string randomSuffix();

} // namespace Cloud

// Rewriting a file so that a crash leaves either the old content or the new, never a torn one.
#pragma once

#include <filesystem>
#include <optional>

#include "QDFoundation.h"

namespace KXReplaceFile {

// Writes the bytes to a temporary file beside the destination, carries the destination's user
// attributes and permissions over, sets encryptionKey (when given) on the new file, then renames
// it into place. With `flush`, the content and the rename reach the disk before it returns, so a
// power loss cannot leave an empty file either. Content failures throw std::filesystem::filesystem_error and leave the old file;
// a refused encryptionKey still puts the content in place and then throws
// KXFileManagerError::writeExtendedAttributeError.
void write(const std::filesystem::path& destination, const Data& bytes, const std::optional<Data>& encryptionKey,
    bool flush = true);

// Removes, anywhere below the folder, the temporary files of writes that were cut off (a kill, a
// power cut). A writer holds a lock on its temporary file, so one still being written stays.
void removeAbandoned(const std::filesystem::path& folder);

} // namespace KXReplaceFile

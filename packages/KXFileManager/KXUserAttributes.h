// Extended attributes of the file system's "user." namespace, named without the prefix.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "QDFoundation.h"

namespace KXUserAttributes {

// Names of the user namespace in the platform's order; empty when there are none or the call
// fails. Throws KXFileManagerError::invalidExtendedAttribute when the list changes while read.
std::vector<std::string> list(const std::filesystem::path& path);
// Throws KXFileManagerError::invalidExtendedAttribute when missing, empty or unreadable.
Data get(const std::filesystem::path& path, const std::string& name);
// Throws KXFileManagerError::writeExtendedAttributeError with the platform's reason.
void set(const std::filesystem::path& path, const std::string& name, const Data& value);
void setOnDescriptor(int descriptor, const std::filesystem::path& pathForMessages, const std::string& name, const Data& value);
void remove(const std::filesystem::path& path, const std::string& name);

} // namespace KXUserAttributes

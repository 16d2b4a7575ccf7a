// The platform's well-known folders and where they lie on this machine.
#pragma once

#include <filesystem>
#include <optional>

enum class KXSearchPathDirectory { documents,
    caches,
    applicationSupport };

namespace KXSearchPath {

// A root set by the host (or a test) wins; otherwise the XDG data and cache homes are used:
// $XDG_DATA_HOME/Orvane/Documents, $XDG_CACHE_HOME/Orvane, $XDG_DATA_HOME/Orvane/Application Support.
// Absent when neither the variables nor HOME give a location.
std::optional<std::filesystem::path> location(KXSearchPathDirectory kind);
void setRoot(KXSearchPathDirectory kind, std::optional<std::filesystem::path> root);

// The shared folder of an app group: $XDG_DATA_HOME/Orvane/AppGroups/<group>; absent for an
// empty or path-like group name.
std::optional<std::filesystem::path> appGroupLocation(const std::string& group);

} // namespace KXSearchPath

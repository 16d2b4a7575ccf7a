/*
 * Finds the platform folders in the table of roots first and in the environment second. setRoot
 * changes that table and location copies an entry out of it, both under rootsMutex. Group folders
 * come from the environment alone.
 */
#include "KXSearchPathDirectory.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

constexpr const char* applicationFolder = "Orvane";

std::mutex rootsMutex;
std::map<KXSearchPathDirectory, std::filesystem::path> roots;

std::optional<std::filesystem::path> home(const char* variable, const char* fallbackBelowHome)
{
    // An empty or relative value counts as unset, and the lookup goes on to HOME.
    if (const char* value = std::getenv(variable); value && *value == '/')
        return std::filesystem::path(value);
    if (const char* value = std::getenv("HOME"); value && *value == '/')
        return std::filesystem::path(value) / fallbackBelowHome;
    return std::nullopt;
}

} // namespace

namespace KXSearchPath {

std::optional<std::filesystem::path> location(KXSearchPathDirectory kind)
{
    {
        std::lock_guard lock(rootsMutex);
        // A root that was set is returned as it stands, without the application folder appended.
        if (const auto found = roots.find(kind); found != roots.end())
            return found->second;
    }
    if (kind == KXSearchPathDirectory::caches) {
        const auto cache = home("XDG_CACHE_HOME", ".cache");
        return cache ? std::optional(*cache / applicationFolder) : std::nullopt;
    }
    const auto data = home("XDG_DATA_HOME", ".local/share");
    if (!data)
        return std::nullopt;
    // With HOME=/home/u and no XDG_DATA_HOME, data is /home/u/.local/share.
    return *data / applicationFolder / (kind == KXSearchPathDirectory::documents ? "Documents" : "Application Support");
}

void setRoot(KXSearchPathDirectory kind, std::optional<std::filesystem::path> root)
{
    std::lock_guard lock(rootsMutex);
    if (root)
        roots[kind] = *root;
    else
        roots.erase(kind);
}

std::optional<std::filesystem::path> appGroupLocation(const std::string& group)
{
    // The group must be a single path component; a slash or a dot name could move the result out
    // of AppGroups.
    if (group.empty() || group == "." || group == ".." || group.find('/') != std::string::npos || group.find('\0') != std::string::npos)
        return std::nullopt;
    const auto data = home("XDG_DATA_HOME", ".local/share");
    if (!data)
        return std::nullopt;
    return *data / applicationFolder / "AppGroups" / group;
}

} // namespace KXSearchPath

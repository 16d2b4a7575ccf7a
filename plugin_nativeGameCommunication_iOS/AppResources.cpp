/*
 * Finds shipped files by name below a folder that the caller passes in. The default folder is
 * process-wide state behind a mutex, so it can be replaced from one thread while another reads it.
 */
#include "AppResources.h"

#include <mutex>

namespace AppResources {

namespace {

std::mutex folderMutex;
std::optional<std::filesystem::path> chosenFolder;

bool leadsOutside(const std::string& name)
{
    // An absolute name would replace the folder when the two are joined with "/" below.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return true;
    for (const auto& part : std::filesystem::path(name)) {
        // Only a whole ".." element counts, so "a..b" is accepted.
        if (part == "..") return true;
    }
    return false;
}

}  // namespace

std::filesystem::path folder()
{
    // The result is a copy made under the lock, so a later setFolder does not affect it.
    std::lock_guard lock(folderMutex);
    if (chosenFolder) return *chosenFolder;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : executable.parent_path();
}

void setFolder(std::optional<std::filesystem::path> folder)
{
    std::lock_guard lock(folderMutex);
    // Passing nullopt brings back the executable's folder.
    chosenFolder = std::move(folder);
}

std::optional<std::filesystem::path> url(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& extension)
{
    if (leadsOutside(name) || extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const std::filesystem::path candidate = folder / (extension.empty() ? name : name + "." + extension);
    std::error_code error;
    // An error during the check also counts as absent.
    if (!std::filesystem::exists(candidate, error)) return std::nullopt;
    return candidate;
}

const std::string& cloudContainerIdentifier()
{
    static const std::string identifier = VYR_CLOUD_CONTAINER;
    return identifier;
}

}  // namespace AppResources

/*
 * Keeps one process-wide main bundle behind a mutex, made on first use unless the host has set it,
 * and looks up existing items below a bundle's folder.
 */
#include "Bundle.h"

#include <mutex>

namespace {

std::mutex mainMutex;
std::optional<Bundle> mainBundle;

bool leadsOutside(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return true;
    // Compares whole components, so "a..b" passes while "a/../b" is refused.
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..")
            return true;
    }
    return false;
}

} // namespace

Bundle Bundle::main()
{
    std::lock_guard lock(mainMutex);
    if (!mainBundle) {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        mainBundle.emplace(error ? std::filesystem::current_path() : executable.parent_path());
    }
    // Copied under the lock, so a later setMainResourceURL leaves bundles already handed out
    // unchanged.
    return *mainBundle;
}

void Bundle::setMainResourceURL(std::filesystem::path resourceURL)
{
    std::lock_guard lock(mainMutex);
    mainBundle.emplace(std::move(resourceURL));
}

std::optional<std::filesystem::path> Bundle::url(const std::string& name, const std::string& extension) const
{
    if (leadsOutside(name) || extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path candidate = resourceURL_ / (extension.empty() ? name : name + "." + extension);
    std::error_code error;
    // With the error argument, a failed check counts as absent and does not throw.
    if (!std::filesystem::exists(candidate, error))
        return std::nullopt;
    return candidate;
}

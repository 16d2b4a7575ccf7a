#include "KXTargetPath.h"

#include <algorithm>
#include <string_view>

#include "KXFileManagerError.h"

namespace {

void appendChecked(std::filesystem::path& path, const std::string& name)
{
    if (name.find('\0') != std::string::npos) throw KXFileManagerError(KXFileManagerError::invalidURL, "a name holds a NUL byte");
    if (!name.empty() && name.front() == '/') throw KXFileManagerError(KXFileManagerError::invalidURL, "\"" + name + "\" is absolute");
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component(name.data() + start, end - start);
        if (component == "..") throw KXFileManagerError(KXFileManagerError::invalidURL, "\"" + name + "\" leads out of the base folder");
        if (!component.empty() && component != ".") path /= component;
        start = end + 1;
    }
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& base)
{
    auto pathPart = path.begin();
    for (auto basePart = base.begin(); basePart != base.end(); ++basePart, ++pathPart) {
        if (basePart->empty()) continue;
        if (pathPart == path.end() || *pathPart != *basePart) return false;
    }
    return true;
}

}  // namespace

namespace KXTargetPath {

Target resolve(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory)
{
    if (!base) throw KXFileManagerError(KXFileManagerError::invalidURL, "the store has no base folder");
    std::filesystem::path location = *base;
    if (directory) appendChecked(location, *directory);
    appendChecked(location, file);
    const std::filesystem::path canonicalBase = std::filesystem::weakly_canonical(*base);
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(location);
    if (!isInside(resolved, canonicalBase)) {
        throw KXFileManagerError(KXFileManagerError::invalidURL, "\"" + file + "\" leads out of the base folder through a symbolic link");
    }
    return {location, resolved};
}

}  // namespace KXTargetPath

#include "KXTargetPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "KXFileManagerError.h"

namespace {

// The location as text, with the end of every component appended below the base.
struct Location {
    std::string text;
    std::vector<std::size_t> ends;
};

void appendChecked(Location& location, const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        throw KXFileManagerError(KXFileManagerError::invalidURL, "a name holds a NUL byte");
    if (!name.empty() && name.front() == '/')
        throw KXFileManagerError(KXFileManagerError::invalidURL, "\"" + name + "\" is absolute");
    const bool inside = KXTargetPath::forEachComponent(name, [&](std::string_view component) {
        // The separator rule of path::operator/= for a relative component.
        if (!location.text.empty() && location.text.back() != '/')
            location.text += '/';
        location.text += component;
        location.ends.push_back(location.text.size());
    });
    if (!inside)
        throw KXFileManagerError(KXFileManagerError::invalidURL, "\"" + name + "\" leads out of the base folder");
}

Location checkedLocation(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory)
{
    if (!base)
        throw KXFileManagerError(KXFileManagerError::invalidURL, "the store has no base folder");
    Location location { base->native(), {} };
    if (directory)
        appendChecked(location, *directory);
    appendChecked(location, file);
    return location;
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& base)
{
    auto pathPart = path.begin();
    for (auto basePart = base.begin(); basePart != base.end(); ++basePart, ++pathPart) {
        if (basePart->empty())
            continue;
        if (pathPart == path.end() || *pathPart != *basePart)
            return false;
    }
    return true;
}

// Examines each component below the base without following links. Gives nothing when a
// component is a link or cannot be examined: then only full resolution can tell.
std::optional<KXTargetPath::Item> walk(Location& location)
{
    KXTargetPath::Item item = KXTargetPath::Item::unknown;
    for (const std::size_t end : location.ends) {
        // Cut the text at this component for the call; the original character is put back.
        const char kept = location.text[end];
        location.text[end] = '\0';
        struct stat info { };
        const int result = ::fstatat(AT_FDCWD, location.text.c_str(), &info, AT_SYMLINK_NOFOLLOW);
        const int error = errno;
        location.text[end] = kept;
        if (result != 0) {
            if (error == ENOENT || error == ENOTDIR)
                return KXTargetPath::Item::missing;
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode))
            return std::nullopt;
        item = S_ISDIR(info.st_mode) ? KXTargetPath::Item::directory : KXTargetPath::Item::other;
    }
    return item;
}

// Follows every link of the location and refuses it when it ends outside the base.
std::filesystem::path resolveFully(const std::filesystem::path& base, const std::filesystem::path& location, const std::string& file)
{
    const std::filesystem::path canonicalBase = std::filesystem::weakly_canonical(base);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(location);
    if (!isInside(resolved, canonicalBase)) {
        throw KXFileManagerError(KXFileManagerError::invalidURL, "\"" + file + "\" leads out of the base folder through a symbolic link");
    }
    return resolved;
}

} // namespace

namespace KXTargetPath {

std::optional<std::vector<std::string>> components(const std::string& name)
{
    std::vector<std::string> parts;
    if (!forEachComponent(name, [&](std::string_view component) { parts.emplace_back(component); }))
        return std::nullopt;
    return parts;
}


Checked check(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory)
{
    Location location = checkedLocation(base, file, directory);
    const std::optional<Item> item = walk(location);
    std::filesystem::path path(std::move(location.text));
    // No link below the base means the name stays inside it by its text alone.
    if (item)
        return { std::move(path), *item };
    resolveFully(*base, path, file);
    return { std::move(path), Item::unknown };
}

Target resolve(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory)
{
    Location location = checkedLocation(base, file, directory);
    const std::optional<Item> item = walk(location);
    std::filesystem::path path(std::move(location.text));
    if (item) {
        // No link below the base: only the base's own path can hold links.
        std::string relative = path.native().substr(base->native().size());
        relative.erase(0, relative.find_first_not_of('/'));
        std::filesystem::path resolved = std::filesystem::weakly_canonical(*base);
        if (!relative.empty())
            resolved /= relative;
        return { std::move(path), std::move(resolved) };
    }
    std::filesystem::path resolved = resolveFully(*base, path, file);
    return { std::move(path), std::move(resolved) };
}

} // namespace KXTargetPath

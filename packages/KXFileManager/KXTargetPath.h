// Resolving a store's relative names to locations that stay inside its base folder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KXTargetPath {

// What the check learnt about the item at the location on the way, so callers can skip a stat.
enum class Item {
    unknown, // not examined (the base itself, or a name that passes through a link)
    missing, // the item or a folder above it does not exist
    directory, // a folder, reached without any link below the base
    other, // any other item, reached without any link below the base
};

struct Checked {
    std::filesystem::path location; // base / directory / file, as named
    Item item = Item::unknown;
};

struct Target {
    std::filesystem::path location; // base / directory / file, as named
    std::filesystem::path resolved; // the same with symbolic links followed
};

// Hands each component of a relative name, as it stands below the base (empty ones and "."
// dropped), to visit; false for a name the store refuses by its text: absolute, with a NUL
// byte or a ".." component (visit may have seen the components before the "..").
template <class Visit>
bool forEachComponent(std::string_view name, Visit&& visit)
{
    if (!name.empty() && name.front() == '/')
        return false;
    if (name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, end - start);
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            visit(component);
        start = end + 1;
    }
    return true;
}

// The same components as strings; absent for a refused name.
std::optional<std::vector<std::string>> components(const std::string& name);

// Throws KXFileManagerError::invalidURL for an absent base, an absolute name, a NUL byte,
// a ".." component, or a symbolic link that leads out of the base. Names are checked by their
// text, then each component below the base is examined without following links; only a name
// that meets a link (or an error other than a missing item) is resolved in full.
Checked check(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory);

// As check, and also the location with every link followed.
Target resolve(const std::optional<std::filesystem::path>& base, const std::string& file, const std::optional<std::string>& directory);

} // namespace KXTargetPath

/*
 * Holds the text helpers of the menu screens; apart from localized, which reads the shared
 * Localizer, they depend on their arguments alone and return new strings.
 */
#include "MenuText.h"

#include <array>
#include <cmath>

#include "Localizer.h"

std::string aroundTheWorldRegionName(float group)
{
    // The order is the group number less one, so moving an entry renames the groups after it.
    static const std::array<const char*, 30> names = {
        "USA Western States",
        "USA Mountain States",
        "USA Central States",
        "USA Eastern States",
        "Canada",
        "Caribbean",
        "Central America",
        "South America",
        "Iceland",
        "Scandinavia",
        "France",
        "Germany",
        "UK and Ireland",
        "Western Europe",
        "Spain and Portugal",
        "Italy",
        "Greece",
        "Eastern Europe",
        "Russia",
        "South Asia",
        "China",
        "Eastern Asia",
        "Southeast Asia",
        "Middle East",
        "Northern Africa",
        "Southern Africa",
        "Australia",
        "New Zealand",
        "South Pacific",
        "Antarctica",
    };
    // A NaN would pass the range test below, since both comparisons are false for it, and then be
    // cast to an index.
    if (!std::isfinite(group))
        return "";
    // 5.7 becomes 5 and picks index 4, "Canada"; 0.9 becomes 0 and gives "".
    const double whole = std::trunc(static_cast<double>(group));
    if (whole < 1 || whole > 30)
        return "";
    return names[static_cast<std::size_t>(whole) - 1];
}

std::string zeroPadded(int width, long long value)
{
    std::string text = std::to_string(value);
    // Width 3 turns 7 into "007" and leaves 1234 as it is.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

std::string twoDigits(long long value)
{
    return zeroPadded(2, value);
}
std::string threeDigits(long long value)
{
    return zeroPadded(3, value);
}
std::string fourDigits(long long value)
{
    return zeroPadded(4, value);
}

std::string removeOccurrences(std::string_view fragment, std::string_view text)
{
    // An empty fragment is found at every position without moving start forward, so the loop below
    // would never end.
    if (text.empty() || fragment.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(fragment); found != std::string_view::npos; found = text.find(fragment, start)) {
        out.append(text.substr(start, found - start));
        // The search goes on after the match in the original text, so pieces that join up are not
        // matched again: removing "ab" from "aabb" leaves "ab".
        start = found + fragment.size();
    }
    out.append(text.substr(start));
    return out;
}

std::optional<std::string> levelIdComponent(std::string_view path)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view component = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        // For "a/b--1/c" the first component has no "--" and the second is returned as "b--1".
        if (component.find("--") != std::string_view::npos)
            return std::string(component);
        if (end == std::string_view::npos)
            return std::nullopt;
        start = end + 1;
    }
}

std::string lastPathComponent(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // A path without a slash comes back whole, and one that ends in a slash gives "".
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string addingPrefix(std::string_view text, std::string_view prefix)
{
    if (text.starts_with(prefix))
        return std::string(text);
    std::string result;
    result.reserve(prefix.size() + text.size());
    result.append(prefix).append(text);
    return result;
}

std::string addingSuffix(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix) ? std::string(text) : std::string(text) + std::string(suffix);
}

std::string localized(const std::string& text)
{
    return Localizer::shared().localize(text);
}

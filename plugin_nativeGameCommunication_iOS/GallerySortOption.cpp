/*
 * Looks up the texts of a sort choice in one constant table whose rows are addressed by the enum
 * value. The same table serves the JSON form: writing takes the row's name as the key, and reading
 * searches the names to get back to the enum value. Title and caption pass through the translation
 * on every call, while name and icon come out as they stand.
 */
#include "GallerySortOption.h"

#include <array>

#include "MenuText.h"
#include "QDJSONCoding.h"

namespace {

struct Texts {
    const char* name;
    const char* icon;
    const char* title;
    const char* caption;
};

// Rows stand in the order of GallerySortOption::Case, since the case's number is the index: newest
// is 5 and finds the sixth row. A case added or moved in the enum needs the same change here.
constexpr std::array<Texts, 11> texts = { {
    { "titleDecrease", "sort-alphabetically-down", "Pattern Title (Z > A)", "incomplete patterns" },
    { "titleIncrease", "sort-alphabetically-up", "Pattern Title (A > Z)", "incomplete patterns" },
    { "progressDecrease", "sort-progress-down", "Progress (100% > 0%)", "incomplete patterns" },
    { "progressIncrease", "sort-progress-up", "Progress (0% > 100%)", "incomplete patterns" },
    { "oldest", "sort-oldest", "Oldest First", "incomplete patterns" },
    { "newest", "sort-newest", "Newest First", "incomplete patterns" },
    { "random", "sort-random", "Randomly", "incomplete patterns" },
    { "completedDecrease", "sort-completed-down", "Completed (Z > A)", "completed patterns" },
    { "completedIncrease", "sort-completed-up", "Completed (A > Z)", "completed patterns" },
    { "downloaded", "thumbnail-downloaded", "Downloaded Patterns", "patterns" },
    { "favorites", "sort-favorites", "Favorite Patterns", "patterns" },
} };

// The index is not range checked, so the option must hold one of the declared cases.
const Texts& textsOf(GallerySortOption option)
{
    return texts[static_cast<std::size_t>(option.value)];
}

} // namespace

std::string GallerySortOption::name() const
{
    return textsOf(*this).name;
}

std::optional<GallerySortOption> GallerySortOption::fromKey(std::string_view key)
{
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (key == texts[index].name)
            return GallerySortOption(static_cast<Case>(index));
    }
    return std::nullopt;
}

std::string GallerySortOption::iconName() const
{
    return textsOf(*this).icon;
}
std::string GallerySortOption::title() const
{
    return localized(textsOf(*this).title);
}
std::string GallerySortOption::countCaption() const
{
    return localized(textsOf(*this).caption);
}

void to_json(nlohmann::json& json, const GallerySortOption& option)
{
    json = nlohmann::json::object({ { option.name(), nlohmann::json::object() } });
}

void from_json(const nlohmann::json& json, GallerySortOption& option)
{
    const auto& members = json.get_ref<const nlohmann::json::object_t&>();
    std::optional<GallerySortOption> found;
    int recognised = 0;
    for (const auto& [key, value] : members) {
        if (const auto named = GallerySortOption::fromKey(key)) {
            found = named;
            ++recognised;
        }
    }
    // Two known names are as wrong as none: {"oldest": {}, "newest": {}} counts 2 and throws,
    // while {"oldest": {}, "other": 1} counts 1 and passes.
    if (recognised != 1)
        throw JSONDecodingError("Invalid number of keys found, expected one.");
    // The result is dropped; the call is there for its type check, which makes {"oldest": 3}
    // throw. The option is assigned after it, so a failed read leaves the caller's value
    // untouched.
    json.at(found->name()).get_ref<const nlohmann::json::object_t&>();
    option = *found;
}

/*
 * Translates gallery options from words and back into text. parse reads a word into an option,
 * tabTitle gives the short English title, and textForm writes the option's name with the artist or
 * level ids it carries.
 */
#include "GalleryOptionWords.h"

#include <utility>

#include "UnicodeText.h"

namespace GalleryOptionWords {

GalleryOption parse(const std::string& word, const std::string& artist, const std::vector<std::string>& list)
{
    // The spellings must be lower case, because the word is lowered before it is compared. "AOW"
    // becomes "aow" and gives aroundTheWorld.
    static const std::vector<std::pair<std::vector<std::string>, GalleryOption::Case>> words = {
        { { "home" }, GalleryOption::home },
        { { "today" }, GalleryOption::today },
        { { "allpatterns", "all" }, GalleryOption::allPatterns },
        { { "dailypatterns", "daily" }, GalleryOption::dailyPatterns },
        { { "hiddenpatterns", "hidden" }, GalleryOption::hiddenPatterns },
        { { "aroundtheworld", "world", "aow" }, GalleryOption::aroundTheWorld },
        { { "completed" }, GalleryOption::completed },
        { { "search" }, GalleryOption::search },
    };
    const std::string lowered = UnicodeText::lowercased(word);
    for (const auto& [spellings, value] : words) {
        for (const auto& spelling : spellings) {
            if (lowered == spelling)
                return value;
        }
    }
    // These two stay out of the table because they carry data from the other arguments, which the
    // other words ignore.
    if (lowered == "artist")
        return GalleryOption::artistNamed(artist);
    if (lowered == "list")
        return GalleryOption::listOf(list);
    // An unknown or empty word is no error and shows all patterns.
    return GalleryOption::allPatterns;
}

std::string tabTitle(const GalleryOption& option)
{
    switch (option.value) {
    case GalleryOption::home:
        return "Home";
    case GalleryOption::today:
        return "Today";
    case GalleryOption::allPatterns:
        return "All";
    case GalleryOption::dailyPatterns:
        return "Daily";
    case GalleryOption::hiddenPatterns:
        return "Hidden";
    case GalleryOption::aroundTheWorld:
        return "World";
    case GalleryOption::completed:
        return "Completed";
    case GalleryOption::search:
        return "Search";
    case GalleryOption::artist:
        return option.artistName;
    case GalleryOption::list:
        return "List";
    }
    // Reached only by a value outside the listed cases, which gets an empty title.
    return {};
}

namespace {

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

std::string textForm(const GalleryOption& option)
{
    // Indexed by the enum value, so the names must stand in the order of the cases, counted from
    // zero. A case added in the middle needs its name at the same place, or later options get the
    // wrong one.
    static const char* const names[] = { "home", "today", "allPatterns", "dailyPatterns", "hiddenPatterns", "aroundTheWorld", "completed", "search", "artist", "list" };
    const std::string name = names[option.value];
    if (option.value == GalleryOption::artist)
        return name + "(" + quoted(option.artistName) + ")";
    if (option.value == GalleryOption::list) {
        std::string text = name + "([";
        // The separator goes before every id but the first. Ids a and b give list(["a", "b"]), and
        // no ids give list([]). Quotes inside an id are not escaped.
        for (std::size_t i = 0; i < option.levelIds.size(); ++i)
            text += (i ? ", " : "") + quoted(option.levelIds[i]);
        return text + "])";
    }
    // A plain name can be read back, since parse lowers "allPatterns" to a spelling in its table.
    // The artist and list forms with their brackets would fall through to allPatterns.
    return name;
}

} // namespace GalleryOptionWords

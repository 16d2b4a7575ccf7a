/*
 * Translates between a gallery tag and its text through one table indexed by the enum value,
 * searched in one direction and indexed in the other.
 */
#include "GalleryTag.h"

#include <array>

#include "UnicodeText.h"

namespace {

// Must keep the order of GalleryTag::Case, because positions are cast to cases: "Winter" is
// lowered to "winter", found at index 32 and returned as winter.
constexpr std::array<const char*, 33> names = {
    "none",
    "artistSelected",
    "abstract",
    "activities",
    "animals",
    "artistic",
    "autumn",
    "beach",
    "birds",
    "bugs",
    "fantasy",
    "fishes",
    "flowers",
    "food",
    "fun",
    "geometric",
    "holiday",
    "houses",
    "kids",
    "lettering",
    "maps",
    "night",
    "people",
    "places",
    "realism",
    "shapes",
    "sky",
    "space",
    "spring",
    "summer",
    "vintage",
    "watercolor",
    "winter",
};

} // namespace

GalleryTag GalleryTag::named(std::string_view name)
{
    const std::string lowered = UnicodeText::lowercased(name);
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (lowered == names[index])
            return GalleryTag(static_cast<Case>(index));
    }
    return GalleryTag(none);
}

std::string GalleryTag::name() const
{
    return names[static_cast<std::size_t>(value)];
}

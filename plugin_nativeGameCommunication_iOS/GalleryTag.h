// The tag filter of the gallery: no filter, the chosen artist, or one of the catalogue's themes.
#pragma once

#include <string>
#include <string_view>

struct GalleryTag {
    enum Case {
        none,
        artistSelected,
        abstract,
        activities,
        animals,
        artistic,
        autumn,
        beach,
        birds,
        bugs,
        fantasy,
        fishes,
        flowers,
        food,
        fun,
        geometric,
        holiday,
        houses,
        kids,
        lettering,
        maps,
        night,
        people,
        places,
        realism,
        shapes,
        sky,
        space,
        spring,
        summer,
        vintage,
        watercolor,
        winter,
    };

    GalleryTag(Case value = none)
        : value(value)
    {
    }
    // The lower-cased text against the names in declaration order; `none` when nothing matches, so
    // "artistSelected" never reads back.
    static GalleryTag named(std::string_view name);

    // The case name, as stored and as matched against level tags.
    std::string name() const;

    Case value;
    bool operator==(const GalleryTag&) const = default;
};

// Which gallery a screen shows: one of the fixed galleries, the patterns of one artist, or an
// explicit list of level ids.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct GalleryOption {
    enum Case { home,
        today,
        allPatterns,
        dailyPatterns,
        hiddenPatterns,
        aroundTheWorld,
        completed,
        search,
        artist,
        list };

    // Only for the UI kit's bindings, which need a value when unbound; holders always set one.
    GalleryOption()
        : value(allPatterns)
    {
    }
    GalleryOption(Case value)
        : value(value)
    {
    }
    static GalleryOption artistNamed(std::string name)
    {
        GalleryOption option(artist);
        option.artistName = std::move(name);
        return option;
    }
    static GalleryOption listOf(std::vector<std::string> ids)
    {
        GalleryOption option(list);
        option.levelIds = std::move(ids);
        return option;
    }

    Case value;
    // The payload of `artist`, and of `list`; empty for every other case.
    std::string artistName;
    std::vector<std::string> levelIds;

    bool operator==(const GalleryOption&) const = default;
};

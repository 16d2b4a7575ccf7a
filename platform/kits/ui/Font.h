// A font request: a named face (by face or full name) or the system font, at a size in points and a weight.
#pragma once

#include <string>

namespace UI {

enum class FontWeight { regular = 400,
    medium = 500,
    semibold = 600,
    bold = 700,
    heavy = 800,
    black = 900 };

struct Font {
    std::string name; // empty: the system font
    double size = 17;
    FontWeight weight = FontWeight::regular;

    static Font system(double size, FontWeight weight = FontWeight::regular) { return { {}, size, weight }; }
    static Font custom(std::string name, double size) { return { std::move(name), size, FontWeight::regular }; }
    // The body text style.
    static Font body() { return system(17); }

    Font weighted(FontWeight w) const
    {
        Font copy = *this;
        copy.weight = w;
        return copy;
    }
    bool operator==(const Font&) const = default;
};

} // namespace UI

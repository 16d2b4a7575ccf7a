// Colours as ordered component lists (alpha last), made from hexadecimal text, with simple arithmetic.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

struct RGBA {
    double red = 0, green = 0, blue = 0, alpha = 0;
};

struct RGBA256 {
    unsigned char red = 0, green = 0, blue = 0, alpha = 0;
};

// hue in sixths of the colour circle, 0 up to 6 (0 red, 2 green, 4 blue); NaN for a grey.
struct HSVA {
    double hue = 0, saturation = 0, value = 0, alpha = 0;
};

struct CGColor {
    std::vector<double> components;

    // A colour in the generic RGB space; components nominally 0...1.
    static CGColor genericRGB(double red, double green, double blue, double alpha);
    // "RRGGBB" or "RRGGBBAA"; absent for fewer than six characters, other characters read as 0.
    static std::optional<CGColor> hex(std::string_view text);

    std::optional<RGBA> rgba() const;
    std::optional<RGBA256> rgba255() const;
    std::optional<HSVA> hsva() const;

    // percent is a fraction, clamped to 0...1.
    CGColor mix(const CGColor& other, double percent) const;
    CGColor darken(double percent) const;
    CGColor alpha(double alpha) const;

    bool operator==(const CGColor&) const = default;
};

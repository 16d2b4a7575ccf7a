// A colour of the interface: straight (not premultiplied) red, green, blue and alpha from 0 to 1.
#pragma once

#include <string>

namespace UI {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color rgb(double r, double g, double b, double a = 1) { return { r, g, b, a }; }
    static constexpr Color white(double w, double a = 1) { return { w, w, w, a }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color whiteColor() { return { 1, 1, 1, 1 }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color gray() { return { 0.557, 0.557, 0.576, 1 }; }
    static constexpr Color systemBlue() { return { 0, 0.478, 1, 1 }; }
    // The primary text colour of a colour scheme.
    static constexpr Color primary(bool dark) { return dark ? whiteColor() : black(); }

    constexpr Color opacity(double factor) const { return { red, green, blue, alpha * factor }; }
    bool operator==(const Color&) const = default;
};

} // namespace UI

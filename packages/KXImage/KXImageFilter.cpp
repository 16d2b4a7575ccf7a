/*
 * Applies a named colour filter to a bitmap, one pixel at a time, and returns a new image. A table
 * gives each filter its default inputs and a factory; the caller's parameters replace defaults,
 * and the factory turns the result into a kernel from colour to colour. An unknown filter or an
 * unusable parameter gives nullopt before any pixel is read.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "CGImage.h"

namespace {

struct Color {
    double r, g, b, a;
};

using Kernel = std::function<Color(Color)>;

struct FilterKind {
    std::map<std::string, double> defaults;
    std::function<Kernel(const std::map<std::string, double>&)> make;
};

const std::map<std::string, FilterKind>& filters()
{
    static const std::map<std::string, FilterKind> table = {
        { "CIColorInvert", { {}, [](const auto&) -> Kernel { return [](Color c) { return Color { 1 - c.r, 1 - c.g, 1 - c.b, c.a }; }; } } },
        { "CIColorControls",
            { { { "inputSaturation", 1.0 }, { "inputBrightness", 0.0 }, { "inputContrast", 1.0 } }, [](const auto& inputs) -> Kernel {
                 const double saturation = inputs.at("inputSaturation"), brightness = inputs.at("inputBrightness"), contrast = inputs.at("inputContrast");
                 return [=](Color c) {
                     const double luminance = 0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b;
                     // Saturation scales the distance from the luminance, brightness shifts it,
                     // and contrast stretches around 0.5. A grey of 0.75 with contrast 2 becomes
                     // 0.25 * 2 + 0.5 = 1. Results may leave 0 to 1; the caller clamps them.
                     auto adjust = [&](double v) { return ((luminance + (v - luminance) * saturation + brightness) - 0.5) * contrast + 0.5; };
                     return Color { adjust(c.r), adjust(c.g), adjust(c.b), c.a };
                 };
             } } },
    };
    return table;
}

std::uint8_t byte(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

std::optional<CGImage> CGImage::filter(const std::string& name) const
{
    return filter(name, {});
}

std::optional<CGImage> CGImage::filter(const std::string& name, const std::map<std::string, double>& parameters) const
{
    const auto kind = filters().find(name);
    if (kind == filters().end())
        return std::nullopt;
    std::map<std::string, double> inputs = kind->second.defaults;
    for (const auto& [key, value] : parameters) {
        // Only keys with a default are accepted, so the inverting filter refuses every parameter,
        // and the factories' at() calls always find their keys.
        if (!inputs.count(key) || !std::isfinite(value))
            return std::nullopt;
        inputs[key] = value;
    }
    const Kernel kernel = kind->second.make(inputs);
    // Filters work on straight (not premultiplied) colour and give RGBA images.
    std::vector<std::uint8_t> out(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<std::uint8_t> p = pixel(x, y);
            const double a = p[3] / 255.0;
            // Dividing by alpha undoes the premultiplication: 64 at alpha 128 gives 0.5. The zero
            // case avoids dividing by zero.
            const Color straight = a > 0 ? Color { p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a, a } : Color { 0, 0, 0, 0 };
            const Color result = kernel(straight);
            const double alpha = std::clamp(result.a, 0.0, 1.0);
            std::uint8_t* q = out.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Clamping before multiplying keeps each stored channel no larger than alpha.
            q[0] = byte(std::clamp(result.r, 0.0, 1.0) * alpha);
            q[1] = byte(std::clamp(result.g, 0.0, 1.0) * alpha);
            q[2] = byte(std::clamp(result.b, 0.0, 1.0) * alpha);
            q[3] = byte(alpha);
        }
    }
    return CGImage(width, height, KXImageColorSpace::rgba, std::move(out));
}

/*
 * Builds colors from components or hexadecimal text and converts or blends them. rgba turns a
 * component list of varying length into four values, and the other conversions start from it. A
 * color without components has no such values: rgba255 and hsva then return nothing, while mix,
 * darken and alpha hand back the color unchanged.
 */
#include "QDColor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace {

// Anything but a single hexadecimal digit counts as 0 and is not reported, so "G1" reads as 1.
int digitValue(const icu::UnicodeString& character)
{
    if (character.length() != 1)
        return 0;
    const char16_t unit = character.charAt(0);
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return 0;
}

// The text split into user-perceived characters.
std::vector<icu::UnicodeString> characters(std::string_view text)
{
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::vector<icu::UnicodeString> result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // An empty result makes hex return no color.
    if (U_FAILURE(status))
        return result;
    iterator->setText(unicode);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        result.emplace_back(unicode, start, end - start);
    }
    return result;
}

} // namespace

CGColor CGColor::genericRGB(double red, double green, double blue, double alpha)
{
    return CGColor { { red, green, blue, alpha } };
}

std::optional<CGColor> CGColor::hex(std::string_view text)
{
    const std::vector<icu::UnicodeString> chars = characters(text);
    // Only the length can make parsing fail. A seventh character on its own is ignored, as are
    // those after the eighth.
    if (chars.size() < 6)
        return std::nullopt;
    // "FF8000" gives 255, 128 and 0, so red 1.0, green about 0.502 and blue 0, with alpha 1.0
    // because no fourth pair follows.
    auto pair = [&](size_t first) { return 16 * digitValue(chars[first]) + digitValue(chars[first + 1]); };
    const int alpha = chars.size() >= 8 ? pair(6) : 255;
    return genericRGB(pair(0) / 255.0, pair(2) / 255.0, pair(4) / 255.0, alpha / 255.0);
}

std::optional<RGBA> CGColor::rgba() const
{
    const auto& c = components;
    switch (c.size()) {
    // One or two components are a gray level, repeated for red, green and blue; components after
    // the fourth are ignored.
    case 0:
        return std::nullopt;
    case 1:
        return RGBA { c[0], c[0], c[0], 0 };
    case 2:
        return RGBA { c[0], c[0], c[0], c[1] };
    case 3:
        return RGBA { c[0], c[1], c[2], 0 };
    default:
        return RGBA { c[0], c[1], c[2], c[3] };
    }
}

std::optional<RGBA256> CGColor::rgba255() const
{
    const std::optional<RGBA> value = rgba();
    if (!value)
        return std::nullopt;
    auto scale = [](double component) -> std::optional<unsigned char> {
        const double scaled = component * 255;
        // The cast truncates toward zero, so values strictly between -1 and 256 land in 0 to 255:
        // 0.5 scales to 127.5 and gives 127. NaN needs its own test because it fails both
        // comparisons, and converting it is undefined.
        if (std::isnan(scaled) || scaled <= -1 || scaled >= 256)
            return std::nullopt;
        return static_cast<unsigned char>(static_cast<int>(scaled));
    };
    const auto red = scale(value->red), green = scale(value->green), blue = scale(value->blue), alpha = scale(value->alpha);
    if (!red || !green || !blue || !alpha)
        return std::nullopt;
    return RGBA256 { *red, *green, *blue, *alpha };
}

std::optional<HSVA> CGColor::hsva() const
{
    const std::optional<RGBA> value = rgba();
    if (!value)
        return std::nullopt;
    const double r = value->red, g = value->green, b = value->blue;
    const double max = std::max({ r, g, b });
    const double min = std::min({ r, g, b });
    const double d = max - min;
    // Stays NaN for grays, which have no hue.
    double hue = std::nan("");
    if (d > 0) {
        // Hue is measured in sixths of the circle, with red at 0, green at 2 and blue at 4. Red 1,
        // green 0, blue 0.5 gives -0.5, which the loop below lifts to 5.5.
        if (r == max)
            hue = (g - b) / d;
        else if (g == max)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        while (hue < 0)
            hue += 6;
    }
    // The test on max avoids dividing by zero for black.
    return HSVA { hue, max > 0 ? d / max : 0, max, value->alpha };
}

CGColor CGColor::mix(const CGColor& other, double percent) const
{
    const std::optional<RGBA> a = rgba();
    const std::optional<RGBA> b = other.rgba();
    if (!a || !b)
        return *this;
    // The share is a fraction, not 0 to 100; anything above 1 gives the other color entirely. At
    // 0.25, components 0.2 and 0.6 blend to 0.15 + 0.15 = 0.3.
    const double p = std::clamp(percent, 0.0, 1.0);
    auto blend = [p](double x, double y) { return (1 - p) * x + p * y; };
    return genericRGB(blend(a->red, b->red), blend(a->green, b->green), blend(a->blue, b->blue), blend(a->alpha, b->alpha));
}

CGColor CGColor::darken(double percent) const
{
    const std::optional<RGBA> value = rgba();
    if (!value)
        return *this;
    // The black carries this color's own alpha, so blending leaves the alpha as it was. Darkening
    // a red of 0.8 by 0.25 gives 0.6.
    return mix(genericRGB(0, 0, 0, value->alpha), percent);
}

CGColor CGColor::alpha(double alpha) const
{
    const std::optional<RGBA> value = rgba();
    if (!value)
        return *this;
    // The result has four components even when the source was gray, and the given alpha is not
    // clamped.
    return genericRGB(value->red, value->green, value->blue, alpha);
}

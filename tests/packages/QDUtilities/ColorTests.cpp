/*
 * Pins down how a colour is parsed from hex text, read as RGB or HSV values and combined with
 * another. A CGColor here is a list of components, and its length decides what can be read from
 * it. The parsing cases compare that list directly, while the others go through rgba, rgba255 and
 * hsva. A colour without components runs through several tests as the edge case: reads give no
 * value and arithmetic gives it back unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "QDColor.h"

namespace {

struct HexCase {
    const char* text;
    double red, green, blue, alpha;
};

// A character that is no hex digit counts as 0 and still takes up its place: "#FF0000" splits into
// "#F", "F0" and "00", giving 15, 240 and 0. Alpha needs a full fourth pair, so a seventh
// character alone leaves it at 1, and text past the eighth is ignored. The literal with the
// accented letter is split because a hex escape would otherwise swallow the f that follows.
TEST(CGColorHex, ReadsPairsOfDigitsWithoutSkippingAnyPrefix)
{
    const HexCase cases[] = {
        { "C7C7C7", 199 / 255.0, 199 / 255.0, 199 / 255.0, 1 },
        { "ff000080", 1, 0, 0, 128 / 255.0 },
        { "FF00007", 1, 0, 0, 1 },
        { "zzzzzz", 0, 0, 0, 1 },
        { "#FF0000", 15 / 255.0, 240 / 255.0, 0, 1 },
        { "00ff00ffEXTRA", 0, 1, 0, 1 },
        { "\xC3\xA9"
          "fffff",
            15 / 255.0, 1, 1, 1 }, // é counts as one character of value 0
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = CGColor::hex(c.text);
        ASSERT_TRUE(color);
        EXPECT_EQ(color->components, (std::vector<double> { c.red, c.green, c.blue, c.alpha }));
    }
}

TEST(CGColorHex, TooFewCharactersGiveNoColour)
{
    EXPECT_FALSE(CGColor::hex("12345"));
    EXPECT_FALSE(CGColor::hex(""));
    // Six bytes but five user-perceived characters (e + combining acute).
    EXPECT_FALSE(CGColor::hex("e\xCC\x81"
                              "abc"));
}

// One or two components are read as grey and an optional alpha, three or more as red, green and
// blue. A missing alpha becomes 0, not 1, and components past the fourth are ignored.
TEST(CGColorComponents, RgbaFollowsTheComponentCount)
{
    struct Case {
        std::vector<double> components;
        std::optional<std::array<double, 4>> expected;
    };
    const Case cases[] = {
        { {}, std::nullopt },
        { { 0.5 }, std::array<double, 4> { 0.5, 0.5, 0.5, 0 } },
        { { 0.5, 0.25 }, std::array<double, 4> { 0.5, 0.5, 0.5, 0.25 } },
        { { 0.1, 0.2, 0.3 }, std::array<double, 4> { 0.1, 0.2, 0.3, 0 } },
        { { 0.1, 0.2, 0.3, 0.4, 0.9 }, std::array<double, 4> { 0.1, 0.2, 0.3, 0.4 } },
    };
    for (const Case& c : cases) {
        const auto rgba = CGColor { c.components }.rgba();
        ASSERT_EQ(rgba.has_value(), c.expected.has_value());
        if (!rgba)
            continue;
        EXPECT_EQ((std::array<double, 4> { rgba->red, rgba->green, rgba->blue, rgba->alpha }), *c.expected);
    }
}

TEST(CGColorComponents, Rgba255TruncatesAndRefusesOutOfRange)
{
    const auto bytes = CGColor::genericRGB(0, 1, 0.999, 0.5).rgba255();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->green, 255);
    EXPECT_EQ(bytes->blue, 254);
    EXPECT_EQ(bytes->alpha, 127);
    EXPECT_FALSE(CGColor::genericRGB(1.01, 0, 0, 1).rgba255());
    EXPECT_FALSE(CGColor::genericRGB(std::nan(""), 0, 0, 1).rgba255());
    EXPECT_TRUE(CGColor::genericRGB(-0.003, 0, 0, 1).rgba255());
    EXPECT_FALSE(CGColor {}.rgba255());
}

// Hue counts sixths of the circle, from 0 up to 6. For (1, 0, 0.5) red is the largest, so (0 -
// 0.5) / 1 gives -0.5, which wraps to 5.5. Grey has no spread between channels and its hue is NaN,
// which needs isnan because NaN never equals itself.
TEST(CGColorComponents, HsvaOfGreyAndPrimaries)
{
    const auto grey = CGColor::genericRGB(0.5, 0.5, 0.5, 1).hsva();
    ASSERT_TRUE(grey);
    EXPECT_TRUE(std::isnan(grey->hue));
    EXPECT_EQ(grey->saturation, 0);
    EXPECT_EQ(grey->value, 0.5);

    const auto blue = CGColor::genericRGB(0, 0, 1, 0.3).hsva();
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->hue, 4);
    EXPECT_EQ(blue->saturation, 1);
    EXPECT_EQ(blue->value, 1);
    EXPECT_EQ(blue->alpha, 0.3);

    const auto magentaRed = CGColor::genericRGB(1, 0, 0.5, 1).hsva();
    ASSERT_TRUE(magentaRed);
    EXPECT_DOUBLE_EQ(magentaRed->hue, 5.5);

    const auto black = CGColor::genericRGB(0, 0, 0, 1).hsva();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->saturation, 0);
}

// The percent is a fraction from 0 to 1, and alpha is mixed like the other channels: at 0.25,
// alpha goes from 1 towards 0 and reaches 0.75. If either side has no components, the receiver
// comes back as it was.
TEST(CGColorArithmetic, MixClampsThePercent)
{
    const CGColor red = CGColor::genericRGB(1, 0, 0, 1);
    const CGColor blue = CGColor::genericRGB(0, 0, 1, 0);
    EXPECT_EQ(red.mix(blue, -1), red);
    EXPECT_EQ(red.mix(blue, 2), blue);
    EXPECT_EQ(red.mix(blue, 0.25), CGColor::genericRGB(0.75, 0, 0.25, 0.75));
    EXPECT_EQ(CGColor {}.mix(blue, 0.5), CGColor {});
    EXPECT_EQ(red.mix(CGColor {}, 0.5), red);
}

TEST(CGColorArithmetic, DarkenKeepsAlphaAndAlphaReplacesIt)
{
    const CGColor colour = CGColor::genericRGB(0.8, 0.4, 0.2, 0.6);
    EXPECT_EQ(colour.darken(0.5), CGColor::genericRGB(0.4, 0.2, 0.1, 0.6));
    EXPECT_EQ(colour.alpha(0.1), CGColor::genericRGB(0.8, 0.4, 0.2, 0.1));
    EXPECT_EQ(CGColor {}.darken(0.5), CGColor {});
    EXPECT_EQ(CGColor {}.alpha(0.5), CGColor {});
}

} // namespace

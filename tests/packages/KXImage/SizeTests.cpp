/*
 * Pins the size and colour space that image operations give, and the sizes they refuse. One table
 * runs the operations through a single loop; the other tests cover refused sizes, size comparison
 * and the colour space of contexts. Fractional sizes passed as numbers are cut, so 10.9 x 3.2
 * gives 10 x 3. A size that no context can have throws errorCreatingCGContext, except in trim,
 * which returns an empty result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "TestImages.h"

namespace {

// One row of the table. make returns an optional so that operations which throw and those which
// return nothing fit the same loop; an empty size means that no image may come back.
struct SizeCase {
    const char* name;
    std::function<std::optional<CGImage>()> make;
    std::optional<std::pair<int, int>> size;
    std::optional<KXImageColorSpace> colorSpace;
};

TEST(KXImageSizes, OperationsGiveTheirGoldenSizes)
{
    // Both images have unequal sides, so a swap of width and height cannot pass.
    const CGImage rgba = solid(6, 4, 10, 20, 30);
    const CGImage gray = grayImage(3, 2, { 0, 50, 100, 150, 200, 250 });
    CGPath box;
    box.addRect({ 0.5, 0.5, 4.2, 2.1 });
    // A border adds twice its width to each side: 6 x 4 with 3 gives 12 x 10, and with -1 gives 4
    // x 2. Trim takes the same amount off and returns nothing once a side reaches zero, as 4 - 2 *
    // 2 does; a negative trim leaves the size alone. Borders and invert turn gray into RGBA, while
    // trim, scale and a plain flip keep it. The path's box of 4.2 x 2.1 grows to whole pixels, 5 x
    // 3.
    const SizeCase cases[] = {
        { "fill 10.9 x 3.2", [] { return CGImage::fill(CGColor::genericRGB(1, 0, 0, 1), 10.9, 3.2); }, std::pair { 10, 3 }, KXImageColorSpace::rgba },
        { "fill 7 x 1", [] { return CGImage::fill(CGColor::genericRGB(1, 0, 0, 1), 7LL, 1LL); }, std::pair { 7, 1 }, KXImageColorSpace::rgba },
        { "border 3", [&] { return rgba.addBorder(3); }, std::pair { 12, 10 }, KXImageColorSpace::rgba },
        { "border 0 of gray", [&] { return gray.addBorder(0); }, std::pair { 3, 2 }, KXImageColorSpace::rgba },
        { "border -1", [&] { return rgba.addBorder(-1); }, std::pair { 4, 2 }, KXImageColorSpace::rgba },
        { "trim 1", [&] { return rgba.trim(1); }, std::pair { 4, 2 }, KXImageColorSpace::rgba },
        { "trim 2 of 6 x 4", [&] { return rgba.trim(2); }, std::nullopt, std::nullopt },
        { "trim half the width", [&] { return rgba.trim(3); }, std::nullopt, std::nullopt },
        { "trim -2", [&] { return rgba.trim(-2); }, std::pair { 6, 4 }, KXImageColorSpace::rgba },
        { "trim of gray", [&] { return grayImage(4, 4, std::vector<std::uint8_t>(16, 9)).trim(1); }, std::pair { 2, 2 }, KXImageColorSpace::gray },
        { "scale keeps gray", [&] { return gray.scale(7LL, 5LL); }, std::pair { 7, 5 }, KXImageColorSpace::gray },
        { "scale 2.9 x 1.1", [&] { return rgba.scale(2.9, 1.1); }, std::pair { 2, 1 }, KXImageColorSpace::rgba },
        { "scaleRGBA of gray", [&] { return gray.scaleRGBA(3.9, 2.1); }, std::pair { 3, 2 }, KXImageColorSpace::rgba },
        { "grayscale", [&] { return rgba.grayscale(); }, std::pair { 6, 4 }, KXImageColorSpace::gray },
        { "flip keeps kind", [&] { return gray.flipHorizontal(); }, std::pair { 3, 2 }, KXImageColorSpace::gray },
        { "flip as RGBA", [&] { return gray.flipVertical(KXImageColorSpace::rgba); }, std::pair { 3, 2 }, KXImageColorSpace::rgba },
        { "fill path", [&] { return CGImage::fill(box, 1.0); }, std::pair { 5, 3 }, KXImageColorSpace::gray },
        { "invert", [&] { return gray.invert(); }, std::pair { 3, 2 }, KXImageColorSpace::rgba },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CGImage> image = c.make();
        // Must stop the test on a mismatch, because the checks below read c.size whenever there is
        // an image.
        ASSERT_EQ(image.has_value(), c.size.has_value());
        if (!image)
            continue;
        EXPECT_EQ(image->width, c.size->first);
        EXPECT_EQ(image->height, c.size->second);
        EXPECT_EQ(image->colorSpace, c.colorSpace);
        // Rows are packed without padding: 12 x 10 in RGBA is exactly 480 bytes.
        EXPECT_EQ(image->pixels->size(), static_cast<size_t>(image->width) * image->height * image->bytesPerPixel());
    }
}

TEST(KXImageSizes, SizesNoContextCanHaveAreRefused)
{
    const CGImage image = solid(2, 2, 0, 0, 0);
    EXPECT_KXIMAGE_ERROR(CGContextRef::grayContext(0, 5), errorCreatingCGContext);
    EXPECT_KXIMAGE_ERROR(CGContextRef::rgbaContext(-1, 1), errorCreatingCGContext);
    // The low 32 bits of this width are zero, so it has to be refused before it is narrowed to an
    // int.
    EXPECT_KXIMAGE_ERROR(CGContextRef::rgbaContext(1LL << 40, 1), errorCreatingCGContext);
    // Each side fits an int, but the product is 2^28 pixels, or 1 GiB at four bytes each.
    EXPECT_KXIMAGE_ERROR(CGContextRef::rgbaContext(16384, 16384), errorCreatingCGContext);
    // Neither NaN nor 1e300 has an integer value, and C++ leaves such a cast undefined, so the
    // check must come before it.
    EXPECT_KXIMAGE_ERROR(CGImage::fill(CGColor {}, std::nan(""), 1.0), errorCreatingCGContext);
    EXPECT_KXIMAGE_ERROR(CGImage::fill(CGColor {}, 1e300, 1.0), errorCreatingCGContext);
    // Twice this border is LLONG_MAX - 1, and adding the width of 2 would overflow.
    EXPECT_KXIMAGE_ERROR(image.addBorder(LLONG_MAX / 2), errorCreatingCGContext);
    // 2 - 2 * 1 leaves zero pixels a side.
    EXPECT_KXIMAGE_ERROR(image.addBorder(-1), errorCreatingCGContext);
    EXPECT_KXIMAGE_ERROR(image.scale(0LL, 3LL), errorCreatingCGContext);
    EXPECT_KXIMAGE_ERROR(CGImage::fill(CGPath {}, 1.0), errorCreatingCGContext);
    EXPECT_FALSE(image.trim(LLONG_MIN));
    // 2 x 2 RGBA needs 16 bytes; one too few is refused.
    EXPECT_KXIMAGE_ERROR(CGImage(2, 2, KXImageColorSpace::rgba, std::vector<std::uint8_t>(15)), errorCreatingCGImage);
}

TEST(KXImageSizes, EqualSizeComparesBothSides)
{
    const CGImage a = solid(2, 3, 0, 0, 0);
    // Only the sides count, not the colour space or the content.
    EXPECT_TRUE(a.isEqualSize(grayImage(2, 3, std::vector<std::uint8_t>(6))));
    // 2 x 3 and 3 x 2 have the same area, so comparing pixel counts would not do.
    EXPECT_TRUE(a.isNotEqualSize(solid(3, 2, 0, 0, 0)));
    a.assertEqualSize(solid(2, 3, 9, 9, 9));
    EXPECT_KXIMAGE_ERROR(a.assertEqualSize(solid(2, 4, 0, 0, 0)), unequalImageSizes);
}

TEST(KXImageSizes, ContextsFollowTheImagesColourSpace)
{
    EXPECT_EQ(grayImage(1, 1, { 0 }).context().colorSpace(), KXImageColorSpace::gray);
    EXPECT_EQ(solid(1, 1, 0, 0, 0).context().colorSpace(), KXImageColorSpace::rgba);
    EXPECT_EQ(grayImage(1, 1, { 0 }).context(4, 5, KXImageColorSpace::rgba).width(), 4);
    // An image without a colour space cannot choose one for its context; the caller has to name
    // it.
    const CGImage noColorSpace(1, 1, std::nullopt, { 255 });
    EXPECT_KXIMAGE_ERROR(noColorSpace.context(), errorCreatingCGContext);
    EXPECT_EQ(noColorSpace.context(std::nullopt, std::nullopt, KXImageColorSpace::gray).colorSpace(), KXImageColorSpace::gray);
}

} // namespace

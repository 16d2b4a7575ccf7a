/*
 * Checks the drawing operations of CGImage by their pixels: scaling, flips, masks, borders, fills,
 * paths, grayscale and named filters. The tests build tiny images or paths, run an operation and
 * read single pixels back. Colours are premultiplied RGBA and row 0 is the top row, so an expected
 * pixel also fixes orientation and alpha handling. Gray results have one byte per pixel, read as
 * element 0.
 */
#include <gtest/gtest.h>

#include "TestImages.h"

namespace {

const Pixel red { 255, 0, 0, 255 };
const Pixel blue { 0, 0, 255, 255 };
const Pixel clear { 0, 0, 0, 0 };

TEST(KXImageDrawing, DrawingKeepsTheImageUprightAndFlipsMirror)
{
    // Two unlike pixels are enough to show a wrong axis: row is red then blue from the left,
    // column is red above blue.
    const CGImage row = rgbaImage(2, 1, { red, blue });
    const CGImage column = rgbaImage(1, 2, { red, blue });
    EXPECT_EQ(row.scaleRGBA(2LL, 1LL).pixel(0, 0), red);
    EXPECT_EQ(column.scaleRGBA(1LL, 2LL).pixel(0, 0), red);

    const CGImage mirrored = row.flipHorizontal();
    EXPECT_EQ(mirrored.pixel(0, 0), blue);
    EXPECT_EQ(mirrored.pixel(1, 0), red);
    const CGImage upsideDown = column.flipVertical();
    EXPECT_EQ(upsideDown.pixel(0, 0), blue);
    EXPECT_EQ(upsideDown.pixel(0, 1), red);
    // A flip along the side that is one pixel wide changes nothing; blue here would mean that the
    // axes are swapped.
    EXPECT_EQ(column.flipHorizontal().pixel(0, 0), red);
}

TEST(KXImageDrawing, AlphaTakesCoverageFromTheMask)
{
    const CGImage image = rgbaImage(2, 1, { red, red });
    const CGImage same = image.alpha(std::nullopt);
    EXPECT_EQ(same.pixels, image.pixels);

    // Level 255 keeps a pixel and 0 clears it. The colour goes with the alpha, because
    // premultiplied red without coverage is four zeros.
    const CGImage masked = image.alpha(grayImage(2, 1, { 255, 0 }));
    EXPECT_EQ(masked.pixel(0, 0), red);
    EXPECT_EQ(masked.pixel(1, 0), clear);

    // A gray mask of another size is stretched over the image.
    const CGImage stretched = image.alpha(grayImage(1, 1, { 255 }));
    EXPECT_EQ(stretched.pixel(0, 0), red);
    EXPECT_EQ(stretched.pixel(1, 0), red);

    // One-byte pixels without a colour space work as a mask in the same sense, but must match the
    // image's size: 1 x 1 over 2 x 1 throws.
    const CGImage coverage = image.alpha(CGImage(2, 1, std::nullopt, { 0, 255 }));
    EXPECT_EQ(coverage.pixel(0, 0), clear);
    EXPECT_EQ(coverage.pixel(1, 0), red);
    EXPECT_KXIMAGE_ERROR(image.alpha(CGImage(1, 1, std::nullopt, { 255 })), errorCreatingCGContext);
}

TEST(KXImageDrawing, BordersShowTheirColourThroughTransparency)
{
    // The result is 1 + 2 * 1 = 3 pixels a side, and the centre is green too because the hole lets
    // the border colour through.
    const CGImage hole = rgbaImage(1, 1, { clear });
    const CGImage framed = hole.addBorder(1, CGColor::genericRGB(0, 1, 0, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(framed.pixel(x, y), (Pixel { 0, 255, 0, 255 }));

    const CGImage copy = rgbaImage(1, 1, { blue }).addBorder(0);
    EXPECT_EQ(copy.pixel(0, 0), blue);
    // Without a colour the frame is transparent, and the image starts one border width in, at (1,
    // 1).
    const CGImage transparentFrame = rgbaImage(1, 1, { blue }).addBorder(1);
    EXPECT_EQ(transparentFrame.pixel(0, 0), clear);
    EXPECT_EQ(transparentFrame.pixel(1, 1), blue);
}

TEST(KXImageDrawing, FillsBlendOverTheImage)
{
    const CGImage image = rgbaImage(1, 1, { red });
    EXPECT_EQ(image.fill(CGColor::genericRGB(0, 0, 1, 1), std::nullopt).pixel(0, 0), blue);
    EXPECT_EQ(image.fill(CGColor::genericRGB(0, 0, 1, 1), CGBlendMode::multiply).pixel(0, 0), (Pixel { 0, 0, 0, 255 }));
    // Half of opaque red stays and half of blue is added, 127.5 each; the tolerance accepts
    // rounding either way.
    const Pixel half = image.fill(CGColor::genericRGB(0, 0, 1, 0.5), std::nullopt).pixel(0, 0);
    EXPECT_NEAR(half[0], 128, 1);
    EXPECT_NEAR(half[2], 128, 1);
    EXPECT_EQ(CGImage::fill(CGColor::genericRGB(1, 1, 1, 1), 2LL, 2LL).pixel(1, 1), (Pixel { 255, 255, 255, 255 }));
}

TEST(KXImageDrawing, PathsFillInTheirOwnUpwardCoordinates)
{
    // Path y points up, so this rectangle is the lower half. The move to (0, 2) covers nothing but
    // stretches the bounds to height 2; the filled half is then image row 1.
    CGPath lowerHalf;
    lowerHalf.addRect({ 0, 0, 2, 1 });
    lowerHalf.move({ 0, 2 });
    const CGImage filled = CGImage::fill(lowerHalf, 1.0);
    ASSERT_EQ(filled.height, 2);
    EXPECT_EQ(filled.pixel(0, 1)[0], 255);
    EXPECT_EQ(filled.pixel(0, 0)[0], 0);

    // The bounds give the size only. The path is not shifted to the origin, so a shape starting at
    // x = 2 misses a 2 pixel wide image and all four bytes stay zero.
    CGPath offset;
    offset.addRect({ 2, 0, 2, 2 });
    const CGImage outside = CGImage::fill(offset, 1.0);
    EXPECT_EQ(outside.width, 2);
    EXPECT_EQ(*outside.pixels, std::vector<std::uint8_t>(4, 0));

    CGPath disc;
    disc.addEllipse({ 0, 0, 20, 20 });
    const CGImage round = CGImage::fill(disc, 0.5);
    EXPECT_NEAR(round.pixel(10, 10)[0], 128, 1);
    EXPECT_EQ(round.pixel(0, 0)[0], 0);
}

TEST(KXImageDrawing, GrayscaleWeighsTheChannels)
{
    // Red gives about 0.3 * 255 = 77 and green about 0.59 * 255 = 150; white stays 255, so the
    // weights add up to one.
    const CGImage gray = rgbaImage(3, 1, { red, { 0, 255, 0, 255 }, { 255, 255, 255, 255 } }).grayscale();
    EXPECT_NEAR(gray.pixel(0, 0)[0], 77, 2);
    EXPECT_NEAR(gray.pixel(1, 0)[0], 150, 2);
    EXPECT_EQ(gray.pixel(2, 0)[0], 255);
}

TEST(KXImageDrawing, FiltersByName)
{
    const CGImage image = rgbaImage(2, 1, { red, { 0, 0, 0, 0 } });
    const auto inverted = image.invert();
    ASSERT_TRUE(inverted);
    // Colour channels become 255 minus their value while alpha is kept, so a transparent pixel
    // stays transparent.
    EXPECT_EQ(inverted->pixel(0, 0), (Pixel { 0, 255, 255, 255 }));
    EXPECT_EQ(inverted->pixel(1, 0)[3], 0);

    const auto desaturated = image.saturation(0);
    ASSERT_TRUE(desaturated);
    const Pixel grey = desaturated->pixel(0, 0);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);

    EXPECT_EQ(image.saturation(1)->pixel(0, 0), red);
    // An unknown filter or input key gives an empty result, not an exception.
    EXPECT_FALSE(image.filter("CINoSuchFilter"));
    EXPECT_FALSE(image.filter("CIColorControls", { { "inputNoSuchKey", 1 } }));
    EXPECT_TRUE(grayImage(1, 1, { 7 }).invert());
}

} // namespace

/*
 * Checks PNG and JPEG decoding on good images and on damaged bytes. Good images are encoded by the
 * helpers or by CGImage, decoded again and compared pixel by pixel. The damaged ones start as
 * valid files with a few header bytes, a chunk or the end altered, so that they pass the early
 * format checks and reach the limit under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestImages.h"

namespace {

// The CRC that PNG uses, worked out bit by bit. Subtracting the low bit from zero gives a mask of
// all ones or all zeros, so the polynomial is applied just when that bit is set. The text
// "123456789" gives CBF43926.
std::uint32_t crc32(const std::uint8_t* data, size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Writes four bytes from the highest down, so 0x7FFFFFF0 becomes 7F FF FF F0. The caller must
// leave room for at + 3.
void putBigEndian(Data& bytes, size_t at, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
}

// PNG bytes whose header claims another size; the header chunk's checksum is made to match.
Data withClaimedSize(Data png, std::uint32_t width, std::uint32_t height)
{
    // Signature (8), length (4), "IHDR" (4), then width and height.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and is stored
    // right after them at 29. With a stale one, a decoder could refuse the file for its checksum
    // and the size limit would go untested.
    putBigEndian(png, 29, crc32(png.data() + 12, 17));
    return png;
}

TEST(KXImageCodec, PngRoundTripsGrayAndColour)
{
    const CGImage gray = grayImage(3, 1, { 0, 128, 255 });
    EXPECT_EQ(*CGImage::imagePNG(gray.pngData()).pixels, *gray.pixels);
    EXPECT_EQ(CGImage::imagePNG(gray.pngData()).colorSpace, KXImageColorSpace::gray);

    const CGImage colour = rgbaImage(2, 2, { { 255, 0, 0, 255 }, { 0, 0, 0, 0 }, { 10, 20, 30, 255 }, { 64, 0, 0, 128 } });
    const CGImage back = CGImage::imagePNG(colour.pngData());
    EXPECT_EQ(back.colorSpace, KXImageColorSpace::rgba);
    EXPECT_EQ(back.pixel(0, 0), colour.pixel(0, 0));
    EXPECT_EQ(back.pixel(1, 0), colour.pixel(1, 0));
    EXPECT_EQ(back.pixel(0, 1), colour.pixel(0, 1));
    // Colour under partial alpha may shift by one through rounding on the way out and back; the
    // alpha itself must be exact.
    EXPECT_NEAR(back.pixel(1, 1)[0], 64, 1);
    EXPECT_EQ(back.pixel(1, 1)[3], 128);
    EXPECT_TRUE(colour.png());
}

TEST(KXImageCodec, JpegDecodes)
{
    const CGImage image = CGImage::imageJPEG(jpegBytes(8, 4, 200, 40, 40));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.colorSpace, KXImageColorSpace::rgba);
    // JPEG is lossy, so the colour gets some room. It has no alpha channel, so the pixel must come
    // out opaque.
    EXPECT_NEAR(image.pixel(3, 2)[0], 200, 6);
    EXPECT_EQ(image.pixel(3, 2)[3], 255);
}

TEST(KXImageCodec, BytesOfAnotherKindAreRefused)
{
    const Data png = solid(2, 2, 1, 2, 3).pngData();
    const Data jpeg = jpegBytes(2, 2, 1, 2, 3);
    EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(jpeg), pngCreationError);
    EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(Data {}), pngCreationError);
    // Starts as a valid PNG but stops halfway, so checking the signature alone is not enough.
    EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(Data(png.begin(), png.begin() + png.size() / 2)), pngCreationError);
    EXPECT_KXIMAGE_ERROR(CGImage::imageJPEG(png), jpegCreationError);
    EXPECT_KXIMAGE_ERROR(CGImage::imageJPEG(Data {}), jpegCreationError);
    EXPECT_KXIMAGE_ERROR(CGImage::imageJPEG(Data(jpeg.begin(), jpeg.begin() + 20)), jpegCreationError);
}

TEST(KXImageCodec, HugeClaimedSizesAreRefusedBeforeDecoding)
{
    const Data png = solid(1, 1, 1, 2, 3).pngData();
    EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(withClaimedSize(png, 100000, 100000)), pngCreationError);
    // 16384 x 16384 is 268,435,456 pixels, or 1 GiB at four bytes each, though both sides look
    // moderate. The next case has a huge width and a height of just 1.
    EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(withClaimedSize(png, 16384, 16384)), pngCreationError);
    EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(withClaimedSize(png, 0x7FFFFFFF, 1)), pngCreationError);

    Data jpeg = jpegBytes(1, 1, 1, 2, 3);
    // The frame header (FFC0) holds height then width after its length and precision.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // The marker and length take two bytes each and the precision one, which puts the
            // height at i + 5 and the width at i + 7. Both become 65535. The loop bound keeps i +
            // 8 inside the data.
            jpeg[i + 5] = 0xFF, jpeg[i + 6] = 0xFF, jpeg[i + 7] = 0xFF, jpeg[i + 8] = 0xFF;
            break;
        }
    }
    EXPECT_KXIMAGE_ERROR(CGImage::imageJPEG(jpeg), jpegCreationError);
}

// A chunk of 2 GB announced after the header, of which the bytes never come.
Data withHugeTextChunk(const Data& png, const char type[4])
{
    // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4),
    // so the new chunk goes in at 33.
    Data damaged(png.begin(), png.begin() + 33);
    // Length, type and checksum take 12 bytes, and 16 bytes of data are really present, against
    // the 2,147,483,632 announced.
    Data chunk(12 + 16, 0);
    putBigEndian(chunk, 0, 0x7FFFFFF0);
    std::copy(type, type + 4, chunk.begin() + 4);
    // A keyword, a zero byte and the text: 7 + 1 + 7 characters plus the closing zero make the 16
    // bytes copied.
    const char text[] = "Comment\0damaged";
    std::copy(text, text + 16, chunk.begin() + 8);
    damaged.insert(damaged.end(), chunk.begin(), chunk.end());
    damaged.insert(damaged.end(), png.begin() + 33, png.end());
    return damaged;
}

TEST(KXImageCodec, HugeChunksAreRefusedBeforeTheirBytesAreRead)
{
    const Data png = solid(2, 2, 1, 2, 3).pngData();
    for (const char* type : { "tEXt", "zTXt", "iTXt", "iCCP" })
        EXPECT_KXIMAGE_ERROR(CGImage::imagePNG(withHugeTextChunk(png, type)), pngCreationError);
}

TEST(KXImageCodec, DamagedJpegDataIsRefusedRatherThanDecodedAsGrey)
{
    // A frame of 16384 x 4096 whose scan holds the data of one block: the file ends far too early.
    Data jpeg = jpegBytes(8, 8, 200, 40, 40);
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // Height 0x1000 is 4096 and width 0x4000 is 16384, while the scan still holds the data
            // of the 8 x 8 image.
            jpeg[i + 5] = 0x10, jpeg[i + 6] = 0x00, jpeg[i + 7] = 0x40, jpeg[i + 8] = 0x00;
            break;
        }
    }
    EXPECT_KXIMAGE_ERROR(CGImage::imageJPEG(jpeg), jpegCreationError);

    const Data whole = jpegBytes(64, 64, 10, 200, 40);
    // Cuts off the end marker and the bytes before it. The next line decodes the uncut data, which
    // shows that the cut is what gets it refused.
    EXPECT_KXIMAGE_ERROR(CGImage::imageJPEG(Data(whole.begin(), whole.end() - 40)), jpegCreationError);
    EXPECT_EQ(CGImage::imageJPEG(whole).width, 64);
}

} // namespace

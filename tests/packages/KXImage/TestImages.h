// Images drawn by code for the image tests.
#pragma once

#include <cstdint>
#include <vector>

#include "CGImage.h"
#include "KXImageError.h"

// An RGBA image from premultiplied RGBA pixels, row by row from the top.
CGImage rgbaImage(int width, int height, const std::vector<std::vector<std::uint8_t>>& pixels);
// An RGBA image of one colour.
CGImage solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
CGImage grayImage(int width, int height, const std::vector<std::uint8_t>& levels);
// Baseline JPEG bytes of a solid colour image.
Data jpegBytes(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

using Pixel = std::vector<std::uint8_t>;

#define EXPECT_KXIMAGE_ERROR(statement, expectedKind)                            \
    do {                                                                         \
        try {                                                                    \
            statement;                                                           \
            ADD_FAILURE() << #statement " did not throw";                        \
        } catch (const KXImageError& error) {                                    \
            EXPECT_EQ(error.kind(), KXImageError::expectedKind) << error.what(); \
        }                                                                        \
    } while (false)

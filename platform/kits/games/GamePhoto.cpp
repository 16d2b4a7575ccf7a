/*
 * Draws a 64 by 64 picture of a disc and encodes it as PNG in memory. The colour is the low three
 * bytes of the ID's hash, so one ID gives one picture throughout a run.
 */
#include "GamePhoto.h"

#include <png.h>

#include <functional>
#include <vector>

namespace Kit::Games {

std::string PlayerPhoto(const std::string& gamePlayerID)
{
    constexpr int side = 64;
    const std::size_t hash = std::hash<std::string> {}(gamePlayerID);
    const unsigned char colour[3] = { static_cast<unsigned char>(hash), static_cast<unsigned char>(hash >> 8), static_cast<unsigned char>(hash >> 16) };
    std::vector<unsigned char> pixels(side * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            unsigned char* pixel = &pixels[(y * side + x) * 4];
            const int dx = x - side / 2;
            const int dy = y - side / 2;
            // The radius is 64 / 2 - 4 = 28, so on the middle row the disc runs from x = 5 to x =
            // 59.
            const bool inside = dx * dx + dy * dy < (side / 2 - 4) * (side / 2 - 4);
            for (int c = 0; c < 3; ++c)
                pixel[c] = inside ? colour[c] : 235;
            pixel[3] = 255;
        }
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer libpng only reports the size needed. The second call sets size to the bytes
    // written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace Kit::Games

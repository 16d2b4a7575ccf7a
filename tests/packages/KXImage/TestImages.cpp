/*
 * Makes the images and JPEG bytes that the tests use. solid repeats one pixel and goes through
 * rgbaImage, which joins the pixels into one buffer, while grayImage passes its levels on as they
 * are. None of them checks the byte count against the size; that is left to the CGImage
 * constructor.
 */
#include "TestImages.h"

#include <cstdio>
#include <jpeglib.h>

CGImage rgbaImage(int width, int height, const std::vector<std::vector<std::uint8_t>>& pixels)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& pixel : pixels)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return CGImage(width, height, KXImageColorSpace::rgba, bytes);
}

CGImage solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return rgbaImage(width, height, std::vector<std::vector<std::uint8_t>>(static_cast<size_t>(width) * height, { r, g, b, a }));
}

CGImage grayImage(int width, int height, const std::vector<std::uint8_t>& levels)
{
    return CGImage(width, height, KXImageColorSpace::gray, levels);
}

Data jpegBytes(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // Has to be in place before jpeg_create_compress, which may already report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates and grows the buffer; pointer and size are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and would overwrite a quality set
    // earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x)
        row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    // The library advances next_scanline, and the same row serves for every line.
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Data bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the memory destination's buffer, so it is freed
    // here, after the copy.
    free(buffer);
    return bytes;
}

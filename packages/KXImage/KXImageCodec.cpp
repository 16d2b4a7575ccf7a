#include <png.h>
// jpeglib.h needs the standard I/O types declared first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <cerrno>
#include <csetjmp>
#include <fstream>
#include <iterator>

#include "CGImage.h"
#include "KXImageError.h"
#include "KXImageLimits.h"

namespace {

std::string sizeText(long long width, long long height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

struct JPEGFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGFailure*>(info->err)->jump, 1);
}

// Data that is missing or damaged is refused: libjpeg would go on and fill the image with grey.
void jpegWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        jpegFailed(info);
        break;
    default:
        break;
    }
}

// Decodes into `pixels`. Kept free of C++ objects with destructors
// between setjmp and longjmp.
enum class JPEGOutcome { decoded,
    failed,
    tooLarge };

JPEGOutcome decodeJPEG(const Data& bytes, std::vector<std::uint8_t>& pixels, int& width, int& height, bool& gray)
{
    jpeg_decompress_struct info {};
    JPEGFailure failure {};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.emit_message = jpegWarning;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return JPEGOutcome::failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    if (!KXImageLimits::isAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return JPEGOutcome::tooLarge;
    }
    gray = info.num_components == 1;
    info.out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const size_t rowBytes = static_cast<size_t>(width) * (gray ? 1 : 4);
    // Grows with the rows decoded, so a file that ends early never gets its whole claimed size.
    pixels.clear();
    while (info.output_scanline < info.output_height) {
        pixels.resize(rowBytes * (info.output_scanline + 1));
        JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JPEGOutcome::decoded;
}

Data readFile(const std::filesystem::path& url)
{
    std::ifstream in(url, std::ios::binary);
    if (!in)
        throw std::filesystem::filesystem_error("cannot read", url, std::error_code(errno ? errno : ENOENT, std::generic_category()));
    Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::filesystem::filesystem_error("cannot read", url, std::make_error_code(std::errc::io_error));
    return bytes;
}

} // namespace

CGImage CGImage::imagePNG(const Data& png)
{
    if (png.empty())
        throw KXImageError(KXImageError::pngCreationError, "no bytes");
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        throw KXImageError(KXImageError::pngCreationError, image.message);
    }
    if (!KXImageLimits::isAcceptable(image.width, image.height)) {
        png_image_free(&image);
        throw KXImageError(KXImageError::pngCreationError, sizeText(image.width, image.height) + " is larger than an image may be");
    }
    const bool gray = (image.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA)) == 0;
    image.format = gray ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        throw KXImageError(KXImageError::pngCreationError, image.message);
    }
    if (!gray) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned a = pixels[i + 3];
            for (int k = 0; k < 3; ++k)
                pixels[i + k] = static_cast<std::uint8_t>((pixels[i + k] * a + 127) / 255);
        }
    }
    return CGImage(static_cast<int>(image.width), static_cast<int>(image.height), gray ? KXImageColorSpace::gray : KXImageColorSpace::rgba, std::move(pixels));
}

CGImage CGImage::imageJPEG(const Data& jpeg)
{
    if (jpeg.empty())
        throw KXImageError(KXImageError::jpegCreationError, "no bytes");
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    bool gray = false;
    switch (decodeJPEG(jpeg, pixels, width, height, gray)) {
    case JPEGOutcome::failed:
        throw KXImageError(KXImageError::jpegCreationError, "the bytes are not a JPEG image this decoder reads");
    case JPEGOutcome::tooLarge:
        throw KXImageError(KXImageError::jpegCreationError, sizeText(width, height) + " is larger than an image may be");
    case JPEGOutcome::decoded:
        break;
    }
    return CGImage(width, height, gray ? KXImageColorSpace::gray : KXImageColorSpace::rgba, std::move(pixels));
}

std::optional<Data> CGImage::png() const
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    std::vector<std::uint8_t> straight;
    const std::uint8_t* source = pixels->data();
    if (bytesPerPixel() == 4) {
        image.format = PNG_FORMAT_RGBA;
        straight.assign(pixels->begin(), pixels->end());
        for (size_t i = 0; i < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            for (int k = 0; k < 3; ++k)
                straight[i + k] = a ? static_cast<std::uint8_t>(std::min(255u, (straight[i + k] * 255 + a / 2) / a)) : 0;
        }
        source = straight.data();
    } else {
        image.format = PNG_FORMAT_GRAY;
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr))
        return std::nullopt;
    Data bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, source, 0, nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

Data CGImage::pngData() const
{
    std::optional<Data> bytes = png();
    if (!bytes)
        throw KXImageError(KXImageError::pngCreationError, "the image cannot be encoded");
    return std::move(*bytes);
}

CGImage CGImage::pngResource(const std::filesystem::path& url)
{
    return imagePNG(readFile(url));
}

CGImage CGImage::jpegResource(const std::filesystem::path& url)
{
    return imageJPEG(readFile(url));
}

CGImage CGImage::pngResource(const std::string& path, const Bundle* bundle)
{
    const Bundle chosen = bundle ? *bundle : Bundle::main();
    const auto url = chosen.url(path, "png");
    if (!url)
        throw KXImageError(KXImageError::pngResourceNotFoundAtPath, path);
    return pngResource(*url);
}

CGImage CGImage::jpegResource(const std::string& path, const Bundle* bundle)
{
    const Bundle chosen = bundle ? *bundle : Bundle::main();
    auto url = chosen.url(path, "jpg");
    if (!url)
        url = chosen.url(path, "jpeg");
    if (!url)
        throw KXImageError(KXImageError::jpegResourceNotFoundAtPath, path);
    return jpegResource(*url);
}

std::optional<CGImage> CGImage::named(const std::string& name, const Bundle* bundle)
{
    const Bundle chosen = bundle ? *bundle : Bundle::main();
    auto url = chosen.url(name, "png");
    if (!url)
        url = chosen.url(name, "");
    if (!url)
        return std::nullopt;
    try {
        return pngResource(*url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CGImage> CGImage::path(const std::string& name, const Bundle* bundle)
{
    return named(name, bundle);
}

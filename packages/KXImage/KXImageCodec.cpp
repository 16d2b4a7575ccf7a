/*
 * Decodes PNG and JPEG bytes into images, encodes images as PNG and loads both kinds from files or
 * bundles. A resource name is resolved to a file, the file is read whole, and its bytes go to
 * `imagePNG` or `imageJPEG`, which run a decoder and build the image from its rows. Both libraries
 * report errors by a long jump back into the decoder, which returns an outcome that its caller
 * turns into a KXImageError. PNG files hold straight colour while images in memory are
 * premultiplied, so colours are multiplied by alpha after decoding and divided by it before
 * encoding.
 */
#include <png.h>
// jpeglib.h needs the standard I/O types declared first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <cerrno>
#include <cstring>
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

// `manager` must stay the first member: libjpeg only knows a pointer to it, and `jpegFailed` casts
// that pointer back to the whole struct.
struct JPEGFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that its error handler does not return, so this jumps to the setjmp in
// `decodeJPEG`.
void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGFailure*>(info->err)->jump, 1);
}

// Data that is missing or damaged is refused: libjpeg would go on and fill the image with grey.
void jpegWarning(j_common_ptr info, int level)
{
    // Negative levels are warnings about damaged data; zero and above are trace messages.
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

// Width and height are set before the size check, so that the caller can name them in its message
// for `tooLarge`. After `failed`, `pixels` may hold some rows and must not be used.
JPEGOutcome decodeJPEG(const Data& bytes, std::vector<std::uint8_t>& pixels, int& width, int& height, bool& gray)
{
    jpeg_decompress_struct info {};
    JPEGFailure failure {};
    // The handlers are installed before the decompressor is created, because creating it can
    // already report an error.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.emit_message = jpegWarning;
    // Reached a second time, with 1, when `jpegFailed` jumps. As `info` starts zeroed, destroying
    // it also works if creation did not finish.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return JPEGOutcome::failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    // Checked between header and start, before the decoder sets up its working buffers for the
    // claimed size.
    if (!KXImageLimits::isAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return JPEGOutcome::tooLarge;
    }
    gray = info.num_components == 1;
    // The output format must be chosen before decompression starts. JCS_EXT_RGBA sets alpha to
    // 255, so the pixels already count as premultiplied.
    info.out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const size_t rowBytes = static_cast<size_t>(width) * (gray ? 1 : 4);
    // Grows with the rows decoded, so a file that ends early never gets its whole claimed size.
    pixels.clear();
    while (info.output_scanline < info.output_height) {
        pixels.resize(rowBytes * (info.output_scanline + 1));
        // The pointer is taken after the resize, which may move the buffer. At 100 RGBA pixels a
        // row, row 2 grows the buffer to 1200 bytes and is written at offset 800.
        JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JPEGOutcome::decoded;
}

// The most bytes libpng may hold for one chunk other than image data, and the most such
// chunks it keeps: a damaged or hostile file must not make it allocate or read more.
constexpr png_alloc_size_t maximumChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 maximumCachedChunks = 128;

// Owned by `imagePNG`, so the message outlives the decoder that failed. The text is copied before
// the jump and cut to fit the array.
struct PNGFailure {
    std::jmp_buf jump;
    char message[128];
};

void pngFailed(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PNGFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof(failure->message), "%s", message);
    std::longjmp(failure->jump, 1);
}

// An empty handler keeps libpng quiet; with a null one it would print warnings to standard error.
void pngWarning(png_structp, png_const_charp) { }

// `at` never exceeds `size`, so the subtraction in `readPNGBytes` cannot wrap.
struct PNGSource {
    const std::uint8_t* bytes;
    size_t size;
    size_t at;
};

void readPNGBytes(png_structp png, png_bytep destination, size_t count)
{
    auto* source = static_cast<PNGSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding `count` to `at`, which could overflow.
    // `png_error` does not return, so the copy runs only when enough bytes remain.
    if (count > source->size - source->at)
        png_error(png, "read beyond end of data");
    std::memcpy(destination, source->bytes + source->at, count);
    source->at += count;
}

enum class PNGOutcome { decoded,
    failed,
    tooLarge };

// Decodes into `pixels` as gray (no colour, no transparency) or straight RGBA, 8 bits a sample.
// Kept free of C++ objects with destructors between setjmp and longjmp.
PNGOutcome decodePNG(const Data& bytes, std::vector<std::uint8_t>& pixels, int& width, int& height, bool& gray, PNGFailure& failure)
{
    PNGSource source { bytes.data(), bytes.size(), 0 };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, pngFailed, pngWarning);
    if (!png) {
        std::snprintf(failure.message, sizeof(failure.message), "no memory for the decoder");
        return PNGOutcome::failed;
    }
    png_infop info = png_create_info_struct(png);
    // From here on an error lands in this branch, which frees both structs.
    if (setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PNGOutcome::failed;
    }
    // Raised as a libpng error so that it takes the same cleanup path as later failures.
    if (!info)
        png_error(png, "no memory for the decoder");
    // With these limits libpng itself rejects a side that is too long while reading the header,
    // which ends as `failed`. `tooLarge` is left for sizes that pass here but that `isAcceptable`
    // refuses.
    png_set_user_limits(png, KXImageLimits::maximumDimension, KXImageLimits::maximumDimension);
    png_set_chunk_malloc_max(png, maximumChunkBytes);
    png_set_chunk_cache_max(png, maximumCachedChunks);
    // Texts, profiles and unknown chunks are of no use here: they are skipped unread.
    static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    // The first call sets the default for unknown chunks, the second names six known types, each
    // entry taking four letters and a zero byte. tRNS is not among them, because transparency is
    // needed below.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 6);
    png_set_read_fn(png, &source, readPNGBytes);
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    if (!KXImageLimits::isAcceptable(png_get_image_width(png, info), png_get_image_height(png, info))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PNGOutcome::tooLarge;
    }
    const int colorType = png_get_color_type(png, info);
    // A tRNS chunk can make an image transparent even when its colour type has no alpha.
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Plain gray stays at one byte a pixel; gray with alpha, or with a tRNS chunk, becomes RGBA.
    gray = (colorType & (PNG_COLOR_MASK_COLOR | PNG_COLOR_MASK_PALETTE | PNG_COLOR_MASK_ALPHA)) == 0 && !transparent;
    // Brings the input forms to 8 bits a sample: 16-bit samples are scaled down, while palettes,
    // gray below 8 bits and tRNS are expanded.
    png_set_scale_16(png);
    png_set_expand(png);
    if (!gray) {
        png_set_gray_to_rgb(png);
        // Only adds opaque alpha where there is none; existing alpha is kept.
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Must be asked for before `png_read_update_info`, which fixes the row layout. It returns 1
    // for a plain image and 7 for an interlaced one.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The rows are written at this spacing and later read as 1 or 4 bytes a pixel, so any other
    // layout has to stop here.
    if (rowBytes != static_cast<size_t>(width) * (gray ? 1 : 4))
        png_error(png, "unexpected row layout");
    // A plain image grows with the rows decoded, so data that ends early never gets its whole size.
    pixels.clear();
    // Interlaced passes return to the same rows and add to what earlier passes left, so the whole
    // buffer must exist from the start.
    if (passes > 1)
        pixels.resize(rowBytes * height);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            if (passes == 1)
                pixels.resize(rowBytes * (y + 1));
            png_read_row(png, pixels.data() + rowBytes * y, nullptr);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return PNGOutcome::decoded;
}

Data readFile(const std::filesystem::path& url)
{
    std::ifstream in(url, std::ios::binary);
    // The stream may fail without setting errno; ENOENT then stands in, so that the exception does
    // not carry a code meaning success.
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
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    bool gray = false;
    PNGFailure failure {};
    switch (decodePNG(png, pixels, width, height, gray, failure)) {
    case PNGOutcome::decoded:
        break;
    case PNGOutcome::tooLarge:
        throw KXImageError(KXImageError::pngCreationError, sizeText(width, height) + " is larger than an image may be");
    case PNGOutcome::failed:
        throw KXImageError(KXImageError::pngCreationError, failure.message);
    }
    if (!gray) {
        // Premultiplies with rounding: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        // Alpha 255 leaves the colour unchanged and alpha 0 turns it to 0.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned a = pixels[i + 3];
            for (int k = 0; k < 3; ++k)
                pixels[i + k] = static_cast<std::uint8_t>((pixels[i + k] * a + 127) / 255);
        }
    }
    return CGImage(width, height, gray ? KXImageColorSpace::gray : KXImageColorSpace::rgba, std::move(pixels));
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
    // No premultiplying is needed here, since the decoder made each RGBA pixel opaque.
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
            // Undoes the premultiplying: 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a
            // colour that was 200 can come back slightly changed. Alpha 0 is handled apart to
            // avoid dividing by zero, and the minimum keeps a colour above its alpha within a
            // byte.
            for (int k = 0; k < 3; ++k)
                straight[i + k] = a ? static_cast<std::uint8_t>(std::min(255u, (straight[i + k] * 255 + a / 2) / a)) : 0;
        }
        source = straight.data();
    } else {
        // Images without a colour space are written as gray too, so decoding the result gives a
        // gray image.
        image.format = PNG_FORMAT_GRAY;
    }
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second one writes. The row stride
    // of 0 means tightly packed rows.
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
    // A null bundle means the main one, here and in the other lookups by name.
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
    // The longer extension is tried only when no jpg file is found.
    if (!url)
        url = chosen.url(path, "jpeg");
    if (!url)
        throw KXImageError(KXImageError::jpegResourceNotFoundAtPath, path);
    return jpegResource(*url);
}

// The quiet counterpart of `pngResource`: a missing, unreadable or undecodable file gives no image
// instead of an exception. Whichever lookup succeeds, the file is decoded as PNG.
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

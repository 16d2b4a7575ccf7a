// The bitmap's pixels are first turned into straight RGBA rows (whatever the bitmap's byte
// order and premultiplication), then encoded with libpng or libjpeg into a temporary file
// in the target's folder, which is renamed over the target once it is complete.
#include "linux/Image/Vyr_ImageFileWriter.h"

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include <jpeglib.h>
#include <png.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Vyr
{

namespace
{

// Straight (not premultiplied) RGBA of every pixel, rows from the top.
bool ToRGBA(const PlatformBitmap& bitmap, std::vector<unsigned char>& out, std::string& error)
{
	const uint32_t width = bitmap.Width();
	const uint32_t height = bitmap.Height();
	// GetBits may have to build the pixels first. The bitmap overload of Write releases them once
	// this copy is made, also when this function fails.
	const auto* bits = static_cast<const unsigned char*>(bitmap.GetBits());
	if (!bits || width == 0 || height == 0)
	{
		error = "the bitmap has no pixels";
		return false;
	}
	// Memory order of the four channels: red, green, blue, alpha (-1: none).
	int order[4];
	// Bytes from one source pixel to the next. Rows are read as if they follow each other without
	// padding, so 100 kRGB pixels take exactly 300 bytes.
	int size = 4;
	switch (bitmap.GetFormat())
	{
	case PlatformBitmap::kRGBA:
	case PlatformBitmap::kARGB:
		order[0] = 0, order[1] = 1, order[2] = 2, order[3] = 3;
		break;
	case PlatformBitmap::kBGRA:
		// A pixel stored as 10, 20, 30, 255 comes out as 30, 20, 10, 255, since target[0] is read
		// from bits[2].
		order[0] = 2, order[1] = 1, order[2] = 0, order[3] = 3;
		break;
	case PlatformBitmap::kABGR:
		order[0] = 3, order[1] = 2, order[2] = 1, order[3] = 0;
		break;
	case PlatformBitmap::kRGB:
		order[0] = 0, order[1] = 1, order[2] = 2, order[3] = -1;
		size = 3;
		break;
	case PlatformBitmap::kLuminanceAlpha:
		order[0] = order[1] = order[2] = 0, order[3] = 1;
		size = 2;
		break;
	case PlatformBitmap::kMask:
		// The one byte serves as all three colours and the picture is opaque: 90 becomes 90, 90,
		// 90, 255.
		order[0] = order[1] = order[2] = 0, order[3] = -1;
		size = 1;
		break;
	default:
		error = "the bitmap's pixel format cannot be written";
		return false;
	}
	const bool premultiplied = order[3] >= 0 && bitmap.IsProperty(PlatformBitmap::kIsPremultiplied);
	out.resize(size_t(width) * height * 4);
	unsigned char* target = out.data();
	for (size_t i = 0, n = size_t(width) * height; i < n; ++i, bits += size, target += 4)
	{
		const unsigned char alpha = order[3] >= 0 ? bits[order[3]] : 255;
		for (int c = 0; c < 3; ++c)
		{
			unsigned value = bits[order[c]];
			// Alpha 0 would divide by zero and alpha 255 changes nothing, so in both cases the
			// colour is copied as it is.
			if (premultiplied && alpha != 0 && alpha != 255)
			{
				// Rounds down: 64 at alpha 128 gives 64 * 255 / 128 = 127. A colour larger than
				// its alpha, such as 200 at alpha 100, gives 510, which is held to 255 so that the
				// cast to a byte does not wrap.
				value = value * 255u / alpha;
				value = value > 255u ? 255u : value;
			}
			target[c] = (unsigned char)value;
		}
		target[3] = alpha;
	}
	return true;
}

struct PNGFailure
{
	std::jmp_buf jump;
	std::string message;
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// WritePNG. The message is kept in the failure object, which lives in that function's frame and
// outlasts the jump.
void OnPNGError(png_structp png, png_const_charp message)
{
	auto* failure = static_cast<PNGFailure*>(png_get_error_ptr(png));
	failure->message = message ? message : "PNG error";
	std::longjmp(failure->jump, 1);
}

void OnPNGWarning(png_structp, png_const_charp)
{
}

bool WritePNG(FILE* file, const std::vector<unsigned char>& rgba, uint32_t width, uint32_t height, std::string& error)
{
	PNGFailure failure;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPNGError, OnPNGWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	if (!info)
	{
		png_destroy_write_struct(&png, nullptr);
		error = "out of memory";
		return false;
	}
	// Errors from the calls below arrive here as a second return. png and info are not assigned
	// after this point, so their values are still defined after the jump.
	if (setjmp(failure.jump))
	{
		png_destroy_write_struct(&png, &info);
		error = failure.message;
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (uint32_t y = 0; y < height; ++y)
	{
		// The offset is computed as size_t so that a large image does not overflow 32 bits. With a
		// width of 100, row 2 starts at byte 800.
		png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * width * 4));
	}
	// Writes the closing chunk, without which the PNG is incomplete, so it must come before the
	// structures are destroyed.
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}

struct JPEGFailure
{
	// Must stay the first member: OnJPEGError gets only a pointer to the manager and casts it to
	// the whole JPEGFailure.
	jpeg_error_mgr manager;
	std::jmp_buf jump;
	char message[JMSG_LENGTH_MAX];
};

void OnJPEGError(j_common_ptr jpeg)
{
	auto* failure = reinterpret_cast<JPEGFailure*>(jpeg->err);
	(*jpeg->err->format_message)(jpeg, failure->message);
	std::longjmp(failure->jump, 1);
}

bool WriteJPEG(FILE* file, const std::vector<unsigned char>& rgba, uint32_t width, uint32_t height, float quality,
	std::string& error)
{
	jpeg_compress_struct jpeg;
	JPEGFailure failure;
	jpeg.err = jpeg_std_error(&failure.manager);
	// The default handler of libjpeg ends the process; this one turns an error into a false
	// result.
	failure.manager.error_exit = OnJPEGError;
	failure.message[0] = '\0';
	// Set before jpeg_create_compress, because that call can already report an error through the
	// handler.
	if (setjmp(failure.jump))
	{
		jpeg_destroy_compress(&jpeg);
		error = failure.message;
		return false;
	}
	jpeg_create_compress(&jpeg);
	jpeg_stdio_dest(&jpeg, file);
	jpeg.image_width = width;
	jpeg.image_height = height;
	// Alpha is dropped: JPEG has none.
	jpeg.input_components = 4;
	jpeg.in_color_space = JCS_EXT_RGBX;
	// The defaults depend on the input colour space, so in_color_space must be set before this
	// call, and the quality after it, or the defaults would replace it.
	jpeg_set_defaults(&jpeg);
	// Rounds to the nearest percent and is then held to 1 to 100: 0.75 gives 75, 0 gives 1 and 1.2
	// gives 100.
	int percent = int(quality * 100.0f + 0.5f);
	jpeg_set_quality(&jpeg, percent < 1 ? 1 : (percent > 100 ? 100 : percent), TRUE);
	jpeg_start_compress(&jpeg, TRUE);
	// jpeg_write_scanlines advances next_scanline, which therefore serves as the row counter.
	while (jpeg.next_scanline < height)
	{
		JSAMPROW row = const_cast<JSAMPROW>(rgba.data() + size_t(jpeg.next_scanline) * width * 4);
		jpeg_write_scanlines(&jpeg, &row, 1);
	}
	jpeg_finish_compress(&jpeg);
	jpeg_destroy_compress(&jpeg);
	return true;
}

} // namespace

bool ImageFileWriter::IsPNGPath(const char* path)
{
	size_t length = path ? std::strlen(path) : 0;
	// A null path counts as length 0. Only the last three letters are compared, without a dot, so
	// "png" and "a.apng" pass too.
	if (length < 3)
	{
		return false;
	}
	const char* end = path + length - 3;
	// The casts matter because tolower is undefined for negative values, which a plain char can
	// hold for bytes above 127.
	return std::tolower((unsigned char)end[0]) == 'p' && std::tolower((unsigned char)end[1]) == 'n' &&
		std::tolower((unsigned char)end[2]) == 'g';
}

bool ImageFileWriter::Write(
	const PlatformBitmap& bitmap, const std::string& path, bool asPNG, float quality, std::string& error)
{
	std::vector<unsigned char> rgba;
	bool converted = ToRGBA(bitmap, rgba, error);
	const uint32_t width = bitmap.Width();
	const uint32_t height = bitmap.Height();
	// rgba is a separate copy, so the bitmap's own pixels can go before the encoder starts. After
	// a failed conversion no file is created.
	bitmap.FreeBits();
	return converted && Write(rgba, width, height, path, asPNG, quality, error);
}

bool ImageFileWriter::Write(const std::vector<unsigned char>& rgba, uint32_t width, uint32_t height,
	const std::string& path, bool asPNG, float quality, std::string& error)
{
	if (path.empty())
	{
		error = "no path";
		return false;
	}
	// The temporary file is in the target's folder because rename cannot move a file between file
	// systems. mkstemp replaces the six X characters in place, so it needs the string's writable
	// buffer.
	std::string temporary = path + ".XXXXXX";
	int descriptor = mkstemp(temporary.data());
	if (descriptor < 0)
	{
		error = std::string("cannot create a file beside '") + path + "': " + std::strerror(errno);
		return false;
	}
	FILE* file = fdopen(descriptor, "wb");
	if (!file)
	{
		close(descriptor);
		unlink(temporary.c_str());
		error = std::strerror(errno);
		return false;
	}
	bool written = asPNG ? WritePNG(file, rgba, width, height, error)
						 : WriteJPEG(file, rgba, width, height, quality, error);
	written = (std::fflush(file) == 0) && written;
	// The file is closed even when encoding failed, and in that case the encoder's own error text
	// is kept.
	if (std::fclose(file) != 0 && written)
	{
		written = false;
		error = std::strerror(errno);
	}
	// mkstemp makes the file readable by its owner only; a saved image is an ordinary file.
	if (written && chmod(temporary.c_str(), 0644) != 0)
	{
		written = false;
		error = std::strerror(errno);
	}
	// Comes last, after closing and chmod, so a reader of path sees either the earlier file or the
	// finished one with its final permissions.
	if (written && std::rename(temporary.c_str(), path.c_str()) != 0)
	{
		written = false;
		error = std::string("cannot move the file into place: ") + std::strerror(errno);
	}
	if (!written)
	{
		unlink(temporary.c_str());
	}
	return written;
}

} // namespace Vyr

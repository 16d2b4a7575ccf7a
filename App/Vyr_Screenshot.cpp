#include "Vyr_Screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Vyr
{

namespace
{

void OnPNGError(png_structp png, png_const_charp message)
{
	auto* error = static_cast<std::string*>(png_get_error_ptr(png));
	*error = message;
	png_longjmp(png, 1);
}

void OnPNGWarning(png_structp, png_const_charp) {}

// Only plain data lives across the setjmp, so a longjmp out of libpng skips no destructor.
bool WritePNG(std::FILE* file, const unsigned char* const* rows, int width, int height, std::string& error)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPNGError, OnPNGWarning);
	if (!png)
	{
		error = "libpng could not start";
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, info ? &info : nullptr);
		if (error.empty())
		{
			error = "libpng could not start";
		}
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, const_cast<png_bytepp>(rows));
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}

} // namespace

bool WriteScreenshot(const std::vector<unsigned char>& pixels, int width, int height, const char* path,
	std::string& error)
{
	// Read-back rows run from the bottom up; a PNG's from the top down.
	std::vector<const unsigned char*> rows(static_cast<size_t>(height));
	const size_t stride = size_t(width) * 4;
	for (int y = 0; y < height; ++y)
	{
		rows[size_t(y)] = pixels.data() + size_t(height - 1 - y) * stride;
	}

	std::FILE* file = std::fopen(path, "wb");
	if (!file)
	{
		error = std::strerror(errno);
		return false;
	}
	bool written = WritePNG(file, rows.data(), width, height, error);
	if (std::fclose(file) != 0 && written)
	{
		error = std::strerror(errno);
		written = false;
	}
	if (!written)
	{
		std::remove(path);
	}
	return written;
}

} // namespace Vyr

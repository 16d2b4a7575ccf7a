// A PNG in memory, stored without compression so that its bytes never depend on the zlib at
// hand and a reader without inflate can take its pixels. For the level generators.
#pragma once

#include <png.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace LevelFiles
{

struct Pixel
{
	unsigned char r, g, b, a;
};

inline std::string StoredPng(int width, int height, const std::function<Pixel(int, int)>& paint)
{
	std::string out;
	png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(writer);
	if (setjmp(png_jmpbuf(writer)))
	{
		png_destroy_write_struct(&writer, &info);
		throw std::runtime_error("cannot write a PNG");
	}
	png_set_write_fn(
		writer, &out,
		[](png_structp p, png_bytep data, png_size_t size)
		{
			static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
		},
		nullptr);
	png_set_compression_level(writer, 0);
	png_set_IHDR(writer, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_set_filter(writer, 0, PNG_FILTER_NONE);
	png_write_info(writer, info);
	std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			const Pixel pixel = paint(x, y);
			row[x * 4] = pixel.r;
			row[x * 4 + 1] = pixel.g;
			row[x * 4 + 2] = pixel.b;
			row[x * 4 + 3] = pixel.a;
		}
		png_write_row(writer, row.data());
	}
	png_write_end(writer, nullptr);
	png_destroy_write_struct(&writer, &info);
	return out;
}

} // namespace LevelFiles

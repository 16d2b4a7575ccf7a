// png_check FILE WIDTH HEIGHT RRGGBBAA [TOLERANCE]: exits 0 when the PNG has that size and
// every pixel is that colour (each channel within the tolerance, 0 by default), else prints
// what differs and exits 1.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
	if (argc != 5 && argc != 6)
	{
		std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT RRGGBBAA [TOLERANCE]\n");
		return 2;
	}
	const unsigned long width = std::strtoul(argv[2], nullptr, 10);
	const unsigned long height = std::strtoul(argv[3], nullptr, 10);
	const unsigned long color = std::strtoul(argv[4], nullptr, 16);
	const int tolerance = argc == 6 ? std::atoi(argv[5]) : 0;

	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, argv[1]))
	{
		std::printf("FAIL: %s is not a readable PNG: %s\n", argv[1], image.message);
		return 1;
	}
	if (image.width != width || image.height != height)
	{
		std::printf("FAIL: %s is %ux%u, expected %lux%lu\n", argv[1], image.width, image.height, width, height);
		png_image_free(&image);
		return 1;
	}
	image.format = PNG_FORMAT_RGBA;
	std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
	{
		std::printf("FAIL: %s could not be decoded: %s\n", argv[1], image.message);
		return 1;
	}
	for (size_t i = 0; i < pixels.size(); i += 4)
	{
		const unsigned long pixel = (unsigned long)pixels[i] << 24 | (unsigned long)pixels[i + 1] << 16 |
			(unsigned long)pixels[i + 2] << 8 | pixels[i + 3];
		bool near = true;
		for (int shift = 0; shift < 32; shift += 8)
		{
			near = near && std::abs(int((pixel >> shift) & 0xFF) - int((color >> shift) & 0xFF)) <= tolerance;
		}
		if (!near)
		{
			std::printf("FAIL: pixel (%zu, %zu) of %s is %08lx, expected %08lx\n", (i / 4) % width, (i / 4) / width,
				argv[1], pixel, color);
			return 1;
		}
	}
	std::printf("%s: %lux%lu, every pixel %08lx\n", argv[1], width, height, color);
	return 0;
}

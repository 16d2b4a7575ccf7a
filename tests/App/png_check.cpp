// png_check FILE WIDTH HEIGHT RRGGBBAA [TOLERANCE] [X,Y=RRGGBBAA ...]: exits 0 when the PNG has
// that size and every pixel is that colour (each channel within the tolerance, 0 by default; a
// colour of "-" checks no pixel), and each pixel named after it has its colour within 8 per
// channel; else prints what differs and exits 1.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Red goes into the highest byte and alpha into the lowest, so 255, 0, 0, 255 becomes ff0000ff, as
// on the command line. The casts come before the shifts because 255 << 24 does not fit an int. The
// caller must keep x and y inside the image.
unsigned long PixelAt(const std::vector<unsigned char>& pixels, unsigned long width, unsigned long x, unsigned long y)
{
	const size_t i = (y * width + x) * 4;
	return (unsigned long)pixels[i] << 24 | (unsigned long)pixels[i + 1] << 16 | (unsigned long)pixels[i + 2] << 8 |
		pixels[i + 3];
}

bool Near(unsigned long a, unsigned long b, int tolerance)
{
	// Channels are compared one by one, so a difference cannot carry into its neighbour: 80
	// against 84 passes with a tolerance of 4. The int casts let the difference be negative.
	for (int shift = 0; shift < 32; shift += 8)
	{
		if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
		{
			return false;
		}
	}
	return true;
}

} // namespace

int main(int argc, char* argv[])
{
	if (argc < 5)
	{
		std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT RRGGBBAA|- [TOLERANCE] [X,Y=RRGGBBAA ...]\n");
		return 2;
	}
	const unsigned long width = std::strtoul(argv[2], nullptr, 10);
	const unsigned long height = std::strtoul(argv[3], nullptr, 10);
	// For "-" the colour parses as 0, but it is then neither compared nor printed.
	const bool checkAll = argv[4][0] != '-';
	const unsigned long color = std::strtoul(argv[4], nullptr, 16);
	int first = 5;
	int tolerance = 0;
	// An argument with an equals sign is already a pixel check, so the tolerance can be left out.
	if (argc > 5 && std::strchr(argv[5], '=') == nullptr)
	{
		tolerance = std::atoi(argv[5]);
		first = 6;
	}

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
		// After a successful begin, libpng holds memory until the finish call, so leaving early
		// must free it.
		png_image_free(&image);
		return 1;
	}
	// The format is set after the begin call, which fills in the file's own, and before
	// PNG_IMAGE_SIZE, which depends on it. The pixels then come as four bytes each, whatever the
	// file stores.
	image.format = PNG_FORMAT_RGBA;
	std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
	{
		std::printf("FAIL: %s could not be decoded: %s\n", argv[1], image.message);
		return 1;
	}
	// i / 4 is the pixel's number: at width 16, byte 72 is pixel 18, at x = 2, y = 1. The first
	// mismatch ends the check.
	for (size_t i = 0; checkAll && i < pixels.size(); i += 4)
	{
		const unsigned long pixel = PixelAt(pixels, width, (i / 4) % width, (i / 4) / width);
		if (!Near(pixel, color, tolerance))
		{
			std::printf("FAIL: pixel (%zu, %zu) of %s is %08lx, expected %08lx\n", (i / 4) % width, (i / 4) / width,
				argv[1], pixel, color);
			return 1;
		}
	}
	int failed = 0;
	for (int a = first; a < argc; a++)
	{
		unsigned long x = 0, y = 0, expected = 0;
		// The range test keeps PixelAt inside the buffer. A malformed argument returns 2, like
		// wrong usage, and not 1.
		if (std::sscanf(argv[a], "%lu,%lu=%lx", &x, &y, &expected) != 3 || x >= width || y >= height)
		{
			std::printf("FAIL: '%s' names no pixel of %s\n", argv[a], argv[1]);
			return 2;
		}
		const unsigned long pixel = PixelAt(pixels, width, x, y);
		// Named pixels use a fixed 8, whatever tolerance was given, and the loop goes on so that
		// all mismatches are printed.
		if (!Near(pixel, expected, 8))
		{
			std::printf("FAIL: pixel (%lu, %lu) of %s is %08lx, expected %08lx\n", x, y, argv[1], pixel, expected);
			failed = 1;
		}
	}
	if (failed)
	{
		return 1;
	}
	if (checkAll)
	{
		std::printf("%s: %lux%lu, every pixel %08lx\n", argv[1], width, height, color);
	}
	else
	{
		std::printf("%s: %lux%lu, %d pixels as expected\n", argv[1], width, height, argc - first);
	}
	return 0;
}

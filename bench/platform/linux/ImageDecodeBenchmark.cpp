// Times the engine's image loader (decode, conversion to premultiplied RGBA) on a 2048 x 2048
// PNG and JPEG against a bare libpng / libjpeg-turbo decode of the same file, the two taking turns,
// and prints the median of the rounds' ratios.
#include "TestImageWriter.h"

#include "linux/Image/Vyr_LinuxImageFileBitmap.h"

#include "MedianTime.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{

// The two pictures are written to a temporary folder once, then each format's file is decoded in
// turn by the engine and by the bare library. Every decoder opens the file by path and drops its
// pixels before it returns, so file reading and buffer allocation count on both sides.
const uint32_t kSize = 2048;

// A picture with smooth gradients, edges and translucent areas, like game art.
std::vector<uint8_t> MakePicture(int channels)
{
	std::vector<uint8_t> samples(size_t(kSize) * kSize * channels);
	for (uint32_t y = 0; y < kSize; ++y)
	{
		for (uint32_t x = 0; x < kSize; ++x)
		{
			uint8_t* p = &samples[(size_t(y) * kSize + x) * channels];
			p[0] = uint8_t(x / 8);
			p[1] = uint8_t(y / 8);
			// Squares of 64 pixels alternate: at x 64, y 0 the xor is 1, which gives 220. The
			// divisions by 8 above peak at 2047 / 8 = 255 and so fit a byte.
			p[2] = uint8_t(((x / 64) ^ (y / 64)) & 1 ? 220 : 30);
			if (channels == 4)
			{
				// Diagonal bands 256 wide are opaque, and those between vary per pixel: x 300, y 0
				// gives 2100 & 0xff = 52.
				p[3] = uint8_t((x + y) % 512 < 256 ? 255 : (x * 7 + y) & 0xff);
			}
		}
	}
	return samples;
}

void BarePng(const std::string& path)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	png_image_begin_read_from_file(&image, path.c_str());
	// The format is set after the header is read, which fills it in from the file, and before the
	// size is computed from it.
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
	png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
}

void BareJpeg(const std::string& path)
{
	FILE* file = std::fopen(path.c_str(), "rb");
	jpeg_decompress_struct jpeg;
	jpeg_error_mgr error;
	jpeg.err = jpeg_std_error(&error);
	jpeg_create_decompress(&jpeg);
	jpeg_stdio_src(&jpeg, file);
	jpeg_read_header(&jpeg, TRUE);
	// Reading the header sets the default output colour space, so the choice has to follow it and
	// precede the start of decompression.
	jpeg.out_color_space = JCS_RGB;
	jpeg_start_decompress(&jpeg);
	std::vector<uint8_t> pixels(size_t(jpeg.output_width) * jpeg.output_height * 3);
	while (jpeg.output_scanline < jpeg.output_height)
	{
		JSAMPROW row = pixels.data() + size_t(jpeg.output_scanline) * jpeg.output_width * 3;
		jpeg_read_scanlines(&jpeg, &row, 1);
	}
	jpeg_finish_decompress(&jpeg);
	jpeg_destroy_decompress(&jpeg);
	std::fclose(file);
}

void Engine(const std::string& path)
{
	Vyr::BitmapLimits limits;
	limits.fScreenWidth = limits.fScreenHeight = int(kSize);
	limits.fMaxTextureSize = 4096;
	Vyr::LinuxImageFileBitmap bitmap(path.c_str(), false, limits);
	// A failure is only reported and the timing goes on, so a ratio printed after this message
	// means nothing.
	if (!bitmap.GetBits())
	{
		std::fprintf(stderr, "decode failed: %s\n", path.c_str());
	}
}

} // namespace

int main()
{
	std::string folder = std::filesystem::temp_directory_path().string() + "/vyr-image-bench";
	std::filesystem::create_directories(folder);
	std::string png = folder + "/picture.png";
	std::string jpeg = folder + "/picture.jpg";
	// An existing file is reused as it is; after a change to MakePicture or kSize, delete the old
	// ones.
	if (!std::filesystem::exists(png))
	{
		VyrTest::WritePng(png, kSize, kSize, MakePicture(4), VyrTest::PngOptions());
	}
	if (!std::filesystem::exists(jpeg))
	{
		VyrTest::WriteJpeg(jpeg, kSize, kSize, MakePicture(3), 3, 90);
	}
	VyrBench::PrintMachine();
	const int runs = 15;
	struct Row
	{
		const char* name;
		std::string path;
		void (*bare)(const std::string&);
	};
	for (const Row& row : {Row{"PNG", png, BarePng}, Row{"JPEG", jpeg, BareJpeg}})
	{
		const VyrBench::Alternated times = VyrBench::Alternate([&]
			{ Engine(row.path); },
			[&]
			{ row.bare(row.path); },
			runs);
		std::printf("%-4s 2048x2048: engine %.1f ms, bare decode %.1f ms, ratio %.2f (goal: at most 1.3)\n", row.name,
			times.work, times.yardstick, times.ratio);
	}
	return 0;
}

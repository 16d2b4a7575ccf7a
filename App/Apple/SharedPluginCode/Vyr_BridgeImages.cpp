// Images are decoded as PNG or JPEG through KXImage. The colour controls follow the usual filter:
// saturation scales the distance from the pixel's luma, brightness is added, and contrast scales
// the distance from middle grey; on a grey image saturation therefore changes nothing.
#include "Vyr_BridgeImages.h"

#include "CGContextRef.h"
#include "CGImage.h"
#include "orvane/OrvaneLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace Vyr
{

namespace
{

std::optional<CGImage> LoadImage(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
	{
		return std::nullopt;
	}
	Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	for (auto decode : {&CGImage::imagePNG, &CGImage::imageJPEG})
	{
		try
		{
			return decode(bytes);
		}
		catch (const std::exception&)
		{
		}
	}
	return std::nullopt;
}

uint8_t ColorControlled(uint8_t gray, const GrayScaleOptions& options)
{
	double value = gray / 255.0 + options.brightness;
	value = (value - 0.5) * options.contrast + 0.5;
	return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Writes beside the target and renames, so a reader never sees half a file.
bool WriteAtomically(const std::string& path, const Data& bytes)
{
	std::string temporary = path + ".tmp-" + std::to_string(::getpid());
	{
		std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
		if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) || !file.flush())
		{
			file.close();
			std::remove(temporary.c_str());
			return false;
		}
	}
	std::error_code error;
	std::filesystem::rename(temporary, path, error);
	if (error)
	{
		std::remove(temporary.c_str());
		return false;
	}
	return true;
}

} // namespace

bool SaveGrayScaleImage(const std::string& inputPath, const std::string& outputPath, const GrayScaleOptions& options)
{
	std::optional<CGImage> image = LoadImage(inputPath);
	if (!image)
	{
		OrvaneLog("Failed to load image from path: %s\n", inputPath.c_str());
		return false;
	}
	if (image->width <= 0 || image->height <= 0 || !image->pixels)
	{
		OrvaneLog("Failed to get CGImage from input image\n");
		return false;
	}
	bool written = false;
	try
	{
		CGContextRef context = CGContextRef::grayContext(image->width, image->height);
		context.draw(*image, CGRect{0, 0, static_cast<double>(image->width), static_cast<double>(image->height)});
		CGImage gray = context.image();
		std::vector<uint8_t> pixels(gray.pixels->begin(), gray.pixels->end());
		for (uint8_t& pixel : pixels)
		{
			pixel = ColorControlled(pixel, options);
		}
		CGImage adjusted(gray.width, gray.height, KXImageColorSpace::gray, std::move(pixels));
		written = WriteAtomically(outputPath, adjusted.pngData());
	}
	catch (const std::exception&)
	{
		written = false;
	}
	if (written)
	{
		OrvaneLog("Grayscale image saved to: %s\n", outputPath.c_str());
	}
	else
	{
		OrvaneLog("Failed to save grayscale image to: %s\n", outputPath.c_str());
	}
	return written;
}

double ImageBrightness(const std::string& path)
{
	std::optional<CGImage> image = LoadImage(path);
	if (!image || image->width <= 0 || image->height <= 0 || !image->pixels)
	{
		return 0;
	}
	const std::vector<uint8_t>& pixels = *image->pixels;
	const int step = image->bytesPerPixel();
	const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
	double sums[3] = {0, 0, 0};
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t* pixel = &pixels[i * step];
		for (int channel = 0; channel < 3; ++channel)
		{
			sums[channel] += step == 4 ? pixel[channel] : pixel[0];
		}
	}
	// The average is rendered into one RGBA8 pixel, so it is rounded to bytes first.
	double brightness = 0;
	const double weights[3] = {0.299, 0.587, 0.114};
	for (int channel = 0; channel < 3; ++channel)
	{
		double byte = std::round(sums[channel] / static_cast<double>(count));
		brightness += weights[channel] * static_cast<double>(static_cast<float>(byte / 255.0));
	}
	return brightness;
}

} // namespace Vyr

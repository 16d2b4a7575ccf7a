// The bridge's image services: a grey, contrast-adjusted PNG copy of an image file, and the
// average brightness of an image file.
#pragma once

#include <string>

namespace Vyr
{

struct GrayScaleOptions
{
	float contrast = 1.2f;
	float brightness = 0.4f;
	float saturation = 1.0f;
};

// Logs the outcome; the output file is replaced atomically or left as it was. True when written.
bool SaveGrayScaleImage(const std::string& inputPath, const std::string& outputPath, const GrayScaleOptions& options);

// 0.299 R + 0.587 G + 0.114 B of the image's average colour, from 0 to 1; 0 when it cannot be read.
double ImageBrightness(const std::string& path);

} // namespace Vyr

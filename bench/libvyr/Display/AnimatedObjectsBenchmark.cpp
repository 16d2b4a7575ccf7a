// 10 particle emitters of 500 live particles and 1,000 animated sprites, stepped and drawn
// through the whole frame (sprite player, emitter simulation, display list, renderer, GL
// back end) on the headless context for 600 frames. The yardstick in the same run is a
// frame of as many static images (5,000 + 1,000) from the same textures.

#include "Display/Scene/Vyr_Display.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Renderer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"

#include "GameRuntime.h"
#include "MedianTime.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFrames = 600;

// An RGBA PNG of bands of colour, each band one frame of a sheet.
bool WriteBands(const std::string& path, int frameSide, int frames)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (!file)
	{
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	const int width = frameSide * frames;
	png_init_io(png, file);
	png_set_IHDR(png, info, width, frameSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	std::vector<png_byte> row(size_t(width) * 4);
	for (int x = 0; x < width; x++)
	{
		// Integer division gives the band: in the 64-pixel-wide sheet, x = 50 lies in band 3, with
		// red 3 * 60 = 180 and green 255 - 120 = 135. The remainder is taken before the
		// subtraction, so green stays within 0 to 255.
		const int band = x / frameSide;
		row[size_t(x) * 4 + 0] = png_byte(band * 60 % 256);
		row[size_t(x) * 4 + 1] = png_byte(255 - band * 40 % 256);
		row[size_t(x) * 4 + 2] = png_byte(128);
		row[size_t(x) * 4 + 3] = 255;
	}
	// The bands run vertically, so every row is the same and one buffer serves them all.
	for (int y = 0; y < frameSide; y++)
	{
		png_write_row(png, row.data());
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	fclose(file);
	return true;
}

// Put in front of both scenes. The place function fills a grid row by row: i = 45 with 40 columns
// gives x = 5 * 25.6 + 8 = 136 and y = 1 * 19 + 8 = 27.
const char kCommon[] = R"(
	local sheet = graphics.newImageSheet("sheet.png", { width = 16, height = 16, numFrames = 4 })
	function place(i, columns) return (i % columns) * (1024 / columns) + 8, math.floor(i / columns) % 40 * 19 + 8 end
)";

// The sprite periods run from 400 to 700 ms in steps of 50, so the sprites do not all change frame
// together.
const char kAnimated[] = R"(
	for i = 0, 999 do
		local s = display.newSprite(sheet, { start = 1, count = 4, time = 400 + i % 7 * 50 })
		s.x, s.y = place(i, 40)
		s:play()
	end
	for i = 0, 9 do
		local e = display.newEmitter({ textureFileName = "spark.png", maxParticles = 500, particleLifespan = 1,
			duration = -1, speed = 60, speedVariance = 30, angleVariance = 180, gravityy = 20,
			startParticleSize = 8, finishParticleSize = 2, startColorRed = 1, startColorGreen = 0.5,
			startColorAlpha = 1, finishColorAlpha = 0, blendFuncSource = 770, blendFuncDestination = 1 })
		e.x, e.y = 100 + i * 90, 384
	end
)";

// The small images gather around the same ten centres as the emitters, x = 100 to 910 in steps of
// 90. Their side of 5 is midway between the particles' start size of 8 and finish size of 2.
const char kStatic[] = R"(
	for i = 0, 999 do
		local s = display.newImage(sheet, i % 4 + 1)
		s.x, s.y = place(i, 40)
	end
	for i = 0, 4999 do
		local p = display.newImageRect("spark.png", 5, 5)
		p.x, p.y = 100 + (i % 10) * 90 + (i % 23) * 3, 300 + (i % 57) * 3
	end
)";

struct Result
{
	double ms = 0;
	unsigned draws = 0;
	bool ok = false;
};

// Each call overwrites main.lua and starts a new game on the shared host, so no scene inherits
// objects from the one before. If loading fails, ok stays false and the times mean nothing.
Result Measure(Vyr::EGLHost& host, const std::string& folder, const char* scene)
{
	// The temporary stream closes at the end of this statement, so the script is fully on disk
	// before Load.
	std::ofstream(folder + "/main.lua") << kCommon << scene;
	Result result;
	VyrBench::HeadlessGame game(host, folder);
	Vyr::Runtime& runtime = game.runtime;
	if (!game.Load())
	{
		return result;
	}
	runtime.BeginRunLoop();
	Vyr::Renderer& renderer = *runtime.GetDisplay().GetRenderer();
	renderer.SetStatisticsEnabled(true);
	// A second of frames first, so the emitters reach their steady 500 particles.
	for (int i = 0; i < 60; i++)
	{
		runtime();
		host.ReadPixels(0, 0, 1, 1);
	}
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kFrames; i++)
	{
		// Nothing moves in the static scene, so the display is invalidated each frame to have both
		// scenes redrawn.
		runtime.GetDisplay().Invalidate();
		runtime();
		// Reading a pixel back waits for the GPU, which keeps queued drawing from escaping the
		// clock.
		host.ReadPixels(0, 0, 1, 1);
	}
	const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
	result.ms = elapsed.count() / kFrames;
	// Read once after the loop, so this is a single frame's count and not an average.
	result.draws = renderer.GetFrameStatistics().fDrawCallCount;
	result.ok = true;
	return result;
}

} // namespace

int main()
{
	std::string error;
	// Never terminated: Mesa leaks a block when its display is.
	static Vyr::EGLHost* host = Vyr::EGLHost::Create(kWidth, kHeight, error).release();
	if (!host)
	{
		fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
		return 1;
	}
	// mkdtemp replaces the X's in place, so this has to be a writable array rather than a pointer
	// to a literal.
	char folderTemplate[] = "/tmp/vyr-animated-bench-XXXXXX";
	const std::string folder = mkdtemp(folderTemplate);
	std::ofstream(folder + "/config.lua") << "application = { content = { width = 1024, height = 768, fps = 60 } }";
	// The sizes must agree with kCommon: four frames of 16 x 16 make a sheet of 64 x 16.
	if (!WriteBands(folder + "/sheet.png", 16, 4) || !WriteBands(folder + "/spark.png", 8, 1))
	{
		fprintf(stderr, "cannot write the textures\n");
		return 1;
	}
	// Alternated, the order turned each round, so the machine's load falls on both.
	std::vector<double> animatedTimes, stillTimes, ratios;
	// Declared outside the loop because the draw counts printed at the end are those of the last
	// round, while the times are collected from all five.
	Result animated, still;
	for (int round = 0; round < 5; ++round)
	{
		if (round % 2 == 0)
		{
			animated = Measure(*host, folder, kAnimated);
			still = Measure(*host, folder, kStatic);
		}
		else
		{
			still = Measure(*host, folder, kStatic);
			animated = Measure(*host, folder, kAnimated);
		}
		if (!animated.ok || !still.ok)
		{
			std::filesystem::remove_all(folder);
			fprintf(stderr, "a scene did not load\n");
			return 1;
		}
		animatedTimes.push_back(animated.ms);
		stillTimes.push_back(still.ms);
		// The ratio is taken within a round, where both scenes met a similar load; the median of
		// these can differ from the ratio of the two medians.
		ratios.push_back(animated.ms / still.ms);
	}
	std::filesystem::remove_all(folder);
	VyrBench::PrintMachine();
	printf("%d frames each, 1024 x 768, medians of 5 alternated rounds\n", kFrames);
	printf("  10 emitters x 500 particles + 1,000 animated sprites: %.2f ms a frame, %u draw calls\n", VyrBench::Median(animatedTimes), animated.draws);
	printf("  6,000 static images (yardstick):                      %.2f ms a frame, %u draw calls\n", VyrBench::Median(stillTimes), still.draws);
	printf("  ratio (animated / static): %.2f\n", VyrBench::Median(ratios));
	return 0;
}

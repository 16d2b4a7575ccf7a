// image_game_files SOURCE OUTPUT: copies the Lua files of the image game from SOURCE to OUTPUT
// and writes the images it shows there: each kind of PNG and JPEG, a sheet, a suffixed pair,
// a mask, and the broken files it must survive.

#include "TestImageWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The sample is the bytes of one pixel, so its length decides the layout: {200} at 16 by 16 gives
// 256 bytes, and an eight-byte sample gives four 16-bit channels.
std::vector<uint8_t> Solid(uint32_t width, uint32_t height, const std::vector<uint8_t>& sample)
{
	std::vector<uint8_t> samples;
	for (uint32_t i = 0; i < width * height; i++)
	{
		samples.insert(samples.end(), sample.begin(), sample.end());
	}
	return samples;
}

// Columns of the given samples, left to right, each band of the width.
std::vector<uint8_t> Bands(uint32_t band, uint32_t height, const std::vector<std::vector<uint8_t>>& colours)
{
	std::vector<uint8_t> samples;
	for (uint32_t y = 0; y < height; y++)
	{
		// The image is as wide as all bands together, and the width given to the writer must
		// agree. With a band of 16 and four colours, x runs to 63, and x = 40 takes colour 2.
		for (uint32_t x = 0; x < band * colours.size(); x++)
		{
			samples.insert(samples.end(), colours[x / band].begin(), colours[x / band].end());
		}
	}
	return samples;
}

} // namespace

// Copies the scripts, writes the sound images and then derives the broken ones from them. Wrong
// usage returns 2, and a failed copy or image write returns 1.
int main(int argc, char* argv[])
{
	namespace fs = std::filesystem;
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: image_game_files SOURCE OUTPUT\n");
		return 2;
	}
	const fs::path out = argv[2];
	std::error_code error;
	// The error is not looked at here: if the folder could not be made, the first copy into it
	// fails and is reported.
	fs::create_directories(out, error);
	// The games' shared checks lie beside the game folders.
	const fs::path source = argv[1];
	// SOURCE must come without a trailing slash. For games/image the parent is games, but for
	// games/image/ it is games/image, and checks.lua would be sought in the wrong folder.
	const fs::path files[][2] = {{source / "main.lua", out / "main.lua"}, {source / "config.lua", out / "config.lua"},
		{source.parent_path() / "checks.lua", out / "checks.lua"}};
	for (const auto& file : files)
	{
		// Overwriting lets the tool run again into the same output folder.
		fs::copy_file(file[0], file[1], fs::copy_options::overwrite_existing, error);
		if (error)
		{
			std::fprintf(stderr, "image_game_files: cannot copy %s: %s\n", file[0].string().c_str(), error.message().c_str());
			return 1;
		}
	}
	auto path = [&out](const char* name)
	{ return (out / name).string(); };
	using VyrTest::PngOptions;
	PngOptions rgb, grey, palette, deep, interlaced;
	// These are PNG's own colour types: 2 is red, green and blue, 0 is a single grey sample, and 3
	// is an index into a palette.
	rgb.fColorType = 2;
	grey.fColorType = 0;
	palette.fColorType = 3;
	// Index 0 is opaque and index 1 fully transparent. The loops below give index 1 to columns and
	// rows 4 to 11, a hole of 8 by 8.
	palette.fPaletteAlpha = {255, 0};
	deep.fBitDepth = 16;
	interlaced.fInterlaced = true;
	const std::vector<uint8_t> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
							   yellow = {255, 255, 0, 255};
	std::vector<uint8_t> paletteIndexes;
	for (int y = 0; y < 16; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			// A blue square with a transparent hole in its middle.
			paletteIndexes.push_back(x >= 4 && x < 12 && y >= 4 && y < 12 ? 1 : 0);
		}
	}
	std::vector<uint8_t> mask;
	for (int y = 0; y < 32; y++)
	{
		for (int x = 0; x < 32; x++)
		{
			// White on the left half and black on the right, one grey byte per pixel.
			mask.push_back(x < 16 ? 255 : 0);
		}
	}
	// Twice as wide as high, with red on the left and blue on the right, so the size and the
	// colours both show which way round it is drawn.
	std::vector<uint8_t> turned;
	for (int y = 0; y < 8; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			const uint8_t r = x < 8 ? 255 : 0, b = x < 8 ? 0 : 255;
			turned.insert(turned.end(), {r, 0, b});
		}
	}
	// The chain stops at the first write that fails. Each sample list must fit its options: three
	// bytes for rgb, one for grey, eight for deep, four for the default. The palette bytes make
	// index 0 blue and index 1 black. The mark pair differs in colour as well as size, so a script
	// can tell which was loaded. At four bytes a pixel, huge.png would need 40 GB to decode.
	bool ok = VyrTest::WritePng(path("opaque.png"), 16, 16, Solid(16, 16, {255, 0, 0}), rgb) &&
		VyrTest::WritePng(path("alpha.png"), 16, 16, Solid(16, 16, {0, 255, 0, 128}), PngOptions()) &&
		VyrTest::WritePng(path("grey.png"), 16, 16, Solid(16, 16, {200}), grey) &&
		VyrTest::WritePng(path("palette.png"), 16, 16, paletteIndexes, palette, {0, 0, 255, 0, 0, 0}) &&
		VyrTest::WritePng(path("deep.png"), 16, 16, Solid(16, 16, {255, 255, 255, 255, 0, 0, 255, 255}), deep) &&
		VyrTest::WritePng(path("interlaced.png"), 16, 16, Bands(8, 16, {blue, red}), interlaced) &&
		VyrTest::WriteJpeg(path("photo.jpg"), 16, 16, Solid(16, 16, {0, 0, 255}), 3, 95) &&
		VyrTest::WriteJpeg(path("turned.jpg"), 16, 8, turned, 3, 95, 6) &&
		VyrTest::WritePng(path("sheet.png"), 64, 16, Bands(16, 16, {red, green, blue, yellow}), PngOptions()) &&
		VyrTest::WritePng(path("mark.png"), 16, 16, Solid(16, 16, red), PngOptions()) &&
		VyrTest::WritePng(path("mark@2x.png"), 32, 32, Solid(32, 32, green), PngOptions()) &&
		VyrTest::WritePng(path("halfmask.png"), 32, 32, mask, grey) &&
		VyrTest::WritePngHeaderOnly(path("huge.png"), 100000, 100000);
	// The truncated files are cut from images read back from the disk, so this waits until those
	// were written.
	if (ok)
	{
		VyrTest::WriteFile(path("empty.png"), {});
		VyrTest::WriteFile(path("corrupt.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
		std::vector<uint8_t> whole = VyrTest::ReadFile(path("opaque.png"));
		// Half the file keeps the PNG signature but loses the end, so it fails later in reading
		// than corrupt.png, which has no signature at all.
		whole.resize(whole.size() / 2);
		VyrTest::WriteFile(path("truncated.png"), whole);
		std::vector<uint8_t> photo = VyrTest::ReadFile(path("photo.jpg"));
		photo.resize(photo.size() / 2);
		VyrTest::WriteFile(path("truncated.jpg"), photo);
	}
	if (!ok)
	{
		std::fprintf(stderr, "image_game_files: cannot write the images into %s\n", argv[2]);
		return 1;
	}
	return 0;
}

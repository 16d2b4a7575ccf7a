// A score display: 100 labels whose text changes every frame, each laid out, shaped and
// rasterised into a text bitmap by the Linux platform, timed beside a bare FreeType loop that
// renders the same characters into a buffer of the same size, in the same run; prints the ratio.
#include "linux/Text/Vyr_LinuxFont.h"
#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxTextBitmap.h"

#include "MedianTime.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kLabels = 100;
constexpr int kFrames = 60;
constexpr float kSize = 24;

using VyrBench::MedianMilliseconds;

std::string Label(int frame, int label)
{
	return "Score " + std::to_string(frame * 7919 + label * 104729);
}

// What a FreeType-only engine does at the least: each character rendered and copied in.
void BareFrame(FT_Face face, int frame, std::vector<unsigned char>& buffer, int width, int height)
{
	for (int label = 0; label < kLabels; ++label)
	{
		std::fill(buffer.begin(), buffer.end(), 0);
		const std::string text = Label(frame, label);
		int pen = 0;
		for (char c : text)
		{
			if (FT_Load_Char(face, (unsigned char)c, FT_LOAD_RENDER) != 0)
			{
				continue;
			}
			const FT_Bitmap& bitmap = face->glyph->bitmap;
			const int x0 = pen + face->glyph->bitmap_left;
			const int y0 = (int)(kSize * 0.8f) - face->glyph->bitmap_top;
			for (unsigned row = 0; row < bitmap.rows; ++row)
			{
				const int y = y0 + (int)row;
				for (unsigned column = 0; y >= 0 && y < height && column < bitmap.width; ++column)
				{
					const int x = x0 + (int)column;
					if (x >= 0 && x < width)
					{
						buffer[(size_t)y * width + x] = std::max(buffer[(size_t)y * width + x],
							bitmap.buffer[row * bitmap.pitch + column]);
					}
				}
			}
			pen += (int)(face->glyph->advance.x >> 6);
		}
	}
}

} // namespace

int main()
{
	std::unique_ptr<Vyr::LinuxFont> font(Vyr::LinuxFont::CreateSystem(0, kSize));
	if (!font)
	{
		std::fprintf(stderr, "no system font\n");
		return 1;
	}
	FT_Library library = nullptr;
	FT_Init_FreeType(&library);
	FT_Face face = nullptr;
	if (FT_New_Face(library, font->GetFace().File().c_str(), 0, &face) != 0)
	{
		std::fprintf(stderr, "cannot open %s\n", font->GetFace().File().c_str());
		return 1;
	}
	FT_Set_Char_Size(face, 0, (FT_F26Dot6)(kSize * 64), 72, 72);
	std::vector<unsigned char> buffer(256 * 32);

	int frame = 0;
	int checksum = 0;
	auto engine = [&]()
	{
		for (int i = 0; i < kFrames; ++i, ++frame)
		{
			for (int label = 0; label < kLabels; ++label)
			{
				float baseline = 0;
				Vyr::LinuxTextBitmap bitmap(Label(frame, label).c_str(), *font, "left", baseline, 0, 0, 4096);
				checksum += static_cast<const unsigned char*>(bitmap.GetBits())[0];
			}
		}
	};
	auto bare = [&]()
	{
		for (int i = 0; i < kFrames; ++i, ++frame)
		{
			BareFrame(face, frame, buffer, 256, 32);
			checksum += buffer[0];
		}
	};
	// Interleaved runs, so that both see the same machine load.
	engine();
	bare();
	std::vector<double> engineTimes, bareTimes;
	for (int round = 0; round < 9; ++round)
	{
		engineTimes.push_back(MedianMilliseconds(engine, 1) / kFrames);
		bareTimes.push_back(MedianMilliseconds(bare, 1) / kFrames);
	}
	std::sort(engineTimes.begin(), engineTimes.end());
	std::sort(bareTimes.begin(), bareTimes.end());
	const double engineFrame = engineTimes[engineTimes.size() / 2];
	const double bareFrame = bareTimes[bareTimes.size() / 2];
	std::printf("100 changing labels a frame: engine %.3f ms, bare FreeType %.3f ms, ratio %.2f (goal at most 1.5)\n",
		engineFrame, bareFrame, engineFrame / bareFrame);
	std::printf("(checksum %d)\n", checksum & 1);
	FT_Done_Face(face);
	FT_Done_FreeType(library);
	return 0;
}

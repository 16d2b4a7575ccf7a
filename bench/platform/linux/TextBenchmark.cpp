// A score display: 100 labels whose text changes every frame, each laid out, shaped and
// rasterised into a text bitmap by the Linux platform, timed beside a bare FreeType loop that
// copies the same characters into a buffer of the same size from a glyph cache like the
// engine's, the two taking turns; prints the median of the rounds' ratios.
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

std::string Label(int frame, int label)
{
	return "Score " + std::to_string(frame * 7919 + label * 104729);
}

// A glyph as FreeType rendered it, kept so that a character that comes back costs a copy: the
// engine keeps its glyph images the same way, so both sides render each character once.
struct CachedGlyph
{
	bool loaded = false;
	int left = 0;
	int top = 0;
	int advance = 0;
	unsigned width = 0;
	unsigned rows = 0;
	std::vector<unsigned char> pixels;
};

const CachedGlyph& Glyph(FT_Face face, unsigned char c, CachedGlyph (&cache)[256])
{
	CachedGlyph& glyph = cache[c];
	if (!glyph.loaded)
	{
		glyph.loaded = true;
		if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0)
		{
			const FT_Bitmap& bitmap = face->glyph->bitmap;
			glyph.left = face->glyph->bitmap_left;
			glyph.top = face->glyph->bitmap_top;
			glyph.advance = (int)(face->glyph->advance.x >> 6);
			glyph.width = bitmap.width;
			glyph.rows = bitmap.rows;
			for (unsigned row = 0; row < bitmap.rows; ++row)
			{
				const unsigned char* line = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
				glyph.pixels.insert(glyph.pixels.end(), line, line + bitmap.width);
			}
		}
	}
	return glyph;
}

// What a FreeType-only engine with a glyph cache does at the least: each character's image
// copied into the label's buffer.
void BareFrame(FT_Face face, int frame, std::vector<unsigned char>& buffer, int width, int height, CachedGlyph (&cache)[256])
{
	for (int label = 0; label < kLabels; ++label)
	{
		std::fill(buffer.begin(), buffer.end(), 0);
		const std::string text = Label(frame, label);
		int pen = 0;
		for (char c : text)
		{
			const CachedGlyph& glyph = Glyph(face, (unsigned char)c, cache);
			const int x0 = pen + glyph.left;
			const int y0 = (int)(kSize * 0.8f) - glyph.top;
			for (unsigned row = 0; row < glyph.rows; ++row)
			{
				const int y = y0 + (int)row;
				for (unsigned column = 0; y >= 0 && y < height && column < glyph.width; ++column)
				{
					const int x = x0 + (int)column;
					if (x >= 0 && x < width)
					{
						buffer[(size_t)y * width + x] = std::max(buffer[(size_t)y * width + x],
							glyph.pixels[row * glyph.width + column]);
					}
				}
			}
			pen += glyph.advance;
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
	static CachedGlyph cache[256];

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
			BareFrame(face, frame, buffer, 256, 32, cache);
			checksum += buffer[0];
		}
	};
	VyrBench::PrintMachine();
	const VyrBench::Alternated times = VyrBench::Alternate(engine, bare, 15);
	std::printf("100 changing labels a frame: engine %.3f ms, bare FreeType with a glyph cache %.3f ms, ratio %.2f (goal at most 1.3)\n",
		times.work / kFrames, times.yardstick / kFrames, times.ratio);
	std::printf("(checksum %d)\n", checksum & 1);
	FT_Done_Face(face);
	FT_Done_FreeType(library);
	return 0;
}

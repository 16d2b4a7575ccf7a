// A paragraph is shaped once, in logical runs of one bidi level and one face; the advances
// of its clusters give the widths that line breaking needs. Each line then takes the glyphs
// of its range in the visual order of its bidi runs. Glyph images are cached per face, size
// and glyph, so unchanged strings drawn again cost no FreeType rendering.
#include "linux/Text/Vyr_LinuxTextLayout.h"

#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxFontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace Vyr
{

namespace
{

struct ShapedGlyph
{
	unsigned glyph;
	int32_t cluster;
	float advance;
	float offsetX;
	float offsetY;
};

struct ShapedRun
{
	int32_t start;
	int32_t end;
	LinuxFontFace* face;
	bool rightToLeft;
	std::vector<ShapedGlyph> glyphs;
};

struct GlyphImage
{
	int left = 0;
	int top = 0;
	int width = 0;
	int rows = 0;
	std::vector<unsigned char> alpha;
};

using GlyphKey = std::tuple<const LinuxFontFace*, long, unsigned>;

// Bounded: a game that draws many sizes forgets old glyphs instead of growing.
constexpr size_t kGlyphCacheLimit = 8192;

std::map<GlyphKey, GlyphImage>& GlyphCache()
{
	static auto* sCache = new std::map<GlyphKey, GlyphImage>();
	return *sCache;
}

GlyphImage Render(LinuxFontFace& face, double size, unsigned glyph)
{
	GlyphImage image;
	face.UseSize(size);
	FT_Face ft = face.GetFace();
	if (FT_Load_Glyph(ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_COLOR) != 0 ||
		FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
	{
		return image;
	}
	const FT_Bitmap& bitmap = ft->glyph->bitmap;
	image.left = ft->glyph->bitmap_left;
	image.top = ft->glyph->bitmap_top;
	image.width = (int)bitmap.width;
	image.rows = (int)bitmap.rows;
	image.alpha.assign((size_t)image.width * (size_t)image.rows, 0);
	for (int row = 0; row < image.rows; ++row)
	{
		const unsigned char* source = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
		unsigned char* target = image.alpha.data() + (size_t)row * (size_t)image.width;
		for (int column = 0; column < image.width; ++column)
		{
			switch (bitmap.pixel_mode)
			{
			case FT_PIXEL_MODE_GRAY:
				target[column] = source[column];
				break;
			case FT_PIXEL_MODE_MONO:
				target[column] = (source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
				break;
			case FT_PIXEL_MODE_BGRA:
				// Colour glyphs (emoji) become their coverage: text is one colour.
				target[column] = source[column * 4 + 3];
				break;
			default:
				break;
			}
		}
	}
	return image;
}

const GlyphImage& CachedGlyph(LinuxFontFace& face, double size, unsigned glyph)
{
	auto& cache = GlyphCache();
	const GlyphKey key(&face, std::lround(size * 64.0), glyph);
	auto found = cache.find(key);
	if (found != cache.end())
	{
		return found->second;
	}
	if (cache.size() >= kGlyphCacheLimit)
	{
		cache.clear();
	}
	return cache.emplace(key, Render(face, size, glyph)).first->second;
}

bool IsSpace(char16_t c)
{
	return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0 || c == u'\r' || u_isWhitespace(c);
}

bool JoinsPrevious(UChar32 c)
{
	const int8_t type = u_charType(c);
	return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
		c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

std::u16string ToUTF16(const char* utf8)
{
	std::u16string result;
	if (utf8 == nullptr)
	{
		return result;
	}
	UErrorCode status = U_ZERO_ERROR;
	int32_t length = 0;
	// Bytes that are not UTF-8 become U+FFFD instead of failing the whole text.
	u_strFromUTF8WithSub(nullptr, 0, &length, utf8, -1, 0xFFFD, nullptr, &status);
	if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
	{
		return result;
	}
	result.resize((size_t)length);
	status = U_ZERO_ERROR;
	u_strFromUTF8WithSub(reinterpret_cast<UChar*>(result.data()), length + 1, &length, utf8, -1, 0xFFFD, nullptr,
		&status);
	if (U_FAILURE(status))
	{
		result.clear();
	}
	return result;
}

class Paragraph
{
public:
	Paragraph(const std::u16string& text, LinuxFontFace& face, double size) :
		fText(text),
		fSize(size),
		fWidths(text.size() + 1, 0.f)
	{
		UErrorCode status = U_ZERO_ERROR;
		const int32_t length = (int32_t)text.size();
		fBidi = ubidi_openSized(length, 0, &status);
		ubidi_setPara(fBidi, reinterpret_cast<const UChar*>(text.data()), length, UBIDI_DEFAULT_LTR, nullptr, &status);
		if (U_FAILURE(status))
		{
			ubidi_close(fBidi);
			fBidi = nullptr;
		}
		int32_t start = 0;
		while (start < length)
		{
			int32_t limit = length;
			UBiDiLevel level = 0;
			if (fBidi)
			{
				ubidi_getLogicalRun(fBidi, start, &limit, &level);
			}
			ShapeByFace(start, limit, (level & 1) != 0, face);
			start = limit;
		}
		std::vector<float> advances(text.size(), 0.f);
		for (const ShapedRun& run : fRuns)
		{
			for (const ShapedGlyph& glyph : run.glyphs)
			{
				if (glyph.cluster >= 0 && glyph.cluster < length)
				{
					advances[(size_t)glyph.cluster] += glyph.advance;
				}
			}
		}
		for (size_t i = 0; i < advances.size(); ++i)
		{
			fWidths[i + 1] = fWidths[i] + advances[i];
		}
	}

	~Paragraph()
	{
		if (fBidi)
		{
			ubidi_close(fBidi);
		}
	}

	Paragraph(const Paragraph&) = delete;
	Paragraph& operator=(const Paragraph&) = delete;

	int32_t Length() const { return (int32_t)fText.size(); }

	int32_t TrimEnd(int32_t start, int32_t end) const
	{
		while (end > start && IsSpace(fText[(size_t)end - 1]))
		{
			--end;
		}
		return end;
	}

	float Width(int32_t start, int32_t end) const { return fWidths[(size_t)TrimEnd(start, end)] - fWidths[(size_t)start]; }

	LinuxTextLine Line(int32_t start, int32_t end) const
	{
		LinuxTextLine line;
		end = TrimEnd(start, end);
		line.width = fWidths[(size_t)end] - fWidths[(size_t)start];
		if (end <= start)
		{
			return line;
		}
		float x = 0;
		auto place = [&](int32_t from, int32_t to, bool rightToLeft)
		{
			std::vector<const ShapedRun*> runs;
			auto first = std::partition_point(
				fRuns.begin(), fRuns.end(), [&](const ShapedRun& run)
				{ return run.end <= from; });
			for (auto run = first; run != fRuns.end() && run->start < to; ++run)
			{
				runs.push_back(&*run);
			}
			if (rightToLeft)
			{
				std::reverse(runs.begin(), runs.end());
			}
			for (const ShapedRun* run : runs)
			{
				// A run's clusters rise in logical order, and fall when HarfBuzz reversed it.
				const auto& glyphs = run->glyphs;
				auto begin = glyphs.begin();
				auto end = glyphs.end();
				if (run->rightToLeft)
				{
					begin = std::partition_point(glyphs.begin(), glyphs.end(),
						[&](const ShapedGlyph& glyph)
						{ return glyph.cluster >= to; });
					end = std::partition_point(
						begin, glyphs.end(), [&](const ShapedGlyph& glyph)
						{ return glyph.cluster >= from; });
				}
				else
				{
					begin = std::partition_point(glyphs.begin(), glyphs.end(),
						[&](const ShapedGlyph& glyph)
						{ return glyph.cluster < from; });
					end = std::partition_point(
						begin, glyphs.end(), [&](const ShapedGlyph& glyph)
						{ return glyph.cluster < to; });
				}
				for (auto glyph = begin; glyph != end; ++glyph)
				{
					line.glyphs.push_back({run->face, glyph->glyph, x + glyph->offsetX, -glyph->offsetY});
					x += glyph->advance;
				}
			}
		};
		UErrorCode status = U_ZERO_ERROR;
		UBiDi* lineBidi = fBidi && ubidi_getDirection(fBidi) != UBIDI_LTR ? ubidi_openSized(end - start, 0, &status)
																		  : nullptr;
		if (lineBidi)
		{
			ubidi_setLine(fBidi, start, end, lineBidi, &status);
		}
		if (!lineBidi || U_FAILURE(status))
		{
			place(start, end, fBidi && ubidi_getDirection(fBidi) == UBIDI_RTL);
		}
		else
		{
			const int32_t count = ubidi_countRuns(lineBidi, &status);
			for (int32_t i = 0; i < count; ++i)
			{
				int32_t runStart = 0, runLength = 0;
				const UBiDiDirection direction = ubidi_getVisualRun(lineBidi, i, &runStart, &runLength);
				place(start + runStart, start + runStart + runLength, direction == UBIDI_RTL);
			}
		}
		if (lineBidi)
		{
			ubidi_close(lineBidi);
		}
		return line;
	}

private:
	// Splits [start, limit) where the face that can show the characters changes.
	void ShapeByFace(int32_t start, int32_t limit, bool rightToLeft, LinuxFontFace& primary)
	{
		int32_t runStart = start;
		LinuxFontFace* runFace = nullptr;
		int32_t i = start;
		while (i < limit)
		{
			const int32_t at = i;
			UChar32 c = 0;
			U16_NEXT(fText.data(), i, limit, c);
			// Marks and spaces stay with the run before them; what the face lacks comes from a fall-back.
			const bool joins = JoinsPrevious(c) || IsSpace((char16_t)c);
			LinuxFontFace* face = &primary;
			if (runFace && joins)
			{
				face = runFace;
			}
			else if (!joins && !primary.HasGlyph((unsigned)c))
			{
				// The library keeps its faces for the process, so a plain pointer stays valid.
				auto fallback = LinuxFontLibrary::Shared().FallbackFace((unsigned)c);
				face = fallback ? fallback.get() : &primary;
			}
			if (runFace && face != runFace)
			{
				Shape(runStart, at, rightToLeft, *runFace);
				runStart = at;
			}
			runFace = face;
		}
		if (runFace)
		{
			Shape(runStart, limit, rightToLeft, *runFace);
		}
	}

	void Shape(int32_t start, int32_t end, bool rightToLeft, LinuxFontFace& face)
	{
		hb_buffer_t* buffer = hb_buffer_create();
		hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(fText.data()), (int)fText.size(),
			(unsigned)start, end - start);
		hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
		hb_buffer_guess_segment_properties(buffer);
		face.UseSize(fSize);
		hb_shape(face.GetShaper(), buffer, nullptr, 0);
		unsigned count = 0;
		const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
		const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
		ShapedRun run{start, end, &face, rightToLeft, {}};
		run.glyphs.reserve(count);
		for (unsigned i = 0; i < count; ++i)
		{
			run.glyphs.push_back({infos[i].codepoint, (int32_t)infos[i].cluster, positions[i].x_advance / 64.f,
				positions[i].x_offset / 64.f, positions[i].y_offset / 64.f});
		}
		hb_buffer_destroy(buffer);
		fRuns.push_back(std::move(run));
	}

	const std::u16string& fText;
	double fSize;
	UBiDi* fBidi = nullptr;
	std::vector<ShapedRun> fRuns;
	// fWidths[i]: the advance of the text before index i.
	std::vector<float> fWidths;
};

} // namespace

LinuxTextLayout::LinuxTextLayout(
	const char* utf8, LinuxFontFace& face, double size, double wrapWidth, double maxHeight) :
	fSize(LinuxFontFace::ClampSize(size))
{
	const LinuxFontMetrics metrics = face.Metrics(fSize);
	fAscent = (float)metrics.ascent;
	fLineHeight = (float)metrics.LineHeight();
	// Lines below the tallest possible bitmap are never seen; one more tells that there were more.
	if (maxHeight > 0 && fLineHeight > 0)
	{
		fMaxLines = (size_t)(maxHeight / fLineHeight) + 1;
	}
	const std::u16string text = ToUTF16(utf8);
	size_t start = 0;
	while (true)
	{
		size_t end = text.find(u'\n', start);
		const bool last = end == std::u16string::npos;
		if (last)
		{
			end = text.size();
		}
		size_t length = end - start;
		if (length > 0 && text[end - 1] == u'\r')
		{
			--length;
		}
		LayParagraph(text.substr(start, length), face, wrapWidth);
		if (last || fLines.size() >= fMaxLines)
		{
			break;
		}
		start = end + 1;
	}
	for (const LinuxTextLine& line : fLines)
	{
		fWidth = std::max(fWidth, line.width);
	}
}

void LinuxTextLayout::LayParagraph(const std::u16string& text, LinuxFontFace& face, double wrapWidth)
{
	if (text.empty())
	{
		fLines.emplace_back();
		return;
	}
	Paragraph paragraph(text, face, fSize);
	const int32_t length = paragraph.Length();
	if (!(wrapWidth > 0))
	{
		fLines.push_back(paragraph.Line(0, length));
		return;
	}
	UErrorCode status = U_ZERO_ERROR;
	UBreakIterator* words = ubrk_open(UBRK_LINE, "", reinterpret_cast<const UChar*>(text.data()), length, &status);
	UBreakIterator* characters = nullptr;
	if (U_FAILURE(status))
	{
		fLines.push_back(paragraph.Line(0, length));
		return;
	}
	int32_t start = 0;
	while (start < length && fLines.size() < fMaxLines)
	{
		int32_t fit = -1;
		int32_t over = length;
		for (int32_t next = ubrk_following(words, start); next != UBRK_DONE; next = ubrk_next(words))
		{
			if (paragraph.Width(start, next) <= wrapWidth)
			{
				fit = next;
			}
			else
			{
				over = next;
				break;
			}
		}
		if (fit <= start)
		{
			// A word wider than the line breaks between characters, at least one a line.
			if (!characters)
			{
				status = U_ZERO_ERROR;
				characters = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.data()), length, &status);
			}
			fit = characters ? ubrk_following(characters, start) : start + 1;
			while (characters && fit < over)
			{
				const int32_t next = ubrk_following(characters, fit);
				if (next == UBRK_DONE || paragraph.Width(start, next) > wrapWidth)
				{
					break;
				}
				fit = next;
			}
			if (fit == UBRK_DONE || fit <= start)
			{
				fit = std::min(start + 1, length);
			}
		}
		fLines.push_back(paragraph.Line(start, fit));
		start = fit;
	}
	if (characters)
	{
		ubrk_close(characters);
	}
	ubrk_close(words);
}

void LinuxTextLayout::Draw(unsigned char* pixels, int width, int height, int alignment) const
{
	for (size_t index = 0; index < fLines.size(); ++index)
	{
		const LinuxTextLine& line = fLines[index];
		const float top = fLineHeight * (float)index;
		if (top >= (float)height)
		{
			break;
		}
		const float baseline = top + fAscent;
		float offset = 0;
		if (alignment == 1)
		{
			offset = ((float)width - line.width) * 0.5f;
		}
		else if (alignment == 2)
		{
			offset = (float)width - line.width;
		}
		for (const LinuxPlacedGlyph& placed : line.glyphs)
		{
			// Far past the right edge nothing of the glyph can show.
			if (offset + placed.x > (float)width + (float)fSize)
			{
				continue;
			}
			const GlyphImage& image = CachedGlyph(*placed.face, fSize, placed.glyph);
			const long x0 = std::lround(offset + placed.x) + image.left;
			const long y0 = std::lround(baseline + placed.y) - image.top;
			for (int row = 0; row < image.rows; ++row)
			{
				const long y = y0 + row;
				if (y < 0 || y >= height)
				{
					continue;
				}
				const unsigned char* source = image.alpha.data() + (size_t)row * (size_t)image.width;
				unsigned char* target = pixels + (size_t)y * (size_t)width;
				for (int column = 0; column < image.width; ++column)
				{
					const long x = x0 + column;
					if (x >= 0 && x < width && source[column] > target[x])
					{
						target[x] = source[column];
					}
				}
			}
		}
	}
}

} // namespace Vyr

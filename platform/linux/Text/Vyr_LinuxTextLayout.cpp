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
#include <string_view>
#include <unordered_map>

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
	// Rows are padded with zeros to whole blocks of kGlyphStride, so that drawing copies whole
	// blocks: the maximum with a zero leaves the mask as it was.
	int stride = 0;
	std::vector<unsigned char> alpha;
};

constexpr int kGlyphStride = 16;

struct GlyphKey
{
	const LinuxFontFace* face;
	long size;
	unsigned glyph;
	bool operator==(const GlyphKey& other) const
	{
		return face == other.face && size == other.size && glyph == other.glyph;
	}
};

struct GlyphKeyHash
{
	size_t operator()(const GlyphKey& key) const
	{
		size_t hash = std::hash<const void*>()(key.face);
		hash = hash * 31 + std::hash<long>()(key.size);
		return hash * 31 + key.glyph;
	}
};

using GlyphCacheMap = std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash>;

// Bounded: a game that draws many sizes forgets old glyphs instead of growing.
constexpr size_t kGlyphCacheLimit = 8192;

GlyphCacheMap& GlyphCache()
{
	static auto* sCache = new GlyphCacheMap();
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
	image.stride = (image.width + kGlyphStride - 1) / kGlyphStride * kGlyphStride;
	image.alpha.assign((size_t)image.stride * (size_t)image.rows, 0);
	for (int row = 0; row < image.rows; ++row)
	{
		const unsigned char* source = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
		unsigned char* target = image.alpha.data() + (size_t)row * (size_t)image.stride;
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
	const GlyphKey key{&face, std::lround(size * 64.0), glyph};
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
	// Printable ASCII is never white space: most text needs no look-up.
	if (c > u' ' && c < 0x80)
	{
		return false;
	}
	return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0 || c == u'\r' || u_isWhitespace(c);
}

bool JoinsPrevious(UChar32 c)
{
	// No mark comes before the combining diacritics.
	if (c < 0x0300)
	{
		return false;
	}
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

// One buffer a thread, reset for each run, so that shaping allocates nothing once it has grown.
hb_buffer_t* ShapingBuffer()
{
	struct Holder
	{
		hb_buffer_t* buffer = hb_buffer_create();
		~Holder() { hb_buffer_destroy(buffer); }
	};
	thread_local Holder holder;
	hb_buffer_reset(holder.buffer);
	return holder.buffer;
}

// No character below the Hebrew block is strong right-to-left, an Arabic number or a bidi
// control, so such text is one left-to-right run at level 0 and needs no bidi pass.
bool IsPlainLeftToRight(std::u16string_view text)
{
	return std::all_of(text.begin(), text.end(), [](char16_t c)
		{ return c < 0x0590; });
}

class Paragraph
{
public:
	Paragraph(std::u16string_view text, LinuxFontFace& face, double size) :
		fText(text),
		fSize(size),
		fWidths(text.size() + 1, 0.f)
	{
		const int32_t length = (int32_t)text.size();
		if (!IsPlainLeftToRight(text))
		{
			UErrorCode status = U_ZERO_ERROR;
			fBidi = ubidi_openSized(length, 0, &status);
			ubidi_setPara(
				fBidi, reinterpret_cast<const UChar*>(text.data()), length, UBIDI_DEFAULT_LTR, nullptr, &status);
			if (U_FAILURE(status))
			{
				ubidi_close(fBidi);
				fBidi = nullptr;
			}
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
		// Each cluster's advance is summed at fWidths[cluster + 1], then the sums are run up.
		for (const ShapedRun& run : fRuns)
		{
			for (const ShapedGlyph& glyph : run.glyphs)
			{
				if (glyph.cluster >= 0 && glyph.cluster < length)
				{
					fWidths[(size_t)glyph.cluster + 1] += glyph.advance;
				}
			}
		}
		for (size_t i = 1; i < fWidths.size(); ++i)
		{
			fWidths[i] = fWidths[i - 1] + fWidths[i];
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
		// About a glyph a code unit: a hint, which ligatures stay under and marks may pass.
		line.glyphs.reserve((size_t)(end - start));
		float x = 0;
		auto place = [&](int32_t from, int32_t to, bool rightToLeft)
		{
			auto first = std::partition_point(
				fRuns.begin(), fRuns.end(), [&](const ShapedRun& run)
				{ return run.end <= from; });
			auto last = first;
			while (last != fRuns.end() && last->start < to)
			{
				++last;
			}
			for (ptrdiff_t i = 0; i < last - first; ++i)
			{
				const ShapedRun* run = &*(rightToLeft ? last - 1 - i : first + i);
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
		hb_buffer_t* buffer = ShapingBuffer();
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
		fRuns.push_back(std::move(run));
	}

	std::u16string_view fText;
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
		LayParagraph(std::u16string_view(text).substr(start, length), face, wrapWidth);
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

void LinuxTextLayout::LayParagraph(std::u16string_view text, LinuxFontFace& face, double wrapWidth)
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
			// The part of the glyph (with its padding) inside the buffer, so that the copy needs
			// no test a pixel.
			const long firstRow = std::max(0L, -y0);
			const long endRow = std::min((long)image.rows, (long)height - y0);
			const long firstColumn = std::max(0L, -x0);
			const long endColumn = std::min((long)image.stride, (long)width - x0);
			for (long row = firstRow; row < endRow; ++row)
			{
				const unsigned char* source = image.alpha.data() + (size_t)row * (size_t)image.stride;
				unsigned char* target = pixels + (size_t)(y0 + row) * (size_t)width;
				for (long column = firstColumn; column < endColumn; ++column)
				{
					target[x0 + column] = std::max(target[x0 + column], source[column]);
				}
			}
		}
	}
}

} // namespace Vyr

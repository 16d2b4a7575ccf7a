/*
 * Opens a scalable font file as a FreeType face with a HarfBuzz font on top, and answers for its
 * names, metrics and glyphs. The face holds one size at a time, which the shaper follows, so a
 * user sets the size just before shaping or rendering. Metrics are scaled from design units and
 * neither need nor disturb that size.
 */
#include "linux/Text/Vyr_LinuxFontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>

namespace Vyr
{

namespace
{

// Glyphs larger than any texture side are of no use, and FreeType's sizes are bounded.
constexpr double kMinimumSize = 1.0;
constexpr double kMaximumSize = 2048.0;

} // namespace

double LinuxFontFace::ClampSize(double size)
{
	// Infinity lands here too and gives the minimum, not the maximum.
	if (!std::isfinite(size) || size < kMinimumSize)
	{
		return kMinimumSize;
	}
	return size > kMaximumSize ? kMaximumSize : size;
}

LinuxFontFace* LinuxFontFace::Open(void* library, const std::string& file, int index)
{
	FT_Face face = nullptr;
	if (library == nullptr || FT_New_Face(static_cast<FT_Library>(library), file.c_str(), index, &face) != 0)
	{
		return nullptr;
	}
	if (!FT_IS_SCALABLE(face))
	{
		FT_Done_Face(face);
		return nullptr;
	}
	auto* result = new LinuxFontFace();
	result->fFace = face;
	result->fFile = file;
	const char* postScript = FT_Get_Postscript_Name(face);
	result->fPostScriptName = postScript ? postScript : "";
	result->fFamily = face->family_name ? face->family_name : "";
	// The size comes before the shaper, which takes its scale from the face when it is created.
	result->UseSize(12);
	// The shaper keeps its own reference to the face.
	result->fShaper = hb_ft_font_create_referenced(face);
	return result;
}

LinuxFontFace::~LinuxFontFace()
{
	if (fShaper)
	{
		hb_font_destroy(fShaper);
	}
	if (fFace)
	{
		FT_Done_Face(fFace);
	}
}

void LinuxFontFace::UseSize(double size)
{
	size = ClampSize(size);
	if (size == fSize)
	{
		return;
	}
	fSize = size;
	// FreeType counts in 64ths of a point, and at 72 dpi a point is a pixel: size 12 becomes 768.
	FT_Set_Char_Size(fFace, 0, (FT_F26Dot6)std::lround(size * 64.0), 72, 72);
	if (fShaper)
	{
		// HarfBuzz keeps its own scale, so without this call it would go on shaping at the old
		// size.
		hb_ft_font_changed(fShaper);
	}
}

LinuxFontMetrics LinuxFontFace::Metrics(double size) const
{
	LinuxFontMetrics metrics;
	const double unitsPerEm = fFace->units_per_EM > 0 ? fFace->units_per_EM : 1000.0;
	const double scale = ClampSize(size) / unitsPerEm;
	metrics.ascent = fFace->ascender * scale;
	metrics.descent = fFace->descender * scale;
	// With 1000 units per em, ascender 800, descender -200 and height 1100, the gap is 100 units,
	// or 2 pixels at size 20.
	const double gap = (fFace->height - (fFace->ascender - fFace->descender)) * scale;
	metrics.leading = gap > 0 ? gap : 0;
	return metrics;
}

bool LinuxFontFace::HasGlyph(unsigned codepoint) const
{
	// Latin text asks for the same few characters over and over; the cmap never changes.
	if (codepoint < sizeof fKnownGlyphs)
	{
		uint8_t& known = fKnownGlyphs[codepoint];
		if (known == 0)
		{
			known = FT_Get_Char_Index(fFace, codepoint) != 0 ? 2 : 1;
		}
		return known == 2;
	}
	return FT_Get_Char_Index(fFace, codepoint) != 0;
}

} // namespace Vyr

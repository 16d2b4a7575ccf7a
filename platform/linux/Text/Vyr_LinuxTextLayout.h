// Vyr::LinuxTextLayout: text laid out in lines of shaped glyphs. Paragraphs split at line
// breaks; with a width, lines wrap at ICU's line-break opportunities, and a word wider than
// the width breaks between its characters. Each line is put in visual order (ICU's bidi)
// and shaped with HarfBuzz; code points the font lacks come from a fall-back face.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vyr
{

class LinuxFontFace;

struct LinuxPlacedGlyph
{
	LinuxFontFace* face;
	unsigned glyph;
	// Pen position in pixels: x from the line's start, y down from the line's baseline.
	float x;
	float y;
};

struct LinuxTextLine
{
	std::vector<LinuxPlacedGlyph> glyphs;
	// Without trailing white space.
	float width = 0;
};

class LinuxTextLayout
{
public:
	// wrapWidth 0 or less lays every paragraph on one line; lines past maxHeight (when above
	// 0) but one are not laid out.
	LinuxTextLayout(const char* utf8, LinuxFontFace& face, double size, double wrapWidth, double maxHeight = 0);

	const std::vector<LinuxTextLine>& Lines() const { return fLines; }
	float Width() const { return fWidth; }
	float LineHeight() const { return fLineHeight; }
	float Ascent() const { return fAscent; }
	float Height() const { return fLineHeight * (float)fLines.size(); }
	double Size() const { return fSize; }

	// Draws white glyphs into an 8-bit buffer, lines aligned in its width (0 left, 1 center,
	// 2 right); what falls outside is cut.
	void Draw(unsigned char* pixels, int width, int height, int alignment) const;

private:
	void LayParagraph(std::u16string_view text, LinuxFontFace& face, double wrapWidth);

	std::vector<LinuxTextLine> fLines;
	double fSize;
	size_t fMaxLines = (size_t)-1;
	float fWidth = 0;
	float fLineHeight = 0;
	float fAscent = 0;
};

} // namespace Vyr

// Vyr::LinuxFontFace: one font file's face, opened with FreeType and shaped with HarfBuzz.
// Faces are shared by every font object of that face; the face's size is set before each use.
#pragma once

#include <cstdint>
#include <string>

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace Vyr
{

struct LinuxFontMetrics
{
	// In pixels at the asked size; the descent is negative below the baseline.
	double ascent = 0;
	double descent = 0;
	double leading = 0;
	double LineHeight() const { return ascent - descent + leading; }
};

class LinuxFontFace
{
public:
	// Null when FreeType cannot open the file.
	static LinuxFontFace* Open(void* library, const std::string& file, int index);
	~LinuxFontFace();

	LinuxFontFace(const LinuxFontFace&) = delete;
	LinuxFontFace& operator=(const LinuxFontFace&) = delete;

	const std::string& PostScriptName() const { return fPostScriptName; }
	const std::string& Family() const { return fFamily; }
	const std::string& File() const { return fFile; }

	// Sets the face (and its shaper) to the pixel size, clamped to what can be drawn.
	void UseSize(double size);
	double CurrentSize() const { return fSize; }
	LinuxFontMetrics Metrics(double size) const;
	bool HasGlyph(unsigned codepoint) const;

	FT_Face GetFace() const { return fFace; }
	hb_font_t* GetShaper() const { return fShaper; }

	static double ClampSize(double size);

private:
	LinuxFontFace() = default;

	FT_Face fFace = nullptr;
	hb_font_t* fShaper = nullptr;
	std::string fFile;
	std::string fPostScriptName;
	std::string fFamily;
	double fSize = 0;
	// Whether the face has the first code points: 0 not asked yet, 1 no, 2 yes.
	mutable uint8_t fKnownGlyphs[256] = {};
};

} // namespace Vyr

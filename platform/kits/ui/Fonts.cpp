// Face lookup: a name is tried as PostScript name, full name and family, in that order, among the installed fonts
// and any folder added by the app; the system family is the fall-back. Faces are opened once and kept.
#include "Fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace UI {

namespace {
// Translates to fontconfig's own weight scale, whose numbers differ from the enum's 400 to 900;
// the enum values must not be passed to fontconfig directly.
int fcWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular:
        return FC_WEIGHT_REGULAR;
    case FontWeight::medium:
        return FC_WEIGHT_MEDIUM;
    case FontWeight::semibold:
        return FC_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
        return FC_WEIGHT_BOLD;
    case FontWeight::heavy:
        return FC_WEIGHT_EXTRABOLD;
    case FontWeight::black:
        return FC_WEIGHT_BLACK;
    }
    return FC_WEIGHT_REGULAR;
}

// Works byte by byte. The lambda takes an unsigned char because std::tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Only the address of this key matters: cairo uses it to tell one piece of user data from another.
const cairo_user_data_key_t ftFaceKey {};
}

// Drops this object's own references only. The FreeType face is not released here, because the
// callback attached in open() does that once cairo has let go of its face.
FontFace::~FontFace()
{
    if (shaper) {
        hb_font_destroy(shaper);
    }
    if (cairoFace) {
        cairo_font_face_destroy(cairoFace);
    }
}

FontLibrary::FontLibrary()
{
    // fontconfig keeps its configuration for the process; handing it back at exit keeps leak checks clean.
    static const bool initialised = [] {
        FcInit();
        std::atexit(FcFini);
        return true;
    }();
    (void)initialised;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    library_ = library;
}

FontLibrary::~FontLibrary()
{
    requests_.clear();
    faces_.clear();
}

// Both maps hold shared pointers, so both must be emptied before a face can go; one still held by
// a caller lives on until that caller drops it. The FreeType library stays open, which lets later
// requests open faces again.
void FontLibrary::releaseFaces()
{
    requests_.clear();
    faces_.clear();
}

// The instance is created on first use and never deleted, so its destructor does not run at exit.
// Its cached faces stay until releaseFaces() is called.
FontLibrary& FontLibrary::shared()
{
    static FontLibrary* library = new FontLibrary();
    return *library;
}

bool FontLibrary::addFontFolder(const std::string& folder)
{
    const bool added = FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str())) == FcTrue;
    // A name that fell back to the system face, or found nothing, is remembered in requests_ and
    // could resolve differently now. The opened faces stay valid, since they are keyed by file.
    requests_.clear();
    return added;
}

std::shared_ptr<FontFace> FontLibrary::open(const std::string& file, int index, const std::string& family)
{
    // A font collection holds several faces in one file, so the index is part of the key.
    // Different names that lead to the same file and index share one FontFace.
    const std::string key = file + "#" + std::to_string(index);
    if (const auto it = faces_.find(key); it != faces_.end()) {
        return it->second;
    }
    FT_Face ft = nullptr;
    if (!library_ || FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), index, &ft) != 0) {
        return nullptr;
    }
    auto face = std::make_shared<FontFace>();
    face->file = file;
    face->index = index;
    face->family = family;
    // Bitmap-only fonts report 0 units per em; 1000 stands in so that later divisions have a
    // usable value.
    face->unitsPerEm = ft->units_per_EM ? ft->units_per_EM : 1000;
    face->ascender = ft->ascender;
    face->descender = ft->descender;
    // The descender is negative, so subtracting it adds its depth: ascender 1900, descender -500
    // and height 2500 leave a gap of 100. A height smaller than the glyph extent gives 0.
    face->lineGap = std::max<double>(0, ft->height - (ft->ascender - ft->descender));
    face->ftFace = ft;
    // cairo may keep the face in its caches after we let go, so the FreeType face goes with cairo's last reference.
    face->cairoFace = cairo_ft_font_face_create_for_ft_face(ft, 0);
    cairo_font_face_set_user_data(face->cairoFace, &ftFaceKey, ft, [](void* data) { FT_Done_Face(static_cast<FT_Face>(data)); });
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, index);
    face->shaper = hb_font_create(hbFace);
    // The shaper holds its own reference to the HarfBuzz face, which in turn holds the blob, so
    // the local references can be given up at once.
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    faces_.emplace(key, face);
    return face;
}

// With `exact`, only fonts that really carry the name count, and null tells face() to fall back.
// Without it, fontconfig substitutes and returns its closest match, which may belong to another
// family.
std::shared_ptr<FontFace> FontLibrary::lookup(const std::string& name, FontWeight weight, bool exact)
{
    FcPattern* found = nullptr;
    if (exact) {
        for (const char* property : { FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_FAMILY }) {
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
            FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, nullptr);
            FcFontSet* set = FcFontList(nullptr, pattern, objects);
            FcObjectSetDestroy(objects);
            FcPatternDestroy(pattern);
            if (set && set->nfont > 0) {
                // Among the family's faces, the one nearest the asked weight.
                int best = 0, bestDistance = 1 << 30;
                for (int i = 0; i < set->nfont; ++i) {
                    // Stays regular if the pattern has no plain integer weight. Equal distances
                    // keep the earlier font; asking for semibold (180) among regular (80) and bold
                    // (200) picks bold, at distance 20.
                    int w = FC_WEIGHT_REGULAR;
                    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &w);
                    const int distance = std::abs(w - fcWeight(weight));
                    if (distance < bestDistance) {
                        best = i;
                        bestDistance = distance;
                    }
                }
                // The set owns its patterns and is destroyed below, so the chosen one has to be
                // copied.
                found = FcPatternDuplicate(set->fonts[best]);
            }
            if (set) {
                FcFontSetDestroy(set);
            }
            if (found) {
                break;
            }
        }
    } else {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight(weight));
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // Both substitutions have to come before FcFontMatch, which expects a pattern completed by
        // the configuration and the defaults.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
    }
    if (!found) {
        return nullptr;
    }
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    std::shared_ptr<FontFace> face;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetString(found, FC_FAMILY, 0, &family);
        // The file and family strings belong to `found`, so the face is opened before that pattern
        // is destroyed.
        face = open(reinterpret_cast<const char*>(file), index, family ? reinterpret_cast<const char*>(family) : "");
    }
    FcPatternDestroy(found);
    return face;
}

std::shared_ptr<FontFace> FontLibrary::face(const Font& font)
{
    // The size is left out because faces are kept in font units and scaled in shape(); requests at
    // 12 and 17 points share an entry. Names differing only in ASCII case share one too.
    const std::string key = lower(font.name) + "|" + std::to_string(static_cast<int>(font.weight));
    if (const auto it = requests_.find(key); it != requests_.end()) {
        return it->second;
    }
    std::shared_ptr<FontFace> face;
    if (!font.name.empty()) {
        face = lookup(font.name, font.weight, true);
    }
    if (!face) {
        // A named display face that is missing stands in as the heaviest system face.
        const FontWeight weight = font.name.empty() ? font.weight : FontWeight::bold;
        face = lookup(systemFamily, weight, false);
    }
    // A null result is stored as well, so a request that failed is not looked up again until
    // requests_ is cleared.
    requests_.emplace(key, face);
    return face;
}

std::string FontLibrary::matchedFamily(const Font& font)
{
    const auto f = face(font);
    return f ? f->family : std::string {};
}

// Positions come out in points along one line. Empty text or a face without a shaper gives an
// empty run of width 0.
ShapedRun FontLibrary::shape(const FontFace& face, const std::string& text, double size)
{
    ShapedRun run;
    if (!face.shaper || text.empty()) {
        return run;
    }
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // Sets direction, script and language from the text itself, which HarfBuzz needs before
    // shaping; the whole run gets a single direction.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    int xScale = 0, yScale = 0;
    hb_font_get_scale(face.shaper, &xScale, &yScale);
    // HarfBuzz answers in its font scale, by default the units per em: at size 17 and scale 2048,
    // an advance of 1024 becomes 8.5 points.
    const double factor = size / (xScale ? xScale : face.unitsPerEm);
    double x = 0;
    run.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, `codepoint` holds a glyph index and no longer a character. The y offset
        // is negated because HarfBuzz counts upwards and cairo downwards.
        run.glyphs.push_back({ info[i].codepoint, x + pos[i].x_offset * factor, -pos[i].y_offset * factor });
        x += pos[i].x_advance * factor;
    }
    run.width = x;
    hb_buffer_destroy(buffer);
    return run;
}

} // namespace UI

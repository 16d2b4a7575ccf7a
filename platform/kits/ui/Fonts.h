// Faces found through fontconfig, opened with FreeType, shaped with HarfBuzz and drawn through cairo-ft.
// A named face that fontconfig cannot find falls back to the system face at the asked weight.
#pragma once

#include "Font.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct hb_font_t hb_font_t;

namespace UI {

struct FontFace {
    std::string file;
    std::string family;
    int index = 0;
    double unitsPerEm = 1000;
    double ascender = 0; // in font units, positive up
    double descender = 0; // negative
    double lineGap = 0;
    hb_font_t* shaper = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    void* ftFace = nullptr;
    ~FontFace();
};

struct ShapedGlyph {
    unsigned index = 0;
    double x = 0; // advance position in points from the run's start
    double y = 0;
};

struct ShapedRun {
    std::vector<ShapedGlyph> glyphs;
    double width = 0;
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static FontLibrary& shared();

    // Makes the fonts of a folder (the app's own) known to fontconfig for this process.
    bool addFontFolder(const std::string& folder);
    // The face for a request; never null while any font is installed.
    std::shared_ptr<FontFace> face(const Font& font);
    ShapedRun shape(const FontFace& face, const std::string& text, double size);
    // The family name fontconfig matched for a request, for checking the fall-back.
    std::string matchedFamily(const Font& font);
    // Lets go of every face made so far (asked for again, they are made anew). An app calls it before it
    // exits, once its hosts are gone, so that cairo's and fontconfig's data can be handed back at exit.
    void releaseFaces();

    static constexpr const char* systemFamily = "DejaVu Sans";

private:
    std::shared_ptr<FontFace> open(const std::string& file, int index, const std::string& family);
    std::shared_ptr<FontFace> lookup(const std::string& name, FontWeight weight, bool exact);

    void* library_ = nullptr;
    std::map<std::string, std::shared_ptr<FontFace>> faces_;
    std::map<std::string, std::shared_ptr<FontFace>> requests_;
};

} // namespace UI

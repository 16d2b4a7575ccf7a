// Text set in lines: wrapped greedily to a width at the line-break opportunities ICU finds (spaces,
// after hyphens, between ideographs), each line shaped as one run.
#pragma once

#include "Fonts.h"
#include "Geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace UI {

struct TextBlock {
    std::shared_ptr<FontFace> face;
    double fontSize = 0;
    double ascent = 0;
    double lineHeight = 0;
    struct Line {
        ShapedRun run;
        double width = 0;
    };
    std::vector<Line> lines;
    Size size;
    // Some of the text did not fit the width and the line limit: lines were cut or are wider.
    bool overflows = false;
};

class TextSystem {
public:
    explicit TextSystem(FontLibrary& fonts = FontLibrary::shared())
        : fonts_(fonts)
    {
    }

    // The text set for a width (absent: one line per paragraph), keeping at most `lineLimit` lines; with a
    // limit, a line that does not fit the width, and the last kept line when lines were cut, end in "…".
    std::shared_ptr<const TextBlock> layout(const std::string& text, const Font& font, std::optional<double> width, std::optional<int> lineLimit);
    FontLibrary& fonts() { return fonts_; }

    // The paragraph cut at its line-break opportunities; each piece keeps its trailing spaces.
    std::vector<std::string> breakPieces(const std::string& paragraph);

private:
    double wordWidth(const FontFace& face, const std::string& word, double size);
    std::string ellipsized(const FontFace& face, std::string line, double size, double width);

    FontLibrary& fonts_;
    std::unordered_map<std::string, std::shared_ptr<const TextBlock>> blocks_;
    std::unordered_map<std::string, double> words_;
    std::shared_ptr<void> breaker_;
};

} // namespace UI

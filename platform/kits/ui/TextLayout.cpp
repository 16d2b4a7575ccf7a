// Line setting: paragraphs split at newlines, then at ICU's line-break opportunities; a piece wider than the line
// stands alone on it. Trailing spaces hang past the line's end, so they never push a piece to the next line.
#include "TextLayout.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cmath>

namespace UI {

namespace {
// Keeps empty parts, so blank lines survive: "a", two newlines and "b" give "a", "" and "b". Even
// an empty text yields one part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}
}

// Joined together, the pieces give back the paragraph byte for byte; an empty paragraph gives
// none.
std::vector<std::string> TextSystem::breakPieces(const std::string& paragraph)
{
    std::vector<std::string> pieces;
    if (paragraph.empty()) {
        return pieces;
    }
    // The iterator is made once and reused by later calls. If making it fails the member stays
    // null, so each call tries again and falls back to spaces.
    if (!breaker_) {
        UErrorCode status = U_ZERO_ERROR;
        std::shared_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made) {
            // Without ICU's data, spaces alone break lines.
            std::string::size_type start = 0;
            while (start < paragraph.size()) {
                auto end = paragraph.find_first_not_of(' ', paragraph.find(' ', start));
                end = end == std::string::npos ? paragraph.size() : end;
                pieces.push_back(paragraph.substr(start, end - start));
                start = end;
            }
            return pieces;
        }
        breaker_ = made;
    }
    auto& breaker = *std::static_pointer_cast<icu::BreakIterator>(breaker_);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(paragraph);
    // The iterator refers to this string rather than copying it, so the string must outlive the
    // loop below. Setting the text also changes the shared iterator, so two calls must not
    // overlap.
    breaker.setText(text);
    // UTF-16 offsets back to bytes of the UTF-8 text, walking both in step.
    std::size_t byte = 0;
    int32_t unit = 0;
    // Position is kept between calls, so targets must not go backwards; the iterator's rising
    // offsets ensure that. A four-byte character counts as two UTF-16 units: after one two-byte
    // and one four-byte character, unit 3 maps to byte 6.
    const auto advanceTo = [&](int32_t target) {
        while (unit < target && byte < paragraph.size()) {
            const auto lead = static_cast<unsigned char>(paragraph[byte]);
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2
                : lead < 0xF0                                ? 3
                                                             : 4;
            byte = std::min(paragraph.size(), byte + length);
            unit += length == 4 ? 2 : 1;
        }
        return byte;
    };
    std::size_t start = 0;
    for (int32_t end = breaker.next(); end != icu::BreakIterator::DONE; end = breaker.next()) {
        const std::size_t stop = advanceTo(end);
        if (stop > start) {
            pieces.push_back(paragraph.substr(start, stop - start));
        }
        start = stop;
    }
    // Keeps any bytes the walk did not reach, so that no text is lost.
    if (start < paragraph.size()) {
        pieces.push_back(paragraph.substr(start));
    }
    return pieces;
}

double TextSystem::wordWidth(const FontFace& face, const std::string& word, double size)
{
    std::string key = word;
    // The zero byte marks where the word ends, so that a word and a file name cannot run together
    // into another pair's key.
    key += '\0';
    key += face.file;
    key += std::to_string(size);
    if (const auto it = words_.find(key); it != words_.end()) {
        return it->second;
    }
    const double width = fonts_.shape(face, word, size).width;
    // Dropping the whole cache bounds its memory; the only cost is shaping words again.
    if (words_.size() > 50000) {
        words_.clear();
    }
    words_.emplace(std::move(key), width);
    return width;
}

// Shortens the line one character at a time until it fits with the ellipsis, shaping both together
// each time. Spaces are stripped on each round, so cutting the "w" from "Hello w" leaves "Hello…"
// with no gap.
std::string TextSystem::ellipsized(const FontFace& face, std::string line, double size, double width)
{
    static const std::string ellipsis = "\u2026";
    for (;;) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (fonts_.shape(face, line + ellipsis, size).width <= width + 0.01) {
            return line + ellipsis;
        }
        // Not even the ellipsis alone fits, so the line becomes empty.
        if (line.empty()) {
            return {};
        }
        std::size_t cut = line.size() - 1;
        // Steps back over UTF-8 continuation bytes to the lead byte, so a character is never cut
        // in half.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) {
            --cut;
        }
        line.erase(cut);
    }
}

std::shared_ptr<const TextBlock> TextSystem::layout(const std::string& text, const Font& font, std::optional<double> width, std::optional<int> lineLimit)
{
    std::string key = text;
    key += '\0';
    key += font.name;
    key += '|' + std::to_string(static_cast<int>(font.weight)) + '|' + std::to_string(font.size) + '|';
    // Widths are keyed in steps of 1/64, so 100 and 100.001 share an entry. An infinite width is
    // keyed like an absent one, since neither wraps.
    if (width && std::isfinite(*width)) {
        key += std::to_string(std::lround(*width * 64));
    }
    key += '|' + std::to_string(lineLimit.value_or(0));
    if (const auto it = blocks_.find(key); it != blocks_.end()) {
        return it->second;
    }

    auto block = std::make_shared<TextBlock>();
    block->face = fonts_.face(font);
    block->fontSize = font.size;
    // Without a face or any text the block keeps no lines, and it is still cached.
    if (block->face && !text.empty()) {
        const double scale = font.size / block->face->unitsPerEm;
        block->ascent = block->face->ascender * scale;
        // The descender is subtracted, as it is negative below the baseline: 900, -200 and no gap
        // at 1000 units per em give 22 for size 20.
        block->lineHeight = (block->face->ascender - block->face->descender + block->face->lineGap) * scale;
        const bool wraps = width && std::isfinite(*width);
        std::vector<std::string> lines;
        for (const auto& paragraph : split(text, '\n')) {
            if (!wraps) {
                lines.push_back(paragraph);
                continue;
            }
            const double space = wordWidth(*block->face, " ", font.size);
            std::string line;
            double lineWidth = 0; // up to the end of the last piece's visible part
            double hanging = 0; // the spaces after it
            for (const auto& piece : breakPieces(paragraph)) {
                const auto visible = piece.find_last_not_of(' ');
                const std::string word = visible == std::string::npos ? std::string() : piece.substr(0, visible + 1);
                const double w = word.empty() ? 0 : wordWidth(*block->face, word, font.size);
                const double trailing = space * static_cast<double>(piece.size() - word.size());
                // Spaces before the word count, those after it do not. With width 100, a line of
                // 60 and 5 of spaces, a word of 35 fits and one of 36 starts a new line. An empty
                // line takes any piece, however wide.
                if (!line.empty() && !word.empty() && lineWidth + hanging + w > *width + 0.01) {
                    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
                    line.clear();
                    lineWidth = 0;
                    hanging = 0;
                }
                line += piece;
                if (!word.empty()) {
                    lineWidth += hanging + w;
                    hanging = trailing;
                } else {
                    // A piece of spaces alone never breaks the line; its width counts only once a
                    // word follows.
                    hanging += trailing;
                }
            }
            // Flushes the paragraph's last line. An empty paragraph lands here too and adds an
            // empty line, which keeps its height.
            const auto visible = line.find_last_not_of(' ');
            lines.push_back(visible == std::string::npos ? std::string() : line.substr(0, visible + 1));
        }
        const bool limited = lineLimit && *lineLimit > 0;
        const bool cut = limited && static_cast<int>(lines.size()) > *lineLimit;
        if (cut) {
            lines.resize(*lineLimit);
        }
        block->overflows = cut;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TextBlock::Line set;
            set.run = fonts_.shape(*block->face, lines[i], font.size);
            // The shaped line is measured again, as its width can differ from the sum of its
            // words. The last line after a cut gets its ellipsis even if it fits, while without a
            // limit a wide line is only flagged and keeps its full width.
            if (wraps && (set.run.width > *width + 0.01 || (cut && i + 1 == lines.size()))) {
                block->overflows = true;
                if (limited) {
                    set.run = fonts_.shape(*block->face, ellipsized(*block->face, lines[i], font.size, *width), font.size);
                }
            }
            set.width = set.run.width;
            block->size.width = std::max(block->size.width, set.width);
            block->lines.push_back(std::move(set));
        }
        // Sizes round up to the next half point, so 33.2 becomes 33.5 and the box is never
        // narrower than its text.
        block->size.width = std::ceil(block->size.width * 2) / 2;
        block->size.height = std::ceil(block->lineHeight * static_cast<double>(block->lines.size()) * 2) / 2;
    }
    // Cleared before the insert, so the new block stays cached. Blocks already handed out live on
    // through their shared pointers.
    if (blocks_.size() > 20000) {
        blocks_.clear();
    }
    blocks_.emplace(std::move(key), block);
    return block;
}

} // namespace UI

// Line setting: paragraphs split at newlines, words at spaces; a word wider than the line stands alone on it.
#include "TextLayout.h"

#include <cmath>

namespace UI {

namespace {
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

double TextSystem::wordWidth(const FontFace& face, const std::string& word, double size)
{
    std::string key = word;
    key += '\0';
    key += face.file;
    key += std::to_string(size);
    if (const auto it = words_.find(key); it != words_.end()) {
        return it->second;
    }
    const double width = fonts_.shape(face, word, size).width;
    if (words_.size() > 50000) {
        words_.clear();
    }
    words_.emplace(std::move(key), width);
    return width;
}

std::shared_ptr<const TextBlock> TextSystem::layout(const std::string& text, const Font& font, std::optional<double> width, std::optional<int> lineLimit)
{
    std::string key = text;
    key += '\0';
    key += font.name;
    key += '|' + std::to_string(static_cast<int>(font.weight)) + '|' + std::to_string(font.size) + '|';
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
    if (block->face && !text.empty()) {
        const double scale = font.size / block->face->unitsPerEm;
        block->ascent = block->face->ascender * scale;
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
            double lineWidth = 0;
            for (const auto& word : split(paragraph, ' ')) {
                const double w = wordWidth(*block->face, word, font.size);
                if (!line.empty() && lineWidth + space + w > *width + 0.01) {
                    lines.push_back(line);
                    line.clear();
                    lineWidth = 0;
                }
                if (!line.empty()) {
                    line += ' ';
                    lineWidth += space;
                }
                line += word;
                lineWidth += w;
            }
            lines.push_back(line);
        }
        if (lineLimit && *lineLimit > 0 && static_cast<int>(lines.size()) > *lineLimit) {
            lines.resize(*lineLimit);
        }
        for (auto& line : lines) {
            TextBlock::Line set;
            set.run = fonts_.shape(*block->face, line, font.size);
            set.width = set.run.width;
            block->size.width = std::max(block->size.width, set.width);
            block->lines.push_back(std::move(set));
        }
        block->size.width = std::ceil(block->size.width * 2) / 2;
        block->size.height = std::ceil(block->lineHeight * static_cast<double>(block->lines.size()) * 2) / 2;
    }
    if (blocks_.size() > 20000) {
        blocks_.clear();
    }
    blocks_.emplace(std::move(key), block);
    return block;
}

} // namespace UI

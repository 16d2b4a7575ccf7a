/*
 * Derives short names from text and paths. A digest runs from SHA-256 bytes through Base64 to
 * alphanumeric, which strips the signs and padding, and shortHash keeps its start; hashpath
 * applies that to the long components of a path. Lengths are counted in user-perceived characters
 * by ICU, on UTF-16 text converted from the UTF-8 input.
 */
#include "QDHashing.h"

#include "QDJSONCoding.h"

#include <openssl/evp.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

Data sha256(std::string_view text)
{
    // Sized for the largest digest OpenSSL can produce, then cut to the length it reports, 32
    // bytes here.
    Data digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    digest.resize(length);
    return digest;
}

// The UTF-16 ends of the first `limit` user-perceived characters, as the platform's text counts them.
std::vector<int32_t> characterEnds(const icu::UnicodeString& unicode, std::size_t limit)
{
    std::vector<int32_t> ends;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without a break iterator each code point counts as one character, so a letter followed
        // by a combining accent counts as two. moveIndex32 keeps surrogate pairs whole.
        for (int32_t i = 0; i < unicode.length() && ends.size() < limit; i = unicode.moveIndex32(i, 1)) {
            ends.push_back(unicode.moveIndex32(i, 1));
        }
        return ends;
    }
    characters->setText(unicode);
    characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE && ends.size() < limit;
         end = characters->next()) {
        ends.push_back(end);
    }
    return ends;
}

icu::UnicodeString unicodeOf(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::size_t characterCount(std::string_view text)
{
    return characterEnds(unicodeOf(text), SIZE_MAX).size();
}

} // namespace

std::string alphanumeric(std::string_view text)
{
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        const int32_t start = offset;
        UChar32 scalar = 0;
        // Moves offset past the sequence it reads, so the loop always advances. Malformed bytes
        // give a negative scalar and are dropped.
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) {
            continue;
        }
        if ((U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        }
    }
    return out;
}

bool isAlphanumeric(std::string_view text)
{
    // Empty text passes; text with malformed UTF-8 does not, as those bytes are lost in the
    // filtered copy.
    return alphanumeric(text) == text;
}

bool isNotAlphanumeric(std::string_view text)
{
    return !isAlphanumeric(text);
}

std::string digestText(std::string_view text)
{
    return alphanumeric(QDJSON::base64Encode(sha256(text)));
}

std::string shortHash(std::string_view text)
{
    return digestText(text).substr(0, 4);
}

std::string hashpath(std::string_view path)
{
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view component = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Four characters or fewer stay readable: "docs/notes.txt" becomes "docs/" plus four hash
        // characters. Empty components are kept, so "/a//b" comes out unchanged.
        out += characterCount(component) > 4 ? shortHash(component) : std::string(component);
        if (slash == std::string_view::npos) {
            return out;
        }
        out += '/';
        start = slash + 1;
    }
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    if (count == 0) {
        return {};
    }
    const icu::UnicodeString unicode = unicodeOf(text);
    // One end more than asked for tells whether anything must be cut. For "abcd" and 3 the ends
    // are 1, 2, 3, 4, so the text is cut at ends[2] = 3; "abc" has three ends and returns as it
    // came.
    const auto ends = characterEnds(unicode, count + 1);
    if (ends.size() <= count) {
        return std::string(text);
    }
    std::string out;
    unicode.tempSubString(0, ends[count - 1]).toUTF8String(out);
    return out;
}

std::string hex(const Data& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        // High half first: 0x3C gives digits[3] and digits[12], "3C".
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

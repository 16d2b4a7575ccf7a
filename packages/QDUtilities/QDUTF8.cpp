/*
 * Validates UTF-8 by decoding each sequence to its code point, and turns bytes into text only
 * after that check passes.
 */
#include "QDUTF8.h"

#include "QDUtilitiesError.h"

bool isValidUTF8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        // The smallest code point that needs this length; a lower result is an overlong form, such
        // as C0 80 for 0.
        unsigned minimum;
        unsigned codePoint;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Checked first so that the loop below cannot read past the end of a cut-off sequence.
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string utf8string(const Data& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    if (!isValidUTF8(text))
        throw QDUtilitiesError(QDUtilitiesError::utf8EncodingError);
    return text;
}

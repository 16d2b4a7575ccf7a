/*
 * Composes, lowercases and searches UTF-8 text through ICU, with a shortcut for pure ASCII that
 * calls no ICU function. When ICU reports a failure, canonical and lowercased hand back the input
 * as it came, so callers see no error. The substring test composes both sides first and then
 * compares bytes.
 */
#include "UnicodeText.h"

#include <algorithm>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>

namespace UnicodeText {

namespace {

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const icu::Normalizer2* composer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_FAILURE(status) ? nullptr : normalizer;
}

icu::StringPiece piece(std::string_view text)
{
    return { text.data(), static_cast<int32_t>(text.size()) };
}

} // namespace

std::string canonical(std::string_view text)
{
    if (isASCII(text))
        return std::string(text);
    const icu::Normalizer2* normalizer = composer();
    if (!normalizer)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->isNormalizedUTF8(piece(text), status) && U_SUCCESS(status))
        return std::string(text);
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    // The check above may have left a failure in status, and ICU functions return at once when
    // handed one, so it is cleared before normalizing.
    status = U_ZERO_ERROR;
    normalizer->normalizeUTF8(0, piece(text), sink, nullptr, status);
    return U_FAILURE(status) ? std::string(text) : out;
}

std::string lowercased(std::string_view text)
{
    if (isASCII(text)) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(),
            [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return out;
    }
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language's special rules.
    icu::CaseMap::utf8ToLower("", 0, piece(text), sink, nullptr, status);
    return U_FAILURE(status) ? std::string(text) : out;
}

bool contains(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return false;
    if (isASCII(haystack) && isASCII(needle))
        return haystack.find(needle) != std::string_view::npos;
    // An accented e may be U+00E9 or a plain e followed by U+0301; composed, both become the bytes
    // C3 A9, so either spelling finds the other.
    return canonical(haystack).find(canonical(needle)) != std::string::npos;
}

} // namespace UnicodeText

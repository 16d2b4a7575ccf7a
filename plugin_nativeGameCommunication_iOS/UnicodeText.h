// Unicode operations on UTF-8 texts: canonical composition, locale-independent lower case and a
// substring test in which canonically equivalent texts are equal.
#pragma once

#include <string>
#include <string_view>

namespace UnicodeText {

// The NFC form; ASCII and other already composed texts come back unchanged.
std::string canonical(std::string_view text);
std::string lowercased(std::string_view text);
// The empty needle is contained in nothing.
bool contains(std::string_view haystack, std::string_view needle);

} // namespace UnicodeText

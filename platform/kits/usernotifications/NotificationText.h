// Text of a notification is UTF-8: the schedule file is JSON and the desktop's service takes
// only UTF-8 strings. Bytes that are not UTF-8 become U+FFFD, as the engine's text does
// everywhere else, rather than failing the whole notification.
#pragma once

#include <string>

namespace Kit {

// Replaces each byte that does not belong to a valid UTF-8 sequence; true when any was.
bool replaceInvalidUTF8(std::string& text);

} // namespace Kit

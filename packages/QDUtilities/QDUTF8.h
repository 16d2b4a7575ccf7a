// UTF-8 checks and decoding of bytes into text.
#pragma once

#include <string>
#include <string_view>

#include "QDFoundation.h"

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUTF8(std::string_view bytes);

// The bytes as text; throws QDUtilitiesError::utf8EncodingError when they are not valid UTF-8.
std::string utf8string(const Data& bytes);

// The cloud store's digest names: the "hashpath" search key of records, the cache folder's short
// hash and the info folder's name, plus the small text and byte helpers they are built from.
#pragma once

#include <string>
#include <string_view>

#include "QDFoundation.h"

// The text without every character that is not a letter, a mark or a number (Unicode L, M, N).
std::string alphanumeric(std::string_view text);
bool isAlphanumeric(std::string_view text);
bool isNotAlphanumeric(std::string_view text);

// The alphanumeric form of the padded Base64 text of the SHA-256 digest of the text's UTF-8 bytes.
std::string digestText(std::string_view text);
// The first 4 characters of digestText.
std::string shortHash(std::string_view text);
// Each "/"-separated component longer than 4 characters replaced by its shortHash.
std::string hashpath(std::string_view path);

// The first `count` user-perceived characters of the text (all of it when shorter).
std::string firstCharacters(std::string_view text, std::size_t count);

// Each byte as two upper-case hexadecimal digits.
std::string hex(const Data& bytes);

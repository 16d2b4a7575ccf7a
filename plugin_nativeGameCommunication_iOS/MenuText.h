// Small text operations the menu screens share: region names, leading zeros, fragment removal,
// level ids and path components, prefixes and suffixes, and the translation of interface texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name of an around-the-world group 1 to 30 (the fraction dropped); "" for anything else.
std::string aroundTheWorldRegionName(float group);

// Never cut: a text longer than `width` stays whole.
std::string zeroPadded(int width, long long value);
std::string twoDigits(long long value);
std::string threeDigits(long long value);
std::string fourDigits(long long value);

// Every non-overlapping occurrence removed, searching from the start, case kept.
std::string removeOccurrences(std::string_view fragment, std::string_view text);

// The first "/"-separated component that contains "--".
std::optional<std::string> levelIdComponent(std::string_view path);
std::string lastPathComponent(std::string_view path);

// prefix + text unless the text already begins with the prefix.
std::string addingPrefix(std::string_view text, std::string_view prefix);
// text + suffix unless the text already ends with the suffix.
std::string addingSuffix(std::string_view text, std::string_view suffix);

// The translation from the shared Localizer, or the text itself.
std::string localized(const std::string& text);

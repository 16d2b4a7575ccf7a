/*
 * Converts between a Date and fixed-width UTC text, one direction per function, with no shared
 * state. Formatting drops the fraction of a second, and parsing accepts just the twenty-character
 * shape that formatting gives for four-digit years.
 */
#include "KXISO8601.h"

#include <cstdio>
#include <ctime>

namespace KXISO8601 {

std::string format(Date date)
{
    // floor rounds towards the past, so half a second before 1970 becomes 23:59:59 of 1969 and not
    // 00:00:00.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
        parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::optional<Date> parse(std::string_view text)
{
    static constexpr std::string_view pattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != pattern.size())
        return std::nullopt;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i])
            return std::nullopt;
    }
    // Reads digits without checking them, so it must come after the pattern loop.
    auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm parts {};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    parts.tm_sec = number(17, 2);
    // Kept because timegm rewrites parts in place: 2024-02-30 comes back as March 1, so tm_mon
    // goes from 1 to 2 and the text is refused.
    const std::tm given = parts;
    const std::time_t seconds = timegm(&parts);
    // timegm normalises out-of-range fields; a date that changed was not a real one.
    if (parts.tm_year != given.tm_year || parts.tm_mon != given.tm_mon || parts.tm_mday != given.tm_mday || parts.tm_hour != given.tm_hour || parts.tm_min != given.tm_min || parts.tm_sec != given.tm_sec) {
        return std::nullopt;
    }
    // Date holds about 292 years either side of 1970.
    constexpr std::time_t limit = 9'000'000'000;
    if (seconds > limit || seconds < -limit)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

} // namespace KXISO8601

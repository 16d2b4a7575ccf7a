// Shared test helpers: temporary folders (MakeTemporaryFolder), and the ICU time zone and
// locale a test runs in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "MenuDate.h"
#include "support/TemporaryFolder.h"

namespace MenuTest {

// Sets the default time zone and locale for its lifetime.
class ZoneAndLocale {
public:
    ZoneAndLocale(const char* zone, const char* locale)
        : previousZone_(icu::TimeZone::createDefault())
        , previousLocale_(icu::Locale::getDefault())
    {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
    }
    ~ZoneAndLocale()
    {
        icu::TimeZone::adoptDefault(previousZone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousLocale_, status);
    }

private:
    std::unique_ptr<icu::TimeZone> previousZone_;
    icu::Locale previousLocale_;
};

// A local moment of a "yyyyMMdd" day.
inline Date at(const std::string& day, int hour, int minute = 0)
{
    return *MenuDate::parseDayText(day) + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

} // namespace MenuTest

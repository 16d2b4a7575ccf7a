/*
 * Reads calendar fields through ICU and converts between Date and seconds since 1970. The field
 * functions share one helper, which builds a new calendar in the default locale and time zone for
 * each call, so a change of either shows at the next call.
 */
#include "QDDate.h"

#include <cmath>
#include <memory>

#include <unicode/calendar.h>

namespace {

int component(Date date, UCalendarDateFields field, int offset = 0)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return 0;
    const double milliseconds = std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
    calendar->setTime(milliseconds, status);
    const int32_t value = calendar->get(field, status);
    // ICU counts months from 0, so month passes offset 1 and January's 0 becomes 1. A failure
    // gives a bare 0 without the offset.
    return U_FAILURE(status) ? 0 : value + offset;
}

} // namespace

namespace QDDate {

Date jan1970()
{
    static const Date epoch {};
    return epoch;
}

std::optional<Date> mostRecent(std::optional<Date> first, std::optional<Date> second)
{
    if (first && second)
        return *first > *second ? first : second;
    return first ? first : second;
}

int year(Date date)
{
    return component(date, UCAL_YEAR);
}
int month(Date date)
{
    return component(date, UCAL_MONTH, 1);
}
int day(Date date)
{
    return component(date, UCAL_DATE);
}
int hour(Date date)
{
    return component(date, UCAL_HOUR_OF_DAY);
}
int minute(Date date)
{
    return component(date, UCAL_MINUTE);
}
int second(Date date)
{
    return component(date, UCAL_SECOND);
}
int weekday(Date date)
{
    return component(date, UCAL_DAY_OF_WEEK);
}

double timestamp(Date date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

Date fromTimestamp(double secondsSince1970)
{
    // A date holds about 292 years either side of 1970; farther times are pinned to its ends.
    using Seconds = std::chrono::duration<double>;
    // The small margin keeps the cast below from overflowing the integer tick count, because the
    // largest count rounds up when held as a double.
    const double latest = std::chrono::duration_cast<Seconds>(Date::duration::max()).count() * 0.999;
    // NaN fails both range comparisons and would reach the cast, so it becomes 1970 here.
    if (std::isnan(secondsSince1970))
        return Date {};
    if (secondsSince1970 >= latest)
        return Date::max();
    if (secondsSince1970 <= -latest)
        return Date::min();
    return Date(std::chrono::duration_cast<Date::duration>(Seconds(secondsSince1970)));
}

} // namespace QDDate

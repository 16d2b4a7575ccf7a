/*
 * Converts between Date values and calendar fields through ICU. Reading runs from udate through
 * calendarAt to parts; building runs from midnight through getTime to fromUDate, and a failure on
 * the way comes out as an absent value, empty text, 0 or false. Both directions share one calendar
 * per thread, which localCalendar clears on every fetch, so its pointer must be used up before
 * another helper fetches it again. startOfCurrentWeek and format depend on a locale and build
 * their own ICU objects instead.
 */
#include "MenuDate.h"

#include <memory>

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace MenuDate {

namespace {

UDate udate(Date date)
{
    return std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
}

// Absent for times that Date cannot hold (about 1678 to 2262), which a day text may name.
std::optional<Date> fromUDate(UDate milliseconds)
{
    using Milliseconds = std::chrono::duration<double, std::milli>;
    const double earliest = Milliseconds(Date::duration::min()).count();
    const double latest = Milliseconds(Date::duration::max()).count();
    // Casting a value outside the range would overflow Date's counter, so the check comes first.
    // Written as a negated "inside" test, it also turns away NaN, for which both comparisons are
    // false.
    if (!(milliseconds > earliest && milliseconds < latest))
        return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(Milliseconds(milliseconds)));
}

// One Gregorian calendar per thread in the current default time zone, made again when the zone changes.
icu::GregorianCalendar* localCalendar()
{
    thread_local std::unique_ptr<icu::GregorianCalendar> calendar;
    thread_local icu::UnicodeString zoneID;
    // The default zone is read on every call, so a zone change while the app runs takes effect at
    // the next conversion.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    if (!calendar || id != zoneID) {
        UErrorCode status = U_ZERO_ERROR;
        // The calendar takes ownership of the zone, which is why its ID was copied out beforehand.
        auto made = std::make_unique<icu::GregorianCalendar>(zone.release(), icu::Locale::getRoot(), status);
        if (U_FAILURE(status))
            return nullptr;
        // Before 1582 the calendar stays proleptic, as the day texts are.
        made->setGregorianChange(-8.64e15, status);
        calendar = std::move(made);
        zoneID = id;
    }
    // Clearing drops the fields and time left by the previous user; midnight relies on this, as it
    // sets no hour and the unset clock fields then count as 00:00.
    calendar->clear();
    return calendar.get();
}

icu::GregorianCalendar* calendarAt(Date date)
{
    icu::GregorianCalendar* calendar = localCalendar();
    if (!calendar)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(udate(date), status);
    return U_FAILURE(status) ? nullptr : calendar;
}

using DayParts = CalendarDay;

std::optional<DayParts> parts(Date date)
{
    // The distant past is the first day of year 1, which Date cannot hold: it stands at Date's earliest.
    if (date == Date::min())
        return DayParts { 1, 1, 1 };
    icu::GregorianCalendar* calendar = calendarAt(date);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts months from 0, hence the + 1: March is read as 2 and stored as 3. The parts are
    // plain copies, so they stay valid when the shared calendar is fetched again.
    DayParts out { calendar->get(UCAL_EXTENDED_YEAR, status), calendar->get(UCAL_MONTH, status) + 1,
        calendar->get(UCAL_DATE, status) };
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

// The month must be 1 to 12, as it indexes the table unchecked. Century years are leap only when
// divisible by 400: February has 28 days in 1900 and 29 in 2000.
int daysInMonth(int year, int month)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The start of a day; a day that begins after 00:00 (a daylight-saving change) starts when it begins.
std::optional<Date> midnight(int year, int month, int day)
{
    icu::GregorianCalendar* calendar = localCalendar();
    if (!calendar)
        return std::nullopt;
    // The calendar is lenient, so out-of-range fields roll over: month 13 of 2024 becomes January
    // 2025.
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_DATE, day);
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(time);
}

// Refuses what midnight would roll over: 30 February 2023 is absent here instead of turning into 2
// March. The month is tested before daysInMonth uses it.
std::optional<Date> exactMidnight(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return midnight(year, month, day);
}

bool digits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return !text.empty();
}

// Expects text that digits has accepted; the parsers pass at most four characters, so the value
// stays below 10000.
int number(std::string_view text)
{
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// The sign is not counted in the width: -5 at width 4 gives "-0005".
std::string padded(int value, std::size_t width)
{
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

} // namespace

Date distantPast()
{
    return Date::min();
}

std::optional<Date> firstOfMonth(int year, int month)
{
    return midnight(year, month, 1);
}

std::optional<Date> startOfCurrentWeek(Date now)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), icu::Locale::getDefault(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.setTime(udate(now), status);
    const int weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
    // Weekdays run from 1 for Sunday to 7 for Saturday. With weeks starting on Monday (2), a
    // Sunday gives (1 - 2 + 7) % 7 = 6 days back and a Monday gives 0; adding 7 keeps the
    // remainder from going negative.
    const int back = (weekday - calendar.getFirstDayOfWeek(status) + 7) % 7;
    calendar.add(UCAL_DATE, -back, status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const UDate start = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(start);
}

bool isToday(Date date, Date now)
{
    const auto day = parts(date);
    const auto today = parts(now);
    return day && today && day->year == today->year && day->month == today->month && day->day == today->day;
}

std::optional<Date> addingDays(Date date, int days)
{
    icu::GregorianCalendar* calendar = calendarAt(date);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, days, status);
    const UDate moved = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(moved);
}

std::optional<Date> subtractingDays(Date date, int days)
{
    return addingDays(date, -days);
}

// Absent for distantPast, since parts names year 1 and Date cannot hold that midnight.
std::optional<Date> startOfDay(Date date)
{
    const auto day = parts(date);
    if (!day)
        return std::nullopt;
    return midnight(day->year, day->month, day->day);
}

int year(Date date)
{
    const auto day = parts(date);
    return day ? day->year : 0;
}

// A failed conversion gives 0, which no real month uses.
int month(Date date)
{
    const auto day = parts(date);
    return day ? day->month : 0;
}

std::string yyyyMMdd(Date date)
{
    const auto day = parts(date);
    if (!day)
        return "";
    return padded(day->year, 4) + padded(day->month, 2) + padded(day->day, 2);
}

// The length test fixes the three slices, so "20240305" splits into 2024, 03 and 05. The text
// "00010101", written for distantPast, is a real day but comes back absent because it lies outside
// Date's range.
std::optional<Date> parseDayText(std::string_view text)
{
    if (text.size() != 8 || !digits(text))
        return std::nullopt;
    return exactMidnight(number(text.substr(0, 4)), number(text.substr(4, 2)), number(text.substr(6, 2)));
}

std::optional<CalendarDay> calendarDay(Date date)
{
    return parts(date);
}

std::string dayKey(Date date)
{
    const auto day = parts(date);
    return day ? dayKey(*day) : "";
}

std::string dayKey(const CalendarDay& day)
{
    return padded(day.year, 4) + "-" + padded(day.month, 2) + "-" + padded(day.day, 2);
}

std::optional<Date> parseDayKey(std::string_view text)
{
    const std::size_t first = text.find('-');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view year = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view day = text.substr(second + 1);
    // A third dash stays in the day part and fails the digit test, as does an empty month or day.
    // "2024-3-5" passes, though dayKey writes that day as "2024-03-05".
    if (year.size() != 4 || month.size() > 2 || day.size() > 2 || !digits(year) || !digits(month) || !digits(day)) {
        return std::nullopt;
    }
    return exactMidnight(number(year), number(month), number(day));
}

std::string monthKey(Date date)
{
    const auto day = parts(date);
    if (!day)
        return "";
    return padded(day->year, 4) + padded(day->month, 2);
}

// A formatter that cannot be built gives empty text. distantPast has no special case here: it
// prints as Date's earliest time, not as year 1.
std::string format(Date date, const std::string& pattern, const std::string& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status))
        return "";
    icu::UnicodeString text;
    formatter.format(udate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace MenuDate

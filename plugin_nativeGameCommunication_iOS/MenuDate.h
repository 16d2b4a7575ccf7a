// Calendar days of the menu in the device's time zone. Day texts, day keys and calendar parts use
// the Gregorian calendar and Latin digits whatever the user's locale, since they name files and
// days of the cloud container; the first weekday follows the user's region.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "QDFoundation.h"

namespace MenuDate {

// Before every day the menu meets; its day texts name the first day of year 1.
Date distantPast();

std::optional<Date> firstOfMonth(int year, int month);
std::optional<Date> startOfCurrentWeek(Date now);
bool isToday(Date date, Date now);
// Calendar days later, keeping the clock time across daylight-saving changes.
std::optional<Date> addingDays(Date date, int days);
std::optional<Date> subtractingDays(Date date, int days);
std::optional<Date> startOfDay(Date date);

int year(Date date);
int month(Date date); // 1 to 12

struct CalendarDay {
    int year, month, day;
};
std::optional<CalendarDay> calendarDay(Date date);

// "yyyyMMdd", the day text of the catalogue's file names.
std::string yyyyMMdd(Date date);
// The start of the day of a "yyyyMMdd" text; absent when it is not one.
std::optional<Date> parseDayText(std::string_view text);
// "yyyy-MM-dd", the day key of the daily calendar.
std::string dayKey(Date date);
std::string dayKey(const CalendarDay& day);
// The start of the day of a "yyyy-MM-dd" text (one-digit months and days accepted).
std::optional<Date> parseDayKey(std::string_view text);
// "yyyyMM".
std::string monthKey(Date date);

// The date in a CLDR pattern with the names and calendar of the locale identifier.
std::string format(Date date, const std::string& pattern, const std::string& locale);

} // namespace MenuDate

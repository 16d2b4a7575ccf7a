// Calendar parts of dates in the user's calendar and time zone, and small date helpers.
#pragma once

#include <optional>

#include "QDFoundation.h"

namespace QDDate {

// 1970-01-01 00:00:00 UTC.
Date jan1970();
// The later of two dates (the second when equal), the present one, or absent.
std::optional<Date> mostRecent(std::optional<Date> first, std::optional<Date> second);

int year(Date date);
int month(Date date); // 1 to 12
int day(Date date); // day of the month
int hour(Date date); // 0 to 23
int minute(Date date);
int second(Date date);
int weekday(Date date); // Gregorian: 1 Sunday ... 7 Saturday

// Seconds since 1970-01-01 00:00:00 UTC.
double timestamp(Date date);
// Times beyond the range of Date (about 1678 to 2262) are pinned to its ends.
Date fromTimestamp(double secondsSince1970);

} // namespace QDDate

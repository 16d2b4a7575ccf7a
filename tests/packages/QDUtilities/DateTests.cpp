/*
 * Checks reading calendar parts from a Date, choosing the later of two optional dates, and turning
 * extreme timestamps into a Date.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "QDDate.h"

namespace {

TEST(QDDate, PartsAreThoseOfTheUsersCalendarAndZone)
{
    for (const double seconds : { 0.0, 951782400.0 /* 2000-02-29 */, 1709647629.0, 4102444799.0 }) {
        SCOPED_TRACE(seconds);
        const Date date = QDDate::fromTimestamp(seconds);
        // The expected parts come from the C library in the machine's own zone, so the test holds
        // wherever it runs. tm counts years from 1900 and months and weekdays from 0, hence the
        // offsets below; Sunday is weekday 1.
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm local {};
        localtime_r(&t, &local);
        EXPECT_EQ(QDDate::year(date), local.tm_year + 1900);
        EXPECT_EQ(QDDate::month(date), local.tm_mon + 1);
        EXPECT_EQ(QDDate::day(date), local.tm_mday);
        EXPECT_EQ(QDDate::hour(date), local.tm_hour);
        EXPECT_EQ(QDDate::minute(date), local.tm_min);
        EXPECT_EQ(QDDate::second(date), local.tm_sec);
        EXPECT_EQ(QDDate::weekday(date), local.tm_wday + 1);
        EXPECT_DOUBLE_EQ(QDDate::timestamp(date), seconds);
    }
}

TEST(QDDate, MostRecentPrefersTheLaterThenTheSecond)
{
    const Date early = QDDate::fromTimestamp(10);
    const Date late = QDDate::fromTimestamp(20);
    EXPECT_EQ(QDDate::mostRecent(early, late), late);
    EXPECT_EQ(QDDate::mostRecent(late, early), late);
    // A missing date loses to a present one, and two missing dates give none.
    EXPECT_EQ(QDDate::mostRecent(std::nullopt, early), early);
    EXPECT_EQ(QDDate::mostRecent(early, std::nullopt), early);
    EXPECT_EQ(QDDate::mostRecent(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(QDDate::timestamp(QDDate::jan1970()), 0);
}

TEST(QDDate, TimestampsBeyondTheRangeArePinned)
{
    // A double reaches far beyond what a Date can hold, so both ends are clamped. NaN lies on
    // neither side and falls back to 1970.
    EXPECT_EQ(QDDate::fromTimestamp(1e300), Date::max());
    EXPECT_EQ(QDDate::fromTimestamp(-1e300), Date::min());
    EXPECT_EQ(QDDate::fromTimestamp(std::nan("")), QDDate::jan1970());
}

} // namespace

// The notification schedule's file: numbers past every integer (±1e300, a damaged file's) read
// as their defaults, and the rest of the file is kept.
#include "NotificationSchedule.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationScheduleFile, NumbersPastEveryIntegerReadAsDefaults)
{
    TemporaryFolder folder("vyr-schedule");
    const std::string path = folder.PathFor("schedule.json");
    TemporaryFolder::Write(path, R"({"lastId": 1e300, "notifications": [
        {"id": -1e300, "fireDate": 5, "title": "damaged", "badge": 1e300},
        {"id": 7, "fireDate": 6, "title": "kept", "badge": -1e300},
        {"id": 1e20, "fireDate": 7, "title": "past 64 bits", "badge": 3}]})");
    Kit::NotificationSchedule schedule(path);
    EXPECT_TRUE(schedule.error().empty()) << schedule.error();
    ASSERT_EQ(3u, schedule.pending().size());
    EXPECT_EQ(0u, schedule.pending()[0].identifier);
    EXPECT_EQ(0, schedule.pending()[0].badge);
    EXPECT_EQ(7u, schedule.pending()[1].identifier);
    EXPECT_EQ(0, schedule.pending()[1].badge);
    EXPECT_EQ(0u, schedule.pending()[2].identifier);
    EXPECT_EQ(3, schedule.pending()[2].badge);
    EXPECT_EQ(8u, schedule.add({})) << "a new identifier follows the largest one read";
}

} // namespace

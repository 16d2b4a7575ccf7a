/*
 * Checks how a stopwatch moves between new, running and paused, and what each step does to its
 * elapsed seconds.
 */
#include <gtest/gtest.h>

#include <thread>

#include "QDStopwatch.h"

namespace {

void letTimePass()
{
    // sleep_for waits at least this long, which the lower bounds of 0.002 seconds rely on.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(Stopwatch, NewIsNeitherRunningNorPaused)
{
    const Stopwatch watch;
    EXPECT_FALSE(watch.isRunning());
    EXPECT_FALSE(watch.isPaused());
    EXPECT_EQ(watch.elapsedTime(), 0);
}

TEST(Stopwatch, StopKeepsTheTimeAndStartBeginsAgain)
{
    Stopwatch watch;
    watch.start();
    EXPECT_TRUE(watch.isRunning());
    letTimePass();
    watch.stop();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_TRUE(watch.isPaused());
    const double kept = watch.elapsedTime();
    EXPECT_GE(kept, 0.002);
    // Two equal readings show that time no longer counts.
    EXPECT_EQ(watch.elapsedTime(), kept);

    watch.start();
    EXPECT_LT(watch.elapsedTime(), kept);
}

TEST(Stopwatch, ResumeAddsToThePausedTime)
{
    Stopwatch watch;
    watch.start();
    letTimePass();
    watch.pause();
    const double first = watch.elapsedTime();
    watch.resume();
    letTimePass();
    EXPECT_GE(watch.elapsedTime(), first + 0.002);
}

TEST(Stopwatch, ResumeWhileRunningRestartsTheCurrentInterval)
{
    Stopwatch watch;
    watch.start();
    // Pretends that the interval began an hour ago. Had resume kept that start, the elapsed time
    // would be at least 3600 seconds.
    watch.startTime = *watch.startTime - std::chrono::hours(1);
    watch.resume();
    EXPECT_LT(watch.elapsedTime(), 60);
}

} // namespace

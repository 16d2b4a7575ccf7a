/*
 * Checks the threading kit: a clock moved by hand, a main queue drained by hand, a timer and an
 * observable value built on that queue, a task pool and an executor that lets one call in at a
 * time. Work for the queue waits until drain is called, so those tests need no real waiting. Where
 * pool threads take part, promises or waitForSleepers fix the order of events, and long limits
 * bound the waits that should succeed.
 */
#include "Clock.h"
#include "MainQueue.h"
#include "Published.h"
#include "RepeatingTimer.h"
#include "SerialExecutor.h"
#include "TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace Kit;
using namespace std::chrono_literals;

TEST(ManualClock, SleeperWakesOnlyWhenTheClockReachesItsDeadline)
{
    ManualClock clock;
    TaskPool pool(1);
    std::atomic<bool> woke { false };
    auto task = pool.spawn([&] {
        clock.sleepFor(500ms);
        woke = true;
    });
    // The sleeper must be waiting before the clock moves. If the advance came first, its deadline
    // would be counted from the later time and the task would not wake at 500 ms.
    ASSERT_TRUE(clock.waitForSleepers(1, 10s));
    clock.advance(499ms);
    EXPECT_FALSE(task.waitFor(20ms));
    clock.advance(1ms);
    EXPECT_TRUE(task.waitFor(10s));
    EXPECT_TRUE(woke);
}

TEST(RepeatingTimer, FiresOnDrainOncePerIntervalOfItsClock)
{
    auto clock = std::make_shared<ManualClock>();
    MainQueue queue;
    int firings = 0;
    RepeatingTimer timer(queue, clock, 500ms, [&] { ++firings; });
    queue.drain();
    EXPECT_EQ(firings, 0);
    clock->advance(500ms);
    queue.drain();
    queue.drain();
    EXPECT_EQ(firings, 1);
    // Ten intervals pass at once, yet the next drain fires the timer a single time.
    clock->advance(5s);
    queue.drain();
    EXPECT_EQ(firings, 2) << "missed firings are not caught up";
    timer.cancel();
    clock->advance(1s);
    queue.drain();
    EXPECT_EQ(firings, 2);
}

TEST(MainQueue, RunsPostedJobsInOrderAndLeavesTheirOwnPostsForTheNextDrain)
{
    MainQueue queue;
    std::vector<int> order;
    queue.post([&] {
        // A job posted during a drain waits for the next one, so a job that keeps posting itself
        // cannot hold drain in an endless loop.
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    queue.drain();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
}

TEST(TaskPool, InlineModeRunsAtOnceAndCarriesErrors)
{
    auto pool = TaskPool::makeInline();
    int ran = 0;
    // The job has finished by the time spawn returns. An exception does not escape from spawn but
    // is kept for get.
    auto task = pool->spawn([&] { return ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(task.get(), 1);
    auto failing = pool->spawn([]() -> int { throw std::runtime_error("boom"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
}

TEST(TaskPool, BlockedTasksDoNotStarveLaterOnes)
{
    // The one thread is held by the first task, so the second can finish only if the pool runs it
    // on another. The size is therefore no hard limit on threads.
    TaskPool pool(1);
    std::promise<void> gate;
    auto blocked = pool.spawn([future = gate.get_future()]() mutable { future.wait(); });
    auto later = pool.spawn([] { return 7; });
    EXPECT_TRUE(later.waitFor(10s));
    EXPECT_EQ(later.get(), 7);
    gate.set_value();
    blocked.wait();
}

TEST(TaskPool, WaitIdleReturnsOnceEveryTaskEndedOrTheLimitPassed)
{
    TaskPool pool(2);
    EXPECT_TRUE(pool.waitIdle(1s)) << "a new pool is idle";
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::atomic<int> done { 0 };
    // post returns no task to wait on, so waitIdle is how the test learns that the jobs ended. The
    // second job needs about 20 ms and is done within the 100 ms limit, while the first still
    // waits at the gate.
    pool.post([gate, &done] { gate.wait(); ++done; });
    pool.post([&done] { std::this_thread::sleep_for(20ms); ++done; });
    EXPECT_FALSE(pool.waitIdle(100ms)) << "one task is still blocked";
    EXPECT_EQ(done.load(), 1);
    release.set_value();
    EXPECT_TRUE(pool.waitIdle(10s));
    EXPECT_EQ(done.load(), 2);
    EXPECT_TRUE(TaskPool::makeInline()->waitIdle(0ms));
}

TEST(SerialExecutor, CallsRunOneAtATime)
{
    SerialExecutor executor;
    TaskPool pool(8);
    // Plain integers suffice because the executor itself keeps the calls apart. If two calls
    // overlapped, inside could reach 2 and most would keep it; the yield gives other threads a
    // chance to get in.
    int inside = 0;
    int most = 0;
    std::vector<Task<void>> tasks;
    for (int i = 0; i < 32; ++i) {
        tasks.push_back(pool.spawn([&] {
            executor.run([&] {
                most = std::max(most, ++inside);
                std::this_thread::yield();
                --inside;
            });
        }));
    }
    for (auto& task : tasks) {
        task.wait();
    }
    EXPECT_EQ(most, 1);
}

TEST(Published, ObserversHearOncePerDrainWithTheLatestValue)
{
    MainQueue queue;
    Published<int> value(queue, 1);
    std::vector<int> heard;
    auto observation = value.observe([&](const int& v) { heard.push_back(v); });
    // Two sets before a drain give one call with the last value, and neither the starting 1 nor
    // the 2 is heard. get does not wait for a drain, and resetting the observation ends the calls.
    value.set(2);
    value.set(3);
    EXPECT_TRUE(heard.empty());
    queue.drain();
    EXPECT_EQ(heard, std::vector<int> { 3 });
    observation.reset();
    value.set(4);
    queue.drain();
    EXPECT_EQ(heard, std::vector<int> { 3 });
    EXPECT_EQ(value.get(), 4);
}

/*
 * Tests the order in which a scheduler runs its tasks and when it deletes them. Push hands a task
 * over, RunPending runs what is queued, one-shot tasks are deleted after their run, and kept ones
 * stay until the scheduler is destroyed. The test tasks record into objects owned by the test,
 * which must therefore outlive the scheduler. The last test pushes from several threads while the
 * main thread runs the queue.
 */
#include "Core/Vyr_Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Journal
{
	std::vector<std::string> runs;
	std::vector<std::string> deletions;
};

class RecordingTask : public Vyr::Task
{
public:
	RecordingTask(Journal& journal, std::string name, bool keep = false) :
		Vyr::Task(keep),
		fJournal(journal),
		fName(std::move(name))
	{
	}
	// Recording in the destructor makes the moment of deletion visible to the tests.
	~RecordingTask() override { fJournal.deletions.push_back(fName); }

	void Run(Vyr::Scheduler& sender) override
	{
		EXPECT_TRUE(sender.IsRunning());
		fJournal.runs.push_back(fName);
	}

protected:
	Journal& fJournal;
	std::string fName;
};

TEST(SchedulerTest, RunsInPushOrderAndDeletesOneShots)
{
	Journal journal;
	{
		Vyr::Scheduler scheduler(nullptr);
		scheduler.Push(new RecordingTask(journal, "A"));
		scheduler.Push(new RecordingTask(journal, "B"));
		scheduler.Push(new RecordingTask(journal, "C"));
		// A null task is ignored: it neither runs nor counts.
		scheduler.Push(nullptr);
		EXPECT_FALSE(scheduler.IsRunning());
		scheduler.RunPending();
		EXPECT_FALSE(scheduler.IsRunning());
		EXPECT_EQ(journal.runs, (std::vector<std::string>{"A", "B", "C"}));
		EXPECT_EQ(journal.deletions, (std::vector<std::string>{"A", "B", "C"}));
		EXPECT_EQ(scheduler.GetTaskCount(), 0);
		scheduler.RunPending();
		EXPECT_EQ(journal.runs.size(), 3u);
	}
}

TEST(SchedulerTest, KeptTasksRunEveryFrameAndGoWithTheScheduler)
{
	// Declared outside the block because the kept task writes its deletion here while the
	// scheduler is being destroyed.
	Journal journal;
	{
		Vyr::Scheduler scheduler(nullptr);
		scheduler.Push(new RecordingTask(journal, "keep", true));
		scheduler.Push(new RecordingTask(journal, "once"));
		scheduler.RunPending();
		scheduler.Push(new RecordingTask(journal, "later"));
		scheduler.RunPending();
		scheduler.RunPending();
		// Three passes: "keep" and "once", then "keep" and "later", then "keep" alone.
		EXPECT_EQ(journal.runs, (std::vector<std::string>{"keep", "once", "keep", "later", "keep"}));
		EXPECT_EQ(journal.deletions, (std::vector<std::string>{"once", "later"}));
		EXPECT_EQ(scheduler.GetTaskCount(), 1);
	}
	EXPECT_EQ(journal.deletions.back(), "keep");
}

class PushingTask : public RecordingTask
{
public:
	using RecordingTask::RecordingTask;
	void Run(Vyr::Scheduler& sender) override
	{
		RecordingTask::Run(sender);
		// The child arrives while a pass is under way and must wait for the next one; otherwise a
		// task that keeps pushing could hold a pass open forever.
		sender.Push(new RecordingTask(fJournal, fName + "-child"));
	}
};

TEST(SchedulerTest, TaskPushedDuringRunWaitsForNextFrame)
{
	Journal journal;
	Vyr::Scheduler scheduler(nullptr);
	scheduler.Push(new PushingTask(journal, "parent"));
	scheduler.Push(new RecordingTask(journal, "sibling"));
	scheduler.RunPending();
	EXPECT_EQ(journal.runs, (std::vector<std::string>{"parent", "sibling"}));
	scheduler.RunPending();
	EXPECT_EQ(journal.runs, (std::vector<std::string>{"parent", "sibling", "parent-child"}));
}

TEST(SchedulerTest, DestructionDeletesQueuedTasksWithoutRunning)
{
	Journal journal;
	{
		Vyr::Scheduler scheduler(nullptr);
		scheduler.Push(new RecordingTask(journal, "x"));
		scheduler.Push(new RecordingTask(journal, "y"));
	}
	EXPECT_TRUE(journal.runs.empty());
	EXPECT_EQ(journal.deletions.size(), 2u);
}

// The live count is atomic because tasks are created on the pushing threads and deleted on the
// main one. The order vector needs no lock, since tasks run only on the main thread.
class CountingTask : public Vyr::Task
{
public:
	CountingTask(std::vector<int>& order, std::atomic<int>& alive, int value) :
		fOrder(order),
		fAlive(alive),
		fValue(value)
	{
		++fAlive;
	}
	~CountingTask() override { --fAlive; }
	void Run(Vyr::Scheduler&) override { fOrder.push_back(fValue); }

private:
	std::vector<int>& fOrder;
	std::atomic<int>& fAlive;
	int fValue;
};

TEST(SchedulerTest, ConcurrentPushesKeepEachThreadsOrder)
{
	constexpr int kThreads = 8;
	constexpr int kPerThread = 5000;
	std::vector<int> order;
	std::atomic<int> alive{0};
	Vyr::Scheduler scheduler(nullptr);
	std::atomic<bool> go{false};
	std::atomic<int> finished{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; ++t)
	{
		// The thread number is captured by value, because the loop goes on changing it.
		threads.emplace_back([&, t]
			{
			while (!go.load())
			{
			}
			for (int i = 0; i < kPerThread; ++i)
			{
				// The value encodes thread and position: thread 2 at step 7 gives 10007, and
				// dividing by 5000 gives back 2.
				scheduler.Push(new CountingTask(order, alive, t * kPerThread + i));
			}
			++finished; });
	}
	go = true;
	// The main thread drains while the others push.
	while (finished.load() < kThreads)
	{
		scheduler.RunPending();
	}
	for (std::thread& thread : threads)
	{
		thread.join();
	}
	// Picks up tasks pushed after the last pass in the loop had taken its share.
	scheduler.RunPending();

	ASSERT_EQ(order.size(), size_t(kThreads * kPerThread));
	// Starts below zero so that thread 0's first value, 0, counts as rising.
	std::vector<int> last(kThreads, -1);
	for (int value : order)
	{
		int thread = value / kPerThread;
		// Threads may interleave, but each one's values must rise. With the total of 40000 checked
		// above, this also rules out lost and repeated tasks.
		ASSERT_LT(last[thread], value) << "thread " << thread << " ran out of order";
		last[thread] = value;
	}
	EXPECT_EQ(alive.load(), 0);
}

} // namespace

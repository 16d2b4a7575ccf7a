// The threads that share a large group's update: every item of a run is worked on exactly
// once, whatever the counts and however late a helper wakes, and runs follow each other.

#include "Display/Scene/Vyr_UpdateWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using Vyr::UpdateWorkers;

struct Visits
{
	std::vector<std::atomic<int>> counts;
	std::atomic<int> calls{0};
	explicit Visits(int count) :
		counts(size_t(count))
	{
	}
};

void Visit(void* context, int begin, int end)
{
	auto& visits = *static_cast<Visits*>(context);
	visits.calls.fetch_add(1);
	for (int i = begin; i < end; ++i)
	{
		visits.counts[size_t(i)].fetch_add(1);
	}
}

TEST(UpdateWorkers, HelpersLeaveCoresToTheRendererAndRasteriser)
{
	const struct
	{
		int cores;
		int helpers;
	} cases[] = {{1, 0}, {2, 0}, {3, 2}, {4, 2}, {8, 3}, {15, 3}};
	for (const auto& c : cases)
	{
		EXPECT_EQ(c.helpers, UpdateWorkers::HelpersFor(c.cores)) << c.cores << " cores";
	}
}

TEST(UpdateWorkers, EveryItemOnceInEveryRun)
{
	UpdateWorkers workers;
	const struct
	{
		int count;
		int block;
	} cases[] = {{0, 256}, {1, 256}, {255, 256}, {256, 256}, {257, 256}, {3000, 256}, {10000, 7}, {4096, 1}};
	for (const auto& c : cases)
	{
		for (int run = 0; run < 50; ++run)
		{
			Visits visits(c.count);
			workers.Run(c.count, c.block, Visit, &visits);
			for (int i = 0; i < c.count; ++i)
			{
				ASSERT_EQ(1, visits.counts[size_t(i)].load()) << "item " << i << " of " << c.count << ", run " << run;
			}
			// One call for a run of one block or less; otherwise a call a block.
			const int blocks = (c.count + c.block - 1) / c.block;
			EXPECT_EQ(c.count <= c.block ? 1 : blocks, visits.calls.load());
		}
	}
}

TEST(UpdateWorkers, MarksOfOneDepthStayWhereTheyAreWhileDeeperOnesAreMade)
{
	UpdateWorkers workers;
	std::vector<uint8_t>& top = workers.Marks(1);
	top.assign(10, 7);
	const uint8_t* data = top.data();
	workers.Marks(5).assign(3, 1);
	EXPECT_EQ(&top, &workers.Marks(1));
	EXPECT_EQ(data, workers.Marks(1).data());
	EXPECT_EQ(7, workers.Marks(1)[9]);
}

} // namespace

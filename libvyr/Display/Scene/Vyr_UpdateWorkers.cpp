#include "Display/Scene/Vyr_UpdateWorkers.h"

#include <sched.h>

namespace Vyr
{

namespace
{

// A ticket holds the run's generation, its number of blocks and the next block to take, so
// that a helper late for a run learns from the ticket alone that it has nothing to do.
constexpr int kIndexBits = 20;
constexpr uint64_t kIndexMask = (uint64_t(1) << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (uint32_t(1) << 24) - 1;

uint64_t MakeTicket(uint32_t generation, int blocks)
{
	return (uint64_t(generation & kGenerationMask) << (2 * kIndexBits)) | (uint64_t(blocks) << kIndexBits);
}

// The cores this process may run on (a taskset narrows them), not the machine's.
int UsableCores()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (0 == sched_getaffinity(0, sizeof(set), &set))
	{
		return CPU_COUNT(&set);
	}
	const unsigned cores = std::thread::hardware_concurrency();
	return cores ? int(cores) : 1;
}

} // namespace

UpdateWorkers::UpdateWorkers() = default;

UpdateWorkers::~UpdateWorkers()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fStopping = true;
	}
	fWake.notify_all();
	for (std::thread& thread : fThreads)
	{
		thread.join();
	}
}

int UpdateWorkers::HelpersFor(int cores)
{
	// The renderer's thread and the rasteriser's need cores of their own as well.
	if (cores <= 2)
	{
		return 0;
	}
	return cores <= 4 ? 2 : 3;
}

void UpdateWorkers::Start()
{
	if (fStarted)
	{
		return;
	}
	fStarted = true;
	const int helpers = HelpersFor(UsableCores());
	for (int i = 0; i < helpers; ++i)
	{
		fThreads.emplace_back([this]
			{ Loop(); });
	}
}

void UpdateWorkers::Run(int count, int block, Task task, void* context)
{
	Start();
	if (fThreads.empty() || count <= block || uint64_t((count + block - 1) / block) > kIndexMask)
	{
		task(context, 0, count);
		return;
	}
	uint32_t generation;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fTask = task;
		fContext = context;
		fCount = count;
		fBlock = block;
		generation = ++fGeneration;
		fTicket.store(MakeTicket(generation, (count + block - 1) / block));
	}
	fWake.notify_all();
	Work(generation);
	// Every block is taken; a helper that took one counted itself in before it did.
	while (fActive.load() != 0)
	{
		std::this_thread::yield();
	}
}

std::vector<uint8_t>& UpdateWorkers::Marks(int depth)
{
	if (fMarks.size() <= size_t(depth))
	{
		fMarks.resize(size_t(depth) + 1);
	}
	return fMarks[size_t(depth)];
}

bool UpdateWorkers::HasHelpers()
{
	Start();
	return !fThreads.empty();
}

void UpdateWorkers::Work(uint32_t generation)
{
	for (;;)
	{
		uint64_t ticket = fTicket.load();
		const uint64_t index = ticket & kIndexMask;
		if (uint32_t(ticket >> (2 * kIndexBits)) != (generation & kGenerationMask) ||
			index >= ((ticket >> kIndexBits) & kIndexMask))
		{
			return;
		}
		if (!fTicket.compare_exchange_weak(ticket, ticket + 1))
		{
			continue;
		}
		// Taken: the caller is still in this run, whose fields were set before the ticket.
		const int begin = int(index) * fBlock;
		const int end = begin + fBlock < fCount ? begin + fBlock : fCount;
		fTask(fContext, begin, end);
	}
}

void UpdateWorkers::Loop()
{
	uint32_t seen = 0;
	for (;;)
	{
		{
			std::unique_lock<std::mutex> lock(fMutex);
			fWake.wait(lock, [&]
				{ return fStopping || fGeneration != seen; });
			if (fStopping)
			{
				return;
			}
			seen = fGeneration;
		}
		// Counted in before a block is taken, so the caller waits for this run's blocks.
		fActive.fetch_add(1);
		Work(seen);
		fActive.fetch_sub(1);
	}
}

} // namespace Vyr

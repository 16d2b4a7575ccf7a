// Vyr::UpdateWorkers: a few threads that share a frame's update of many independent
// children with the thread that runs the frame. Started at the first such update.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Vyr
{

class UpdateWorkers
{
public:
	// Work on [begin, end) of the run's items; called on any of the threads.
	using Task = void (*)(void* context, int begin, int end);

	UpdateWorkers();
	~UpdateWorkers();

	UpdateWorkers(const UpdateWorkers&) = delete;
	UpdateWorkers& operator=(const UpdateWorkers&) = delete;

	// How many threads besides the caller would share a run; 0 on a machine of one or two
	// cores, where the update stays on the caller.
	static int HelpersFor(int cores);

	// Runs task over [0, count) in blocks of block items, on the helpers and the calling
	// thread, and returns once every block is done. Blocks are taken in turn, so a helper
	// the system has not scheduled yet leaves its share to the others.
	void Run(int count, int block, Task task, void* context);
	// A list of per-item marks for a run at this depth of the tree: a serial pass after a run
	// may start a run of its own one level down.
	std::vector<uint8_t>& Marks(int depth);
	// Whether runs are shared with helpers at all; starts them at the first call.
	bool HasHelpers();

private:
	void Start();
	void Loop();
	// Takes and runs blocks of run generation until none is left.
	void Work(uint32_t generation);

	std::vector<std::thread> fThreads;
	std::mutex fMutex;
	std::condition_variable fWake;
	uint32_t fGeneration = 0;
	bool fStopping = false;
	bool fStarted = false;
	// The run's generation, its block count and the next block (see MakeTicket).
	std::atomic<uint64_t> fTicket{0};
	// Helpers between taking their first block and being done with the run.
	std::atomic<int> fActive{0};
	// A deque: growing it keeps the lists of the runs further up where they are.
	std::deque<std::vector<uint8_t>> fMarks;
	Task fTask = nullptr;
	void* fContext = nullptr;
	int fCount = 0;
	int fBlock = 1;
};

} // namespace Vyr

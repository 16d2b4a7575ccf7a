/*
 * Collects tasks in a lock-free linked list and moves them into an owned array to run them. The
 * array holds both the tasks taken over and those kept from earlier calls.
 */
#include "Core/Vyr_Scheduler.h"

#include <algorithm>

namespace Vyr
{

Scheduler::Scheduler(Vyr_Allocator* allocator) :
	fIncoming(nullptr),
	fTasks(allocator),
	fRunning(false)
{
}

Scheduler::~Scheduler()
{
	// Moves unclaimed tasks into fTasks, whose destructor deletes them.
	TakeOver();
}

void Scheduler::Push(Task* task)
{
	if (task == nullptr)
	{
		return;
	}
	task->fNext = fIncoming.load(std::memory_order_relaxed);
	// A failed exchange reloads the current head into task->fNext, so the retry links correctly.
	// Release order pairs with the acquire in TakeOver.
	while (!fIncoming.compare_exchange_weak(task->fNext, task, std::memory_order_release, std::memory_order_relaxed))
	{
	}
}

void Scheduler::TakeOver()
{
	Task* task = fIncoming.exchange(nullptr, std::memory_order_acquire);
	int32_t first = fTasks.Length();
	for (; task != nullptr; task = task->fNext)
	{
		fTasks.Append(task);
	}
	// The list runs newest first; reversing the appended run restores push order.
	std::reverse(fTasks.begin() + first, fTasks.end());
}

void Scheduler::RunPending()
{
	fRunning = true;
	TakeOver();
	for (int32_t i = 0; i < fTasks.Length();)
	{
		Task* task = fTasks[i];
		if (task->GetKeep())
		{
			task->Run(*this);
			++i;
		}
		else
		{
			// Removed without deletion so that it can still run; the next task slides into slot i,
			// so i stays.
			fTasks.Remove(i, 1, false);
			task->Run(*this);
			delete task;
		}
	}
	fRunning = false;
}

} // namespace Vyr

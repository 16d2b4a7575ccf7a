// Vyr::Scheduler: the runtime's queue of deferred work. Any thread may push a task
// (lock-free); the main thread runs the queued tasks each frame, in push order.
#pragma once

#include "Core/Vyr_PtrArray.h"
#include "Core/Vyr_Task.h"

#include <atomic>

namespace Vyr
{

class Scheduler
{
public:
	explicit Scheduler(Vyr_Allocator* allocator);
	// Deletes every task still queued, without running it.
	~Scheduler();

	Scheduler(const Scheduler&) = delete;
	Scheduler& operator=(const Scheduler&) = delete;

	// Any thread. The scheduler owns the task from here on; null is ignored.
	void Push(Task* task);
	// Main thread, once per frame. Tasks pushed meanwhile run in the next call.
	void RunPending();

	bool IsRunning() const { return fRunning; }
	// Tasks taken over by the main thread and still queued (those that keep).
	int32_t GetTaskCount() const { return fTasks.Length(); }

private:
	void TakeOver();

	std::atomic<Task*> fIncoming;
	PtrArray<Task> fTasks;
	bool fRunning;
};

} // namespace Vyr

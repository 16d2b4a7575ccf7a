// Vyr::Task: a piece of deferred work handed to the Vyr::Scheduler.
#pragma once

namespace Vyr
{

class Scheduler;

class Task
{
public:
	// A task that keeps runs once every frame; any other runs once and is deleted.
	explicit Task(bool keep = false) :
		fKeep(keep),
		fNext(nullptr)
	{
	}
	virtual ~Task() = default;

	Task(const Task&) = delete;
	Task& operator=(const Task&) = delete;

	virtual void Run(Scheduler& sender) = 0;

	bool GetKeep() const { return fKeep; }
	void SetKeep(bool keep) { fKeep = keep; }

private:
	friend class Scheduler;

	bool fKeep;
	Task* fNext; // link in the scheduler's incoming list
};

} // namespace Vyr

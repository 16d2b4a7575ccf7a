#include "Renderer/GL/Vyr_GLWorker.h"

#include <atomic>
#include <cstdlib>

namespace Vyr
{

namespace
{

// One context per process is handed around; its worker is the one to join.
std::atomic<GLWorker*> sActive{nullptr};
thread_local bool tInJob = false;

} // namespace

GLWorker::GLWorker(std::function<void()> makeCurrent, std::function<void()> release, std::function<void()> threadEnd) :
	fMakeCurrent(std::move(makeCurrent)),
	fRelease(std::move(release)),
	fThreadEnd(std::move(threadEnd)),
	fHasJob(false),
	fRunning(false),
	fAway(false),
	fStopping(false)
{
	// A script error may end the process mid-frame: the context comes back before the
	// hosts' own exit-time clean-up (registered earlier, so run later) tears it down.
	static const bool sJoinsAtExit = std::atexit([] { JoinActive(); }) == 0;
	(void)sJoinsAtExit;
	fThread = std::thread([this] { Loop(); });
}

GLWorker::~GLWorker()
{
	Join();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fStopping = true;
	}
	fChanged.notify_all();
	fThread.join();
	GLWorker* self = this;
	sActive.compare_exchange_strong(self, nullptr);
}

void GLWorker::Run(std::function<void()> job)
{
	Join();
	fRelease();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fJob = std::move(job);
		fHasJob = true;
		fRunning = true;
		fAway = true;
	}
	sActive.store(this);
	fChanged.notify_all();
}

void GLWorker::Join()
{
	std::unique_lock<std::mutex> lock(fMutex);
	if (!fAway)
	{
		return;
	}
	fChanged.wait(lock, [this] { return !fRunning; });
	fAway = false;
	lock.unlock();
	fMakeCurrent();
}

bool GLWorker::IsAway() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fAway;
}

void GLWorker::JoinActive()
{
	if (tInJob)
	{
		return;
	}
	if (GLWorker* worker = sActive.load())
	{
		worker->Join();
	}
}

void GLWorker::Loop()
{
	std::unique_lock<std::mutex> lock(fMutex);
	for (;;)
	{
		fChanged.wait(lock, [this] { return fHasJob || fStopping; });
		if (!fHasJob)
		{
			lock.unlock();
			if (fThreadEnd)
			{
				fThreadEnd();
			}
			return;
		}
		std::function<void()> job = std::move(fJob);
		fHasJob = false;
		lock.unlock();
		fMakeCurrent();
		tInJob = true;
		job();
		tInJob = false;
		fRelease();
		lock.lock();
		fRunning = false;
		fChanged.notify_all();
	}
}

} // namespace Vyr

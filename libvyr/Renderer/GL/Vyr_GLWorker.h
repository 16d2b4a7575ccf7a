// Vyr::GLWorker: replays a frame's GL work on a thread of its own while the main thread
// goes on with the next frame's scripts. One GL context moves between the two threads:
// the worker makes it current for a job and lets it go after; Join waits for the job and
// makes it current on the calling thread again. Code that uses GL outside a job calls
// GLWorker::JoinActive first.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Vyr
{

class GLWorker
{
public:
	// makeCurrent binds the context to the calling thread; release unbinds it there;
	// threadEnd, if any, runs last on the worker's thread (to free what a library keeps
	// per thread).
	GLWorker(std::function<void()> makeCurrent, std::function<void()> release, std::function<void()> threadEnd = nullptr);
	~GLWorker();

	GLWorker(const GLWorker&) = delete;
	GLWorker& operator=(const GLWorker&) = delete;

	// Runs job on the worker; the caller may not use GL until Join.
	void Run(std::function<void()> job);
	// Waits for the job in flight, if any, and makes the context current here.
	void Join();
	// Whether the context is with the worker (a job was run and not joined yet).
	bool IsAway() const;

	// Joins the worker that holds the process's context, unless called from a job.
	static void JoinActive();

private:
	void Loop();

	std::function<void()> fMakeCurrent;
	std::function<void()> fRelease;
	std::function<void()> fThreadEnd;
	mutable std::mutex fMutex;
	std::condition_variable fChanged;
	std::function<void()> fJob;
	bool fHasJob;
	bool fRunning;
	bool fAway;
	bool fStopping;
	std::thread fThread;
};

} // namespace Vyr

// Orvane::PluginFrameQueue: a plug-in's main queue. Work posted from any thread runs on the
// main thread at the next frame, from a Runtime "enterFrame" listener, where Lua may be
// called; an optional poll runs on every frame too (timers, schedules).
#pragma once

#include "orvane/OrvaneLua.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace Orvane
{

class PluginFrameQueue
{
public:
	using Job = std::function<void(lua_State* L)>;

	// Listens to the frames of L's Runtime (on the main thread). The queue must outlive the
	// listener: plug-ins keep it in their library object, finalized when the state closes.
	explicit PluginFrameQueue(lua_State* L);
	~PluginFrameQueue();
	PluginFrameQueue(const PluginFrameQueue&) = delete;
	PluginFrameQueue& operator=(const PluginFrameQueue&) = delete;

	// From any thread.
	void Post(Job job);
	// The queue's number, for answers that may come after it is gone (from other threads, or
	// from kits that outlive the module): posting to the number of a queue gone does nothing.
	std::uint64_t Number() const { return fNumber; }
	static void PostTo(std::uint64_t number, Job job);
	// Main thread: runs before the queued jobs of every frame.
	void SetPoll(Job poll) { fPoll = std::move(poll); }
	// Runs what is queued now (not what those jobs post); a host may drain between frames.
	void Drain(lua_State* L);

private:
	static int OnFrame(lua_State* L);

	std::uint64_t fNumber = 0;
	std::mutex fMutex;
	std::deque<Job> fJobs;
	Job fPoll;
};

} // namespace Orvane

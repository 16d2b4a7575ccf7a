/*
 * Carries work from other threads to the thread that runs Lua. Post appends a job under the
 * queue's own lock, and the frame listener set up by the constructor runs the poll and then Drain.
 * A table of live queues, keyed by number, lets PostTo find a queue without keeping a pointer to
 * it.
 */
#include "Vyr_PluginFrameQueue.h"

#include <map>

namespace Orvane
{

namespace
{

// The queues alive, by number; posting by number holds the lock, so a queue cannot go meanwhile.
std::mutex sQueuesMutex;
std::map<std::uint64_t, PluginFrameQueue*> sQueues;
std::uint64_t sLastNumber = 0;

} // namespace

PluginFrameQueue::~PluginFrameQueue()
{
	std::lock_guard<std::mutex> lock(sQueuesMutex);
	sQueues.erase(fNumber);
}

void PluginFrameQueue::PostTo(std::uint64_t number, Job job)
{
	std::lock_guard<std::mutex> lock(sQueuesMutex);
	const auto found = sQueues.find(number);
	if (found != sQueues.end())
	{
		found->second->Post(std::move(job));
	}
}

PluginFrameQueue::PluginFrameQueue(lua_State* L)
{
	{
		std::lock_guard<std::mutex> lock(sQueuesMutex);
		// Numbers count up from 1 and are not reused, so a late answer cannot reach a newer queue.
		fNumber = ++sLastNumber;
		sQueues[fNumber] = this;
	}
	OrvaneLuaPushRuntime(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return;
	}
	lua_getfield(L, -1, "addEventListener");
	// Puts the function below Runtime, which becomes the first of the three arguments.
	lua_insert(L, -2);
	lua_pushliteral(L, "enterFrame");
	lua_pushlightuserdata(L, this);
	lua_pushcclosure(L, OnFrame, 1);
	OrvaneLuaDoCall(L, 3, 0);
}

void PluginFrameQueue::Post(Job job)
{
	std::lock_guard<std::mutex> lock(fMutex);
	fJobs.push_back(std::move(job));
}

void PluginFrameQueue::Drain(lua_State* L)
{
	std::deque<Job> jobs;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		// Taking the whole list lets the jobs run without the lock, so a job may call Post without
		// deadlock; what it posts waits for the next drain.
		jobs.swap(fJobs);
	}
	for (Job& job : jobs)
	{
		const int top = lua_gettop(L);
		job(L);
		lua_settop(L, top);
	}
}

int PluginFrameQueue::OnFrame(lua_State* L)
{
	auto* queue = static_cast<PluginFrameQueue*>(lua_touserdata(L, lua_upvalueindex(1)));
	const int top = lua_gettop(L);
	if (queue->fPoll)
	{
		queue->fPoll(L);
		lua_settop(L, top);
	}
	queue->Drain(L);
	return 0;
}

} // namespace Orvane

// Vyr::LinuxMemoryPressure: tells the host when the system reports memory pressure, from a
// pressure-stall trigger on memory where the kernel lets the process set one, else from the
// memory events of the process's cgroup (version 2); with neither it reports nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Vyr
{

class Runtime;

class LinuxMemoryPressure
{
public:
	LinuxMemoryPressure();
	~LinuxMemoryPressure();
	LinuxMemoryPressure(const LinuxMemoryPressure&) = delete;
	LinuxMemoryPressure& operator=(const LinuxMemoryPressure&) = delete;

	// Without waiting: true once for each report since the last call; the watch begins with
	// the first call a second after construction.
	bool Poll();
	bool IsWatching() const { return fDescriptor >= 0; }

	// What the host does on a report: "memoryWarning" to the game, then a collection.
	static void SendWarning(Runtime& runtime);

private:
	bool OpenStallTrigger();
	bool OpenCgroupEvents();
	// The cgroup's count of reclaim and limit events.
	uint64_t ReadCgroupCount();
	void Close();

	std::chrono::steady_clock::time_point fCreated;
	bool fOpened = false;
	int fDescriptor = -1;
	bool fIsCgroup = false;
	uint64_t fCgroupCount = 0;
};

} // namespace Vyr

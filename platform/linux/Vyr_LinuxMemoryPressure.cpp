#include "linux/Vyr_LinuxMemoryPressure.h"

#include "Events/Vyr_Event.h"
#include "Runtime/Vyr_Runtime.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace Vyr
{

namespace
{

// Some task stalled on memory for 150 ms within 2 s: the least window the kernel grants a
// process without privileges is 2 s.
constexpr char kStallTrigger[] = "some 150000 2000000";

constexpr std::chrono::seconds kFirstWatch(1);

// The cgroup (version 2) the process is in, from its "0::" line.
std::string CgroupPath()
{
	std::ifstream file("/proc/self/cgroup");
	std::string line;
	while (std::getline(file, line))
	{
		if (line.rfind("0::", 0) == 0)
		{
			return line.substr(3);
		}
	}
	return {};
}

} // namespace

LinuxMemoryPressure::LinuxMemoryPressure() :
	fCreated(std::chrono::steady_clock::now())
{
}

LinuxMemoryPressure::~LinuxMemoryPressure()
{
	Close();
}

void LinuxMemoryPressure::Close()
{
	if (fDescriptor >= 0)
	{
		::close(fDescriptor);
		fDescriptor = -1;
	}
}

bool LinuxMemoryPressure::OpenStallTrigger()
{
	int descriptor = ::open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (descriptor < 0)
	{
		return false;
	}
	if (::write(descriptor, kStallTrigger, sizeof(kStallTrigger)) < 0)
	{
		::close(descriptor);
		return false;
	}
	fDescriptor = descriptor;
	fIsCgroup = false;
	return true;
}

bool LinuxMemoryPressure::OpenCgroupEvents()
{
	const std::string cgroup = CgroupPath();
	if (cgroup.empty())
	{
		return false;
	}
	for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
	{
		const std::string path = std::string(root) + cgroup + "/memory.events";
		int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		if (descriptor >= 0)
		{
			fDescriptor = descriptor;
			fIsCgroup = true;
			fCgroupCount = ReadCgroupCount();
			return true;
		}
	}
	return false;
}

uint64_t LinuxMemoryPressure::ReadCgroupCount()
{
	char buffer[512];
	ssize_t length = ::pread(fDescriptor, buffer, sizeof(buffer) - 1, 0);
	if (length <= 0)
	{
		return fCgroupCount;
	}
	buffer[length] = '\0';
	std::istringstream lines(buffer);
	std::string key;
	uint64_t value = 0;
	uint64_t count = 0;
	while (lines >> key >> value)
	{
		if (key == "high" || key == "max" || key == "oom")
		{
			count += value;
		}
	}
	return count;
}

bool LinuxMemoryPressure::Poll()
{
	// The watch is set up once the game has run a second: the kernel takes a grace period
	// (tens of milliseconds on a busy machine) to remove a stall trigger, which a short run
	// would otherwise pay at its exit for nothing.
	if (!fOpened)
	{
		if (std::chrono::steady_clock::now() - fCreated < kFirstWatch)
		{
			return false;
		}
		fOpened = true;
		if (!OpenStallTrigger())
		{
			OpenCgroupEvents();
		}
		return false;
	}
	if (fDescriptor < 0)
	{
		return false;
	}
	pollfd watched{fDescriptor, short(POLLPRI), 0};
	if (::poll(&watched, 1, 0) <= 0)
	{
		return false;
	}
	if (!fIsCgroup)
	{
		// The trigger goes with its file: a report of an error means no more reports.
		if (watched.revents & (POLLERR | POLLNVAL))
		{
			Close();
			return false;
		}
		return (watched.revents & POLLPRI) != 0;
	}
	// A change of the events file wakes the poll; only more reclaim or limit events count.
	const uint64_t count = ReadCgroupCount();
	const bool more = count > fCgroupCount;
	fCgroupCount = count;
	return more;
}

void LinuxMemoryPressure::SendWarning(Runtime& runtime)
{
	runtime.DispatchEvent(MemoryWarningEvent());
	runtime.Collect();
}

} // namespace Vyr

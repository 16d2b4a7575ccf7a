// Vyr::NetworkChangeMonitor: tells when links, addresses or routes change, from a netlink
// socket polled on the thread that owns the monitor (nothing blocks, no thread of its own).
#pragma once

namespace Vyr
{

class NetworkChangeMonitor
{
public:
	NetworkChangeMonitor();
	~NetworkChangeMonitor();
	NetworkChangeMonitor(const NetworkChangeMonitor&) = delete;
	NetworkChangeMonitor& operator=(const NetworkChangeMonitor&) = delete;

	// False when the system gave no socket: then no change is ever seen.
	bool IsWatching() const { return fSocket >= 0; }
	// Reads every pending notification; true when at least one arrived since the last poll.
	bool Poll();

private:
	int fSocket;
};

} // namespace Vyr

// Vyr::ReachabilityNotifier: tells the watchers of reachability when the network changes (a
// netlink notification), and each of them once five seconds after it began to watch when
// nothing changed by then. Polled on the thread that owns it, which the watchers report on.
#pragma once

#include "linux/Network/Vyr_NetworkChangeMonitor.h"

#include <vector>

namespace Vyr
{

class ReachabilityNotifier
{
public:
	static constexpr double kFirstCallbackDelay = 5.0;

	class MWatcher
	{
	public:
		virtual void InvokeCallback() = 0;

	protected:
		~MWatcher() = default;
	};

	// Seconds of the monotonic clock.
	static double Now();

	// The five seconds count from now.
	void Add(MWatcher& watcher, double now);
	void Remove(MWatcher& watcher);
	bool IsEmpty() const { return fEntries.empty(); }

	// Reads the network's changes and tells the watchers due.
	void Poll(double now);
	// Every watcher reports; a watcher may stop watching while one reports.
	void NotifyChange();
	void NotifyFirstTimeIfDue(double now);

private:
	struct Entry
	{
		MWatcher* watcher;
		double firstCallbackTime;
		bool hasInvokedFirstCallback;
	};

	void Invoke(MWatcher* watcher);

	NetworkChangeMonitor fChanges;
	std::vector<Entry> fEntries;
};

} // namespace Vyr

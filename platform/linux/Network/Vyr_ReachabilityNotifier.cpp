/*
 * Keeps a list of watchers and calls them back when the owner polls. Poll drains the change
 * monitor first: a change goes to the whole list, and otherwise the watchers whose first delay has
 * run out are served. Both paths copy the pointers and go through Invoke, since a callback may
 * alter fEntries. Watchers are held by plain pointer, so one must be removed before it is
 * destroyed.
 */
#include "linux/Network/Vyr_ReachabilityNotifier.h"

#include <algorithm>
#include <chrono>

namespace Vyr
{

double ReachabilityNotifier::Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ReachabilityNotifier::Add(MWatcher& watcher, double now)
{
	if (fEntries.empty())
	{
		// Changes from before anyone watched are no news.
		fChanges.Poll();
	}
	fEntries.push_back({&watcher, now + kFirstCallbackDelay, false});
}

void ReachabilityNotifier::Remove(MWatcher& watcher)
{
	std::erase_if(fEntries, [&](const Entry& entry)
		{ return entry.watcher == &watcher; });
}

void ReachabilityNotifier::Poll(double now)
{
	if (fEntries.empty())
	{
		return;
	}
	if (fChanges.Poll())
	{
		NotifyChange();
	}
	else
	{
		NotifyFirstTimeIfDue(now);
	}
}

void ReachabilityNotifier::Invoke(MWatcher* watcher)
{
	const auto found = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& entry)
		{ return entry.watcher == watcher; });
	if (found == fEntries.end())
	{
		return;
	}
	// Set before the callback, which may change fEntries and leave found dangling. A change report
	// also sets it, so it replaces the delayed first one.
	found->hasInvokedFirstCallback = true;
	watcher->InvokeCallback();
}

void ReachabilityNotifier::NotifyChange()
{
	std::vector<MWatcher*> watchers;
	for (const Entry& entry : fEntries)
	{
		watchers.push_back(entry.watcher);
	}
	for (MWatcher* watcher : watchers)
	{
		Invoke(watcher);
	}
}

void ReachabilityNotifier::NotifyFirstTimeIfDue(double now)
{
	std::vector<MWatcher*> due;
	for (const Entry& entry : fEntries)
	{
		if (!entry.hasInvokedFirstCallback && now >= entry.firstCallbackTime)
		{
			due.push_back(entry.watcher);
		}
	}
	for (MWatcher* watcher : due)
	{
		Invoke(watcher);
	}
}

} // namespace Vyr

/*
 * Decides when a frame is due from what its owner reports, in one of two modes. Start picks the
 * mode: OnDisplayRefresh counts refreshes in one, OnTime compares times in the other, and the
 * report for the idle mode does nothing. Changing mode or interval stops and restarts a running
 * timer, which begins a new count or period.
 */
#include "linux/Vyr_LinuxDisplayLinkTimer.h"

#include "Lua/Vyr_RuntimeInterfaces.h"

namespace Vyr
{

LinuxDisplayLinkTimer::LinuxDisplayLinkTimer(MCallback& callback, bool hasDisplayLink) :
	PlatformTimer(callback),
	fHasDisplayLink(hasDisplayLink),
	fUseDisplayLink(hasDisplayLink),
	fLinked(false),
	fTimerRunning(false),
	fInterval(kUnsetInterval),
	fSavedInterval(kUnsetInterval),
	fRefreshes(0),
	fLastFire(-1)
{
}

void LinuxDisplayLinkTimer::Start()
{
	if (IsRunning())
	{
		return;
	}
	if (fUseDisplayLink)
	{
		fLinked = true;
		fRefreshes = 0;
	}
	else
	{
		fTimerRunning = true;
		fLastFire = -1;
	}
}

void LinuxDisplayLinkTimer::Stop()
{
	fLinked = false;
	fTimerRunning = false;
}

void LinuxDisplayLinkTimer::SetInterval(uint32_t milliseconds)
{
	if (milliseconds == fInterval)
	{
		return;
	}
	bool running = IsRunning();
	if (running)
	{
		Stop();
	}
	fInterval = milliseconds;
	if (running)
	{
		Start();
	}
}

void LinuxDisplayLinkTimer::UseDisplayLink()
{
	if (fLinked)
	{
		return;
	}
	bool running = IsRunning();
	Stop();
	fInterval = fSavedInterval;
	fUseDisplayLink = fHasDisplayLink;
	if (running)
	{
		Start();
	}
}

void LinuxDisplayLinkTimer::UseFastTimer()
{
	bool running = IsRunning();
	Stop();
	fUseDisplayLink = false;
	fSavedInterval = fInterval;
	fInterval = kFastInterval;
	if (running)
	{
		Start();
	}
}

void LinuxDisplayLinkTimer::OnDisplayRefresh()
{
	if (fLinked && ++fRefreshes >= GetFrameInterval())
	{
		// Cleared before the callback, so a callback that restarts the timer is not undone. An
		// interval of 16 fires on each refresh, 33 on every second one.
		fRefreshes = 0;
		fCallback();
	}
}

void LinuxDisplayLinkTimer::OnTime(double milliseconds)
{
	if (!fTimerRunning)
	{
		return;
	}
	// The first report starts the period.
	if (fLastFire < 0)
	{
		fLastFire = milliseconds;
		return;
	}
	if (milliseconds - fLastFire >= double(fInterval))
	{
		// The next period starts at the reported time, not the due one: with interval 3 and a fire
		// at 5, the next comes at 8 or later.
		fLastFire = milliseconds;
		fCallback();
	}
}

} // namespace Vyr

/*
 * Turns a timer interval in milliseconds into a frames-per-second preference on the shared pacer,
 * whose paused state is also the running state reported here.
 */
#include "linux/Vyr_LinuxViewTimer.h"

#include "linux/Vyr_LinuxFramePacer.h"

namespace Vyr
{

LinuxViewTimer::LinuxViewTimer(MCallback& callback, LinuxFramePacer& pacer) :
	PlatformTimer(callback),
	fPacer(pacer),
	fInterval(kUnsetInterval)
{
}

int LinuxViewTimer::FramesPerSecondForInterval(uint32_t milliseconds)
{
	// Zero is kept out of the division; intervals above 1000 ms also truncate to 0.
	return milliseconds == 0 ? 0 : int(1000.0 / double(milliseconds));
}

// Starting only applies the rate; pausing belongs to the host, as the window comes and goes.
void LinuxViewTimer::Start()
{
	if (IsRunning())
	{
		return;
	}
	fPacer.SetPreferredFramesPerSecond(FramesPerSecondForInterval(fInterval));
}

void LinuxViewTimer::Stop()
{
}

void LinuxViewTimer::SetInterval(uint32_t milliseconds)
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
	// Applied here because Start returns early while the pacer is not paused.
	fPacer.SetPreferredFramesPerSecond(FramesPerSecondForInterval(milliseconds));
	if (running)
	{
		Start();
	}
}

bool LinuxViewTimer::IsRunning() const
{
	return !fPacer.IsPaused();
}

} // namespace Vyr

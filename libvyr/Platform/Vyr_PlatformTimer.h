// Vyr::PlatformTimer: the platform's frame timer; while started it calls its callback on
// the main thread once every interval.
#pragma once

#include <cstdint>

namespace Vyr
{

class MCallback;

class PlatformTimer
{
public:
	explicit PlatformTimer(MCallback& callback) :
		fCallback(callback)
	{
	}
	virtual ~PlatformTimer() = default;

	PlatformTimer(const PlatformTimer&) = delete;
	PlatformTimer& operator=(const PlatformTimer&) = delete;

	virtual void Start() = 0;
	virtual void Stop() = 0;
	virtual void SetInterval(uint32_t milliseconds) = 0;
	virtual bool IsRunning() const = 0;
	// Pacing by the display's refresh, or by a fast repeating timer; timers without the
	// choice ignore both.
	virtual void UseDisplayLink() {}
	virtual void UseFastTimer() {}

protected:
	MCallback& fCallback;
};

} // namespace Vyr

// Vyr::LinuxViewTimer: the frame timer of a windowed runtime. It fires nothing itself:
// it sets the frame rate of the host's loop, whose frames draw the engine view.
#pragma once

#include "Platform/Vyr_PlatformTimer.h"

namespace Vyr
{

class LinuxFramePacer;

class LinuxViewTimer : public PlatformTimer
{
public:
	// Before any interval is set the rate is 0.
	static constexpr uint32_t kUnsetInterval = 0x8000000;

	LinuxViewTimer(MCallback& callback, LinuxFramePacer& pacer);

	void Start() override;
	void Stop() override;
	void SetInterval(uint32_t milliseconds) override;
	bool IsRunning() const override;

	uint32_t GetInterval() const { return fInterval; }
	// trunc(1000 / interval): 33 ms gives 30, 16 ms gives 62.
	static int FramesPerSecondForInterval(uint32_t milliseconds);

private:
	LinuxFramePacer& fPacer;
	uint32_t fInterval;
};

} // namespace Vyr

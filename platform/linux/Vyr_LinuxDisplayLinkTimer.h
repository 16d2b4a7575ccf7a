// Vyr::LinuxDisplayLinkTimer: a frame timer that calls its callback itself, once every
// one or two display refreshes (display-link mode) or from a repeating timer. Its owner
// reports refreshes and the time; nothing here waits or sleeps.
#pragma once

#include "Platform/Vyr_PlatformTimer.h"

namespace Vyr
{

class LinuxDisplayLinkTimer : public PlatformTimer
{
public:
	static constexpr uint32_t kUnsetInterval = 0x8000000;
	static constexpr uint32_t kFastInterval = 3;

	// hasDisplayLink: whether the host reports display refreshes.
	LinuxDisplayLinkTimer(MCallback& callback, bool hasDisplayLink);

	void Start() override;
	void Stop() override;
	void SetInterval(uint32_t milliseconds) override;
	bool IsRunning() const override { return fLinked || fTimerRunning; }
	void UseDisplayLink() override;
	void UseFastTimer() override;

	// A display refresh: in display-link mode the callback runs every frame interval.
	void OnDisplayRefresh();
	// The time in milliseconds: in timer mode the callback runs once a period has passed.
	void OnTime(double milliseconds);

	uint32_t GetInterval() const { return fInterval; }
	bool IsDisplayLinkMode() const { return fLinked; }
	// Refreshes per call: 1 below 33 ms, else 2.
	int GetFrameInterval() const { return FrameIntervalFor(fInterval); }
	static int FrameIntervalFor(uint32_t milliseconds) { return milliseconds < 33 ? 1 : 2; }

private:
	bool fHasDisplayLink;
	bool fUseDisplayLink;
	bool fLinked;
	bool fTimerRunning;
	uint32_t fInterval;
	uint32_t fSavedInterval;
	int fRefreshes;
	double fLastFire;
};

} // namespace Vyr

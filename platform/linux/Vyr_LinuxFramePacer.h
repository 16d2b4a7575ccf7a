// Vyr::LinuxFramePacer: the pace of a windowed host's frame loop: the frame rate it is
// asked for and whether it is paused. A rate of 0 pauses the loop as well, so that it
// waits for input instead of spinning.
#pragma once

namespace Vyr
{

class LinuxFramePacer
{
public:
	void SetPreferredFramesPerSecond(int fps) { fPreferredFramesPerSecond = fps < 0 ? 0 : fps; }
	int GetPreferredFramesPerSecond() const { return fPreferredFramesPerSecond; }
	void SetPaused(bool paused) { fPaused = paused; }
	bool IsPaused() const { return fPaused; }
	// Whether frames are due at all.
	bool IsRunning() const { return !fPaused && fPreferredFramesPerSecond > 0; }

private:
	int fPreferredFramesPerSecond = 0;
	bool fPaused = false;
};

} // namespace Vyr

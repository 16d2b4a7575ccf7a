// Vyr::LinuxFramePacer: the pace of a windowed host's frame loop: the frame rate it is
// asked for and whether it is paused. A rate of 0 pauses the loop as well, so that it
// waits for input instead of spinning. An unpaced loop draws each frame as soon as the one
// before it is done (to measure how fast a game can go); pausing still stops it.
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
	void SetUnpaced(bool unpaced) { fUnpaced = unpaced; }
	bool IsUnpaced() const { return fUnpaced; }
	// Whether frames are due at all.
	bool IsRunning() const { return !fPaused && fPreferredFramesPerSecond > 0; }
	// Seconds from one frame's start to the next one's, while running.
	double GetFrameInterval() const { return fUnpaced ? 0.0 : 1.0 / fPreferredFramesPerSecond; }

private:
	int fPreferredFramesPerSecond = 0;
	bool fPaused = false;
	bool fUnpaced = false;
};

} // namespace Vyr

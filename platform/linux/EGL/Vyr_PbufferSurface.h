// Vyr::PbufferSurface: the screen of a headless host, an EGL pbuffer. Its orientation and
// upright size are settable, so that a host can pose as a phone or a tablet.
#pragma once

#include "Platform/Vyr_PlatformSurface.h"

#include <deque>
#include <memory>

namespace Vyr
{

class EGLHost;
class GLWorker;

class PbufferSurface : public PlatformSurface
{
public:
	// The host is not owned: its context outlives the surface.
	PbufferSurface(EGLHost& host, int orientation);
	~PbufferSurface() override;

	// Frames replay on a GL thread while the next frame's scripts run.
	void SetReplaysOffThread(bool offThread);

	void SetCurrent() override;
	void Flush() override;
	void WillRender() override;
	void Submit(const std::function<void()>& replay) override;
	int32_t Width() const override;
	int32_t Height() const override;
	int GetOrientation() const override { return fOrientation; }
	// Frames submitted whose drawing may not have finished (read after WillRender).
	size_t FramesInFlight() const { return fFrameFences.size(); }

private:
	// Waits until fewer than kFramesInFlight submitted frames are still being drawn.
	void WaitForFramesInFlight();
	// Marks the end of a frame's GL work.
	void EndFrame();

	// A frame is counted once drawn, as a window's present counts it: a game that outruns
	// the rasteriser waits for it instead of queueing frames without end. Two let the
	// next frame be set up while the last is drawn.
	static constexpr size_t kFramesInFlight = 2;

	EGLHost& fHost;
	int fOrientation;
	std::unique_ptr<GLWorker> fWorker;
	// The fences of the frames submitted and maybe not drawn yet, oldest first; none
	// without fences (OpenGL ES 2).
	std::deque<void*> fFrameFences;
};

} // namespace Vyr

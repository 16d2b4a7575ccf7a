// Vyr::PbufferSurface: the screen of a headless host, an EGL pbuffer. Its orientation and
// upright size are settable, so that a host can pose as a phone or a tablet.
#pragma once

#include "Platform/Vyr_PlatformSurface.h"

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

private:
	EGLHost& fHost;
	int fOrientation;
	std::unique_ptr<GLWorker> fWorker;
};

} // namespace Vyr

// Vyr::PbufferSurface: the screen of a headless host, an EGL pbuffer. Its orientation and
// upright size are settable, so that a host can pose as a phone or a tablet.
#pragma once

#include "Platform/Vyr_PlatformSurface.h"

namespace Vyr
{

class EGLHost;

class PbufferSurface : public PlatformSurface
{
public:
	// The host is not owned: its context outlives the surface.
	PbufferSurface(EGLHost& host, int orientation);

	void SetCurrent() override;
	void Flush() override;
	int32_t Width() const override;
	int32_t Height() const override;
	int GetOrientation() const override { return fOrientation; }

private:
	EGLHost& fHost;
	int fOrientation;
};

} // namespace Vyr

#include "linux/EGL/Vyr_PbufferSurface.h"

#include "linux/EGL/Vyr_EGLHost.h"

#include <GLES2/gl2.h>

namespace Vyr
{

PbufferSurface::PbufferSurface(EGLHost& host, int orientation) :
	fHost(host),
	fOrientation(orientation)
{
}

void PbufferSurface::SetCurrent()
{
	fHost.MakeCurrent();
}

void PbufferSurface::Flush()
{
	// A pbuffer has nothing to present. Read-back waits for the frame itself, so the
	// rasteriser may go on with this frame while the next one runs its scripts.
	glFlush();
}

int32_t PbufferSurface::Width() const
{
	return fHost.GetWidth();
}

int32_t PbufferSurface::Height() const
{
	return fHost.GetHeight();
}

} // namespace Vyr

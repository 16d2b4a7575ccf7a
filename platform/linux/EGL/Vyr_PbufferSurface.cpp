#include "linux/EGL/Vyr_PbufferSurface.h"

#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES2/gl2.h>

namespace Vyr
{

PbufferSurface::PbufferSurface(EGLHost& host, int orientation) :
	fHost(host),
	fOrientation(orientation)
{
}

PbufferSurface::~PbufferSurface() = default;

void PbufferSurface::SetReplaysOffThread(bool offThread)
{
	if (!offThread)
	{
		fWorker.reset();
	}
	else if (!fWorker)
	{
		fWorker = std::make_unique<GLWorker>([this]
			{ fHost.MakeCurrent(); },
			[this]
			{ fHost.ReleaseCurrent(); });
	}
}

void PbufferSurface::SetCurrent()
{
	WillRender();
	fHost.MakeCurrent();
}

void PbufferSurface::WillRender()
{
	if (fWorker)
	{
		fWorker->Join();
	}
}

void PbufferSurface::Submit(const std::function<void()>& replay)
{
	if (!fWorker)
	{
		PlatformSurface::Submit(replay);
		return;
	}
	fWorker->Run(replay);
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

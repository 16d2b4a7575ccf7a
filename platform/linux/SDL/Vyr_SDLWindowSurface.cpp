#include "linux/SDL/Vyr_SDLWindowSurface.h"

#include "linux/SDL/Vyr_SDLWindow.h"
#include "Renderer/GL/Vyr_GLCommandBuffer.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES2/gl2.h>
#include <SDL.h>

namespace Vyr
{

SDLWindowSurface::SDLWindowSurface(SDLWindow& window, int orientation) :
	fWindow(window),
	fOrientation(orientation),
	fFrameReady(false)
{
	// The window's swap waits for the whole frame, so the frame's vertex work and its
	// rasterising would otherwise follow each other.
	GLCommandBuffer::SetFlushesLongDraws(true);
}

SDLWindowSurface::~SDLWindowSurface() = default;

void SDLWindowSurface::SetReplaysOffThread(bool offThread)
{
	if (!offThread)
	{
		fWorker.reset();
	}
	else if (!fWorker)
	{
		// SDL keeps the thread's current context in storage of its own.
		fWorker = std::make_unique<GLWorker>([this]
			{ fWindow.MakeCurrent(); },
			[this]
			{ fWindow.ReleaseCurrent(); },
			[]
			{ SDL_TLSCleanup(); });
	}
}

void SDLWindowSurface::Acquire()
{
	if (fWorker)
	{
		fWorker->Join();
	}
}

void SDLWindowSurface::SetCurrent()
{
	Acquire();
	fWindow.MakeCurrent();
}

void SDLWindowSurface::Flush()
{
	fFrameReady = true;
	// Starts the rasteriser on the frame; the swap that waits for it comes later.
	glFlush();
}

void SDLWindowSurface::Submit(const std::function<void()>& replay)
{
	if (!fWorker)
	{
		PlatformSurface::Submit(replay);
		return;
	}
	fFrameReady = true;
	fWorker->Run(replay);
}

void SDLWindowSurface::WillRender()
{
	Acquire();
	if (fFrameReady && fPresentHook)
	{
		fPresentHook();
	}
}

int32_t SDLWindowSurface::Width() const
{
	int width = 0;
	int height = 0;
	fWindow.GetPixelSize(width, height);
	return width;
}

int32_t SDLWindowSurface::Height() const
{
	int width = 0;
	int height = 0;
	fWindow.GetPixelSize(width, height);
	return height;
}

int32_t SDLWindowSurface::DeviceWidth() const
{
	int width = 0;
	int height = 0;
	fWindow.GetPointSize(width, height);
	return width;
}

int32_t SDLWindowSurface::DeviceHeight() const
{
	int width = 0;
	int height = 0;
	fWindow.GetPointSize(width, height);
	return height;
}

int32_t SDLWindowSurface::ScaledWidth() const
{
	return IsUpright() ? Width() : Height();
}

int32_t SDLWindowSurface::ScaledHeight() const
{
	return IsUpright() ? Height() : Width();
}

int32_t SDLWindowSurface::AdaptiveWidth() const
{
	return IsUpright() ? DeviceWidth() : DeviceHeight();
}

int32_t SDLWindowSurface::AdaptiveHeight() const
{
	return IsUpright() ? DeviceHeight() : DeviceWidth();
}

bool SDLWindowSurface::TakeFrameReady()
{
	bool ready = fFrameReady;
	fFrameReady = false;
	return ready;
}

} // namespace Vyr

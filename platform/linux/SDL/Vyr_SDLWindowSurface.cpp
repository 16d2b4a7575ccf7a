#include "linux/SDL/Vyr_SDLWindowSurface.h"

#include "linux/SDL/Vyr_SDLWindow.h"

#include <GLES2/gl2.h>

namespace Vyr
{

SDLWindowSurface::SDLWindowSurface(SDLWindow& window, int orientation) :
	fWindow(window),
	fOrientation(orientation),
	fFrameReady(false)
{
}

void SDLWindowSurface::SetCurrent()
{
	fWindow.MakeCurrent();
}

void SDLWindowSurface::Flush()
{
	fFrameReady = true;
	// Starts the rasteriser on the frame; the swap that waits for it comes later.
	glFlush();
}

void SDLWindowSurface::WillRender()
{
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

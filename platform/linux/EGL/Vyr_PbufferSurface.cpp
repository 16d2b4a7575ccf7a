/*
 * Submits frames to a pbuffer, either directly or on a worker thread that makes the host's context
 * current for itself. Submit first limits the frames still being drawn, then replays the frame and
 * ends it with a fence. Joining the worker comes before the calling thread takes the context back.
 */
#include "linux/EGL/Vyr_PbufferSurface.h"

#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES3/gl3.h>

namespace Vyr
{

PbufferSurface::PbufferSurface(EGLHost& host, int orientation) :
	fHost(host),
	fOrientation(orientation)
{
}

PbufferSurface::~PbufferSurface()
{
	WillRender();
	for (void* fence : fFrameFences)
	{
		glDeleteSync(static_cast<GLsync>(fence));
	}
}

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
	// A context can be current on only one thread at a time, so the worker has to finish first.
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
	WaitForFramesInFlight();
	if (!fWorker)
	{
		PlatformSurface::Submit(replay);
		EndFrame();
		return;
	}
	// The replay is captured by value, since the worker may run it after Submit has returned.
	fWorker->Run([this, replay]
		{
			replay();
			EndFrame(); });
}

void PbufferSurface::WaitForFramesInFlight()
{
	// With two fences queued, the oldest is waited for and removed, which leaves room for the new
	// frame.
	while (fFrameFences.size() >= kFramesInFlight)
	{
		GLsync fence = static_cast<GLsync>(fFrameFences.front());
		fFrameFences.pop_front();
		glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
		glDeleteSync(fence);
	}
}

void PbufferSurface::EndFrame()
{
	if (fHost.GetMajorVersion() >= 3)
	{
		fFrameFences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
	}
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

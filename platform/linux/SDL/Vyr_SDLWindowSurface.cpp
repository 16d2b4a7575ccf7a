/*
 * Carries each drawn frame from the renderer to the window by one of two routes. Without a
 * presenter, drawing lands on the window's own back buffer and Present swaps it; with one, Submit
 * first turns the frame buffer to the next texture and Present hands that texture over. The replay
 * may run on a worker thread, so GL work on the caller's thread has to follow Acquire. fFrameReady
 * ties the ends together: Submit or Flush raises it, WillRender lets the hook present the frame
 * before new drawing starts, and TakeFrameReady clears it.
 */
#include "linux/SDL/Vyr_SDLWindowSurface.h"

#include "linux/SDL/Vyr_SDLPresenter.h"
#include "linux/SDL/Vyr_SDLWindow.h"
#include "Core/Vyr_Log.h"
#include "Renderer/GL/Vyr_GLCommandBuffer.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <cstring>

namespace Vyr
{

SDLWindowSurface::SDLWindowSurface(SDLWindow& window, int orientation) :
	fWindow(window),
	fOrientation(orientation),
	fFrameReady(false),
	fFramebuffer(0),
	fTextures{},
	fTextureSizes{},
	fCurrent(0),
	fScreenFormat(0)
{
	// The window's swap waits for the whole frame, so the frame's vertex work and its
	// rasterising would otherwise follow each other. A presenter swaps on its own thread.
	GLCommandBuffer::SetFlushesLongDraws(true);
}

SDLWindowSurface::~SDLWindowSurface()
{
	// Frees the frame buffer and textures, which no member's own destructor would delete.
	SetPresentsOffThread(false);
}

bool SDLWindowSurface::SetPresentsOffThread(bool offThread)
{
	if (offThread == (fPresenter != nullptr))
	{
		return true;
	}
	// The worker may still be using the window's context, and the GL calls below need it on this
	// thread.
	Acquire();
	if (!offThread)
	{
		StopPresenting();
		return true;
	}
	std::string error;
	// The presenter must exist before CreateScreen runs, because NextScreenTexture releases its
	// texture through it.
	fPresenter = SDLPresenter::Create(fWindow, error);
	if (fPresenter && CreateScreen(error))
	{
		GLCommandBuffer::SetFlushesLongDraws(false);
		return true;
	}
	// Reached with no presenter or with a half-made screen. Both are fine: resetting a null
	// pointer does nothing, and DeleteScreen skips names that were never generated.
	StopPresenting();
	Vyr_Log("WARNING: frames are shown on the drawing thread: %s", error.c_str());
	return false;
}

void SDLWindowSurface::StopPresenting()
{
	// The presenter shows what it holds and gives the window back to this context.
	fPresenter.reset();
	// The textures go after the presenter, which may be showing one of them until it is destroyed.
	DeleteScreen();
	GLCommandBuffer::SetFlushesLongDraws(true);
}

// On success fFramebuffer stays bound, which is how the renderer comes to take it for the screen.
// On failure the objects made so far are left for the caller to delete.
bool SDLWindowSurface::CreateScreen(std::string& error)
{
	// In the window's own byte order the copy to the window is a plain one.
	const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
	bool bgra = extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
	fScreenFormat = bgra ? GL_BGRA_EXT : GL_RGBA;
	glGenFramebuffers(1, &fFramebuffer);
	glGenTextures(kScreenTextures, fTextures);
	// Starting at the last index makes the first turn wrap to texture 0: (1 + 1) % 2 = 0.
	fCurrent = kScreenTextures - 1;
	NextScreenTexture();
	glBindFramebuffer(GL_FRAMEBUFFER, fFramebuffer);
	GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
	if (status != GL_FRAMEBUFFER_COMPLETE && bgra)
	{
		fScreenFormat = GL_RGBA;
		// A width of 0 never matches the window's, so texture 0 is allocated again in the new
		// format. Texture 1 has no storage yet and needs no reset.
		fTextureSizes[0][0] = 0;
		fCurrent = kScreenTextures - 1;
		NextScreenTexture();
		status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
	}
	if (status != GL_FRAMEBUFFER_COMPLETE)
	{
		error = "the screen's frame buffer is incomplete (status " + std::to_string(status) + ")";
		return false;
	}
	// Shown black until the first frame is drawn.
	GLfloat color[4] = {0, 0, 0, 0};
	glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glClearColor(color[0], color[1], color[2], color[3]);
	return true;
}

void SDLWindowSurface::DeleteScreen()
{
	if (fFramebuffer)
	{
		// Deleting the bound frame buffer binds the window's again.
		glDeleteFramebuffers(1, &fFramebuffer);
		glDeleteTextures(kScreenTextures, fTextures);
	}
	fFramebuffer = 0;
	for (int i = 0; i < kScreenTextures; ++i)
	{
		fTextures[i] = 0;
		fTextureSizes[i][0] = fTextureSizes[i][1] = 0;
	}
}

void SDLWindowSurface::NextScreenTexture()
{
	int next = (fCurrent + 1) % kScreenTextures;
	// The presenter may still be showing this texture, so it is given back before it is resized or
	// drawn into.
	fPresenter->Release(fTextures[next]);
	int width = 0;
	int height = 0;
	fWindow.GetPixelSize(width, height);
	// A texture with a zero side would leave the frame buffer incomplete.
	width = width > 0 ? width : 1;
	height = height > 0 ? height : 1;
	// The renderer keeps its own bindings; they are left as found.
	GLint framebuffer = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, fFramebuffer);
	if (fTextureSizes[next][0] != width || fTextureSizes[next][1] != height)
	{
		GLint texture = 0;
		GLint unit = 0;
		glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
		// The 2D binding belongs to the active unit, so unit 0 is selected before its binding is
		// read, and that binding is put back before the unit is.
		glActiveTexture(GL_TEXTURE0);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
		glBindTexture(GL_TEXTURE_2D, fTextures[next]);
		// The default minifying filter reads mipmaps, which this texture does not have.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTexImage2D(GL_TEXTURE_2D, 0, fScreenFormat, width, height, 0, fScreenFormat, GL_UNSIGNED_BYTE, nullptr);
		glBindTexture(GL_TEXTURE_2D, GLuint(texture));
		glActiveTexture(GLenum(unit));
		fTextureSizes[next][0] = width;
		fTextureSizes[next][1] = height;
	}
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fTextures[next], 0);
	glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
	fCurrent = next;
}

void SDLWindowSurface::Present()
{
	if (!fPresenter)
	{
		fWindow.Swap();
		return;
	}
	int width = 0;
	int height = 0;
	fWindow.GetPixelSize(width, height);
	// The sizes differ after a resize: a frame drawn at 800 by 600 may be shown on a window that
	// is now 1024 by 768.
	fPresenter->Show(fTextures[fCurrent], fTextureSizes[fCurrent][0], fTextureSizes[fCurrent][1], width, height);
}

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
	if (fPresenter)
	{
		NextScreenTexture();
	}
	if (!fWorker)
	{
		PlatformSurface::Submit(replay);
		return;
	}
	// Ready here means handed over, not finished: the replay may still be running, so Acquire has
	// to come before the frame is presented.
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
	// Orientations 2 and 4 swap the sides: a window of 1280 by 720 gives a scaled width of 720 and
	// a scaled height of 1280.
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

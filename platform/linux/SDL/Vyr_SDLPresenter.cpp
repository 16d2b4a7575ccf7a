#include "linux/SDL/Vyr_SDLPresenter.h"

#include "linux/SDL/Vyr_SDLWindow.h"
#include "linux/SDL/Vyr_X11ShmImage.h"
#include "Core/Vyr_Log.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Vyr
{

namespace
{

std::atomic<SDLPresenter*> sActive{nullptr};

constexpr GLuint64 kFrameTimeout = 10000000000ull;

// Mesa's software rasterisers, where reading a drawn frame back costs a plain copy.
bool IsSoftwareRenderer(const char* renderer)
{
	return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

} // namespace

std::unique_ptr<SDLPresenter> SDLPresenter::Create(SDLWindow& window, std::string& error)
{
	if (window.GetMajorVersion() < 3)
	{
		error = "the window's context has no fences (OpenGL ES 3)";
		return nullptr;
	}
	if (!window.SetDrawsOffscreen(true, error))
	{
		return nullptr;
	}
	SDL_GLContext context = window.CreateSharedContext(error);
	if (!context)
	{
		std::string ignored;
		window.SetDrawsOffscreen(false, ignored);
		return nullptr;
	}
	std::unique_ptr<SDLPresenter> presenter(new SDLPresenter(window, context));
	if (!presenter->Start(error))
	{
		presenter.reset();
		return nullptr;
	}
	// A script error may end the process mid-frame: the last frame is shown and the
	// thread ends before the hosts' exit-time clean-up tears the window down.
	static const bool sStopsAtExit = std::atexit([]
										 {
		if (SDLPresenter* active = sActive.load())
		{
			active->Stop();
		} }) == 0;
	(void)sStopsAtExit;
	sActive.store(presenter.get());
	return presenter;
}

SDLPresenter::SDLPresenter(SDLWindow& window, SDL_GLContext context) :
	fWindow(window),
	fContext(context),
	fShowing(0),
	fStopping(false),
	fStarted(0),
	fReadFramebuffer(0),
	fX11Window(0)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (SDL_GetWindowWMInfo(window.Get(), &info) && info.subsystem == SDL_SYSWM_X11)
	{
		const char* name = XDisplayString(info.info.x11.display);
		fDisplayName = name ? name : "";
		fX11Window = uint32_t(info.info.x11.window);
	}
}

SDLPresenter::~SDLPresenter()
{
	SDLPresenter* self = this;
	sActive.compare_exchange_strong(self, nullptr);
	Stop();
	SDL_GL_DeleteContext(fContext);
	std::string ignored;
	fWindow.SetDrawsOffscreen(false, ignored);
}

bool SDLPresenter::Start(std::string& error)
{
	fThread = std::thread([this]
		{ Loop(); });
	std::unique_lock<std::mutex> lock(fMutex);
	fChanged.wait(lock, [this]
		{ return fStarted != 0; });
	if (fStarted < 0)
	{
		error = fError;
		lock.unlock();
		fThread.join();
		return false;
	}
	return true;
}

void SDLPresenter::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fStopping = true;
	}
	fChanged.notify_all();
	if (fThread.joinable())
	{
		fThread.join();
	}
}

void SDLPresenter::Show(unsigned texture, int textureWidth, int textureHeight, int width, int height)
{
	// The fence follows everything the engine's context issued for the frame.
	GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
	glFlush();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (!fStopping)
		{
			fQueue.push_back({texture, fence, textureWidth, textureHeight, width, height});
			fence = nullptr;
		}
	}
	if (fence)
	{
		glDeleteSync(fence);
	}
	fChanged.notify_all();
}

bool SDLPresenter::Holds(unsigned texture) const
{
	if (fShowing == texture)
	{
		return true;
	}
	for (const Frame& frame : fQueue)
	{
		if (frame.texture == texture)
		{
			return true;
		}
	}
	return false;
}

void SDLPresenter::Release(unsigned texture)
{
	GLsync done = nullptr;
	{
		std::unique_lock<std::mutex> lock(fMutex);
		fChanged.wait(lock, [this, texture]
			{ return !Holds(texture); });
		for (auto& read : fReads)
		{
			if (read.first == texture)
			{
				done = static_cast<GLsync>(read.second);
				read = fReads.back();
				fReads.pop_back();
				break;
			}
		}
	}
	// A GPU may still be reading it after the swap; the engine's context waits on the GPU.
	if (done)
	{
		glWaitSync(done, 0, GL_TIMEOUT_IGNORED);
		glDeleteSync(done);
	}
}

void SDLPresenter::Loop()
{
	bool current = fWindow.MakeCurrentOnWindow(fContext);
	if (current)
	{
		glGenFramebuffers(1, &fReadFramebuffer);
		glBindFramebuffer(GL_READ_FRAMEBUFFER, fReadFramebuffer);
		if (fX11Window && IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
		{
			fImage.reset(new X11ShmImage);
			std::string why;
			if (!fImage->Open(fDisplayName.empty() ? nullptr : fDisplayName.c_str(), fX11Window, why))
			{
				fImage.reset();
			}
		}
	}
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (!current)
		{
			fError = std::string("the presenting context could not be made current: ") + SDL_GetError();
		}
		fStarted = current ? 1 : -1;
	}
	fChanged.notify_all();
	std::unique_lock<std::mutex> lock(fMutex);
	// What was queued before the stop is still shown.
	while (current)
	{
		fChanged.wait(lock, [this]
			{ return !fQueue.empty() || fStopping; });
		if (fQueue.empty())
		{
			break;
		}
		Frame frame = fQueue.front();
		fQueue.pop_front();
		fShowing = frame.texture;
		lock.unlock();
		Draw(frame);
		lock.lock();
		fShowing = 0;
		fChanged.notify_all();
	}
	for (auto& read : fReads)
	{
		glDeleteSync(static_cast<GLsync>(read.second));
	}
	fReads.clear();
	lock.unlock();
	// The display connection lives and ends on this thread.
	fImage.reset();
	if (current)
	{
		glDeleteFramebuffers(1, &fReadFramebuffer);
		fWindow.MakeCurrentOnWindow(nullptr);
	}
	// SDL keeps the thread's current context in storage of its own.
	SDL_TLSCleanup();
}

void SDLPresenter::Draw(const Frame& frame)
{
	GLsync fence = static_cast<GLsync>(frame.fence);
	// A frame that never completes is shown as it stands rather than freezing the window.
	glClientWaitSync(fence, 0, kFrameTimeout);
	glDeleteSync(fence);
	glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame.texture, 0);
	bool sameSize = frame.textureWidth == frame.width && frame.textureHeight == frame.height;
	// Read back at once, the texture is free again when this returns.
	const bool put = fImage && sameSize && PutOnWindow(frame);
	if (!put)
	{
		glBlitFramebuffer(0, 0, frame.textureWidth, frame.textureHeight, 0, 0, frame.width, frame.height,
			GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
	}
	glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
	if (put)
	{
		return;
	}
	// A software driver's swap waits for the copy; a GPU may still be reading after it.
	GLsync read = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
	fWindow.Swap();
	std::lock_guard<std::mutex> lock(fMutex);
	// A texture shown again needs only its last copy waited for.
	for (auto& earlier : fReads)
	{
		if (earlier.first == frame.texture)
		{
			glDeleteSync(static_cast<GLsync>(earlier.second));
			earlier.second = read;
			return;
		}
	}
	fReads.emplace_back(frame.texture, read);
}

bool SDLPresenter::PutOnWindow(const Frame& frame)
{
	// An RGBA texture would need its channels swapped: the GL copy does that better.
	GLint format = 0;
	GLint type = 0;
	glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
	glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
	if (format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE)
	{
		return false;
	}
	const int width = frame.width;
	const int height = frame.height;
	const std::size_t stride = std::size_t(width) * 4;
	std::string error;
	uint8_t* pixels = fImage->Pixels(width, height, error);
	if (pixels)
	{
		// Read straight into the shared memory: a second frame-sized copy would stay resident.
		glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
		// GL's rows run bottom-up, the window's top-down: swapped in place through one row.
		fRow.resize(stride);
		for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
		{
			uint8_t* upper = pixels + stride * std::size_t(top);
			uint8_t* lower = pixels + stride * std::size_t(bottom);
			std::memcpy(fRow.data(), upper, stride);
			std::memcpy(upper, lower, stride);
			std::memcpy(lower, fRow.data(), stride);
		}
		if (fImage->Put(width, height, error))
		{
			return true;
		}
	}
	Vyr_Log("WARNING: frames go to the window through OpenGL ES from now on: %s", error.c_str());
	fImage.reset();
	return false;
}

} // namespace Vyr

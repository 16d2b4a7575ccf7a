// Vyr::SDLPresenter: shows frames on the window from a thread and a context of its own.
// The engine's context draws each frame into a texture and goes straight on with the
// next; the presenter waits for the frame's fence, copies the texture to the window and
// swaps. On a software rasteriser the swap waits for the whole frame, so this lets one
// frame's pixels be drawn while the next frame's commands are set up. On a software driver
// and an X11 window it reads the frame and puts it on the window through shared memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>

namespace Vyr
{

class SDLWindow;
class X11ShmImage;

class SDLPresenter
{
public:
	// Needs an ES 3 context (for fences) current on this thread; from then on that context
	// draws into a hidden window of its own. Null with the reason in error.
	static std::unique_ptr<SDLPresenter> Create(SDLWindow& window, std::string& error);
	// Shows what was handed over, then lets the window's context draw on it again.
	~SDLPresenter();

	SDLPresenter(const SDLPresenter&) = delete;
	SDLPresenter& operator=(const SDLPresenter&) = delete;

	// Queues texture (of the engine's context, current on this thread) to be shown once
	// the GPU has drawn what was issued before it, stretched to the window's size where
	// the two differ. Frames are shown in the order given.
	void Show(unsigned texture, int textureWidth, int textureHeight, int width, int height);
	// Waits until texture is neither queued nor being shown, so that it may be drawn into.
	void Release(unsigned texture);

private:
	struct Frame
	{
		unsigned texture;
		void* fence;
		int textureWidth;
		int textureHeight;
		int width;
		int height;
	};

	SDLPresenter(SDLWindow& window, SDL_GLContext context);

	bool Start(std::string& error);
	void Loop();
	void Draw(const Frame& frame);
	// Puts the frame read from the bound framebuffer on the window; false to copy it through GL.
	bool PutOnWindow(const Frame& frame);
	void Stop();
	bool Holds(unsigned texture) const;

	SDLWindow& fWindow;
	SDL_GLContext fContext;
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::deque<Frame> fQueue;
	// The texture being shown: 0 when idle.
	unsigned fShowing;
	bool fStopping;
	// Set by the thread once its context is current: 1, or -1 with fError.
	int fStarted;
	std::string fError;
	// Reads the texture shown, for the copy to the window.
	unsigned fReadFramebuffer;
	// The window's X11 display and window, for frames put through shared memory.
	std::string fDisplayName;
	uint32_t fX11Window;
	std::unique_ptr<X11ShmImage> fImage;
	// One row, for turning a frame read bottom row first the window's way up.
	std::vector<uint8_t> fRow;
	// Fences after each copy, per texture, for the engine's context to wait on.
	std::vector<std::pair<unsigned, void*>> fReads;
	std::thread fThread;
};

} // namespace Vyr

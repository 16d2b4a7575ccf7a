/*
 * Makes the visible window and its OpenGL ES context through SDL, and chooses which window that
 * context draws on. Create refuses a context below ES 2 before an object exists. SetDrawsOffscreen
 * moves the context to a hidden window, which leaves the visible one free for a second context
 * from CreateSharedContext, bound on SDLPresenter's thread with MakeCurrentOnWindow. Swap and the
 * size queries stay with the visible window throughout.
 */
#include "linux/SDL/Vyr_SDLWindow.h"

#include "Core/Vyr_Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Vyr
{

void SDLWindow::FitToScreen(int contentWidth, int contentHeight, int screenWidth, int screenHeight, int& width,
	int& height)
{
	double scale = 1.0;
	if (screenWidth > 0 && screenHeight > 0)
	{
		// The tighter side decides and 1.0 forbids enlarging: 1920x1080 on a usable 1366x768
		// scales by 0.64 to 1228x691.
		scale = std::min({1.0, 0.9 * screenWidth / contentWidth, 0.9 * screenHeight / contentHeight});
	}
	width = std::max(1, int(contentWidth * scale));
	height = std::max(1, int(contentHeight * scale));
}

int SDLWindow::ParseESMajorVersion(const char* version)
{
	static const char kPrefix[] = "OpenGL ES ";
	if (!version || std::strncmp(version, kPrefix, sizeof(kPrefix) - 1) != 0)
	{
		// Null or a desktop GL version string counts as 0, which Create refuses.
		return 0;
	}
	// Some drivers put a profile name before the number ("OpenGL ES-CM 1.1").
	const char* number = version + sizeof(kPrefix) - 1;
	// Parsing stops at the dot, so "OpenGL ES 3.2" gives 3.
	return std::atoi(number);
}

void SDLWindow::SetContextAttributes()
{
	// These attributes are global to SDL and read when a window or context is created, so
	// leftovers are cleared first. Version 2 is a minimum: a driver may return a later one.
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::unique_ptr<SDLWindow> SDLWindow::Create(const char* title, int contentWidth, int contentHeight, std::string& error)
{
	SetContextAttributes();

	SDL_Rect usable{0, 0, 0, 0};
	if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
	{
		// Zero bounds make FitToScreen keep the content's size.
		usable = SDL_Rect{0, 0, 0, 0};
	}
	int width = 0;
	int height = 0;
	FitToScreen(contentWidth, contentHeight, usable.w, usable.h, width, height);
	SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
		SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
	if (!window)
	{
		error = std::string("the window could not be created: ") + SDL_GetError();
		return nullptr;
	}
	SDL_GLContext context = SDL_GL_CreateContext(window);
	if (!context)
	{
		error = std::string("no OpenGL ES 2 context for the window: ") + SDL_GetError();
		SDL_DestroyWindow(window);
		return nullptr;
	}
	const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
	int major = ParseESMajorVersion(version);
	if (major < 2)
	{
		error = std::string("the window's context is '") + (version ? version : "unknown") +
			"'; the engine needs OpenGL ES 2 or later";
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(window);
		return nullptr;
	}
	if (SDL_GL_SetSwapInterval(1) != 0)
	{
		Vyr_Log("WARNING: no vsync for the window: %s", SDL_GetError());
	}
	return std::unique_ptr<SDLWindow>(new SDLWindow(window, context, major));
}

SDLWindow::SDLWindow(SDL_Window* window, SDL_GLContext context, int majorVersion) :
	fWindow(window),
	fDrawWindow(nullptr),
	fDrawsOffscreen(false),
	fContext(context),
	fMajorVersion(majorVersion)
{
}

SDLWindow::~SDLWindow()
{
	// The context is unbound and deleted before the windows it may be drawing on.
	SDL_GL_MakeCurrent(fWindow, nullptr);
	SDL_GL_DeleteContext(fContext);
	if (fDrawWindow)
	{
		SDL_DestroyWindow(fDrawWindow);
	}
	SDL_DestroyWindow(fWindow);
}

bool SDLWindow::MakeCurrent()
{
	return SDL_GL_MakeCurrent(ContextWindow(), fContext) == 0;
}

void SDLWindow::ReleaseCurrent()
{
	SDL_GL_MakeCurrent(ContextWindow(), nullptr);
}

bool SDLWindow::SetDrawsOffscreen(bool offscreen, std::string& error)
{
	// The hidden window is made once and kept for later switches until the destructor.
	if (offscreen && !fDrawWindow)
	{
		// Made with the window's attributes, so that the one context fits both.
		SetContextAttributes();
		fDrawWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
		if (!fDrawWindow)
		{
			error = std::string("no hidden window to draw on: ") + SDL_GetError();
			return false;
		}
	}
	fDrawsOffscreen = offscreen;
	if (MakeCurrent())
	{
		return true;
	}
	error = std::string("the context does not fit the hidden window: ") + SDL_GetError();
	// Falls back to the visible window, after the error text is taken because another SDL call may
	// replace it.
	fDrawsOffscreen = false;
	MakeCurrent();
	return false;
}

SDL_GLContext SDLWindow::CreateSharedContext(std::string& error)
{
	// SDL shares with whichever context is current, so it must be this one.
	if (!MakeCurrent())
	{
		error = std::string("the window's context could not be made current: ") + SDL_GetError();
		return nullptr;
	}
	SetContextAttributes();
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
	SDL_GLContext shared = SDL_GL_CreateContext(fWindow);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	if (!shared)
	{
		error = std::string("no context sharing the window's: ") + SDL_GetError();
	}
	// Creating a context makes it current.
	MakeCurrent();
	return shared;
}

bool SDLWindow::MakeCurrentOnWindow(SDL_GLContext context)
{
	// A null context releases the calling thread's current one.
	return SDL_GL_MakeCurrent(fWindow, context) == 0;
}

void SDLWindow::Swap()
{
	SDL_GL_SwapWindow(fWindow);
}

void SDLWindow::GetPixelSize(int& width, int& height) const
{
	SDL_GL_GetDrawableSize(fWindow, &width, &height);
}

void SDLWindow::GetPointSize(int& width, int& height) const
{
	SDL_GetWindowSize(fWindow, &width, &height);
}

float SDLWindow::GetPixelScale() const
{
	int pixels = 0;
	int unused = 0;
	int points = 0;
	GetPixelSize(pixels, unused);
	GetPointSize(points, unused);
	// Measured on widths alone: 2880 pixels over 1440 points gives 2.
	return points > 0 ? float(pixels) / float(points) : 1.0f;
}

std::vector<unsigned char> SDLWindow::ReadPixels(int width, int height) const
{
	std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
	// RGBA rows are multiples of 4 bytes, so no padding is added and the buffer fits exactly. Rows
	// come bottom first.
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	return pixels;
}

} // namespace Vyr

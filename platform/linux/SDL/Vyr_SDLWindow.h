// Vyr::SDLWindow: a resizable window with an OpenGL ES context (ES 2 or later) made
// through SDL, vsync on, sized to the game's content scaled to fit the screen.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class SDLWindow
{
public:
	// SDL's video subsystem must be up. Null with the reason in error.
	static std::unique_ptr<SDLWindow> Create(const char* title, int contentWidth, int contentHeight, std::string& error);

	~SDLWindow();

	SDLWindow(const SDLWindow&) = delete;
	SDLWindow& operator=(const SDLWindow&) = delete;

	// Binds the window's context to the calling thread, on the window or, while it draws
	// off screen, on a hidden window of its own.
	bool MakeCurrent();
	// Unbinds the context from the calling thread.
	void ReleaseCurrent();
	// Swaps the window for the context current on it in the calling thread.
	void Swap();

	// Whether the context draws on a hidden window, leaving the window to another context
	// (it then draws only into frame buffers of its own). False with the reason in error.
	bool SetDrawsOffscreen(bool offscreen, std::string& error);
	// A context sharing the window's objects, for the window; the window's context is
	// current on this thread again after. Null with the reason in error.
	SDL_GLContext CreateSharedContext(std::string& error);
	// Binds another context, such as a shared one, to the window on the calling thread.
	bool MakeCurrentOnWindow(SDL_GLContext context);

	SDL_Window* Get() const { return fWindow; }
	Uint32 GetId() const { return SDL_GetWindowID(fWindow); }
	// The drawable in pixels, and the window in screen points.
	void GetPixelSize(int& width, int& height) const;
	void GetPointSize(int& width, int& height) const;
	// Pixels per point along x.
	float GetPixelScale() const;
	int GetMajorVersion() const { return fMajorVersion; }

	// RGBA bytes of the back buffer, rows from the bottom up.
	std::vector<unsigned char> ReadPixels(int width, int height) const;

	// The window size for a content size on a screen of the given usable size: the
	// content scaled down, never up, to fit within nine tenths of it.
	static void FitToScreen(int contentWidth, int contentHeight, int screenWidth, int screenHeight, int& width,
		int& height);
	// The major version of an ES version string ("OpenGL ES 3.2 Mesa ..."), or 0.
	static int ParseESMajorVersion(const char* version);

private:
	SDLWindow(SDL_Window* window, SDL_GLContext context, int majorVersion);

	static void SetContextAttributes();
	// Where the window's context is made current.
	SDL_Window* ContextWindow() const { return fDrawsOffscreen ? fDrawWindow : fWindow; }

	SDL_Window* fWindow;
	// The hidden window the context draws on while the window is another context's.
	SDL_Window* fDrawWindow;
	bool fDrawsOffscreen;
	SDL_GLContext fContext;
	int fMajorVersion;
};

} // namespace Vyr

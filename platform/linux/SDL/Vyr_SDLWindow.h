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

	bool MakeCurrent();
	// Unbinds the context from the calling thread.
	void ReleaseCurrent();
	void Swap();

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

	SDL_Window* fWindow;
	SDL_GLContext fContext;
	int fMajorVersion;
};

} // namespace Vyr

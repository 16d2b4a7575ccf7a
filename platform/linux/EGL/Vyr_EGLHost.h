#pragma once

// A headless OpenGL ES context on a pbuffer of a surfaceless EGL display, for tests,
// benchmarks and the headless player; frames are read back with glReadPixels.

#include <EGL/egl.h>

#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class EGLHost
{
public:
	// A current context of the given size, or null with the reason in error.
	static std::unique_ptr<EGLHost> Create(int width, int height, std::string& error);

	~EGLHost();

	EGLHost(const EGLHost&) = delete;
	EGLHost& operator=(const EGLHost&) = delete;

	bool MakeCurrent();
	// Unbinds the context from the calling thread.
	void ReleaseCurrent();
	void SwapBuffers();

	// RGBA bytes of the bound frame buffer, rows from the bottom up.
	std::vector<unsigned char> ReadPixels(int x, int y, int width, int height) const;

	int GetWidth() const { return fWidth; }
	int GetHeight() const { return fHeight; }
	// The ES major version of the context (2 or 3).
	int GetMajorVersion() const { return fMajorVersion; }

private:
	EGLHost(EGLDisplay display, EGLSurface surface, EGLContext context, int width, int height, int majorVersion);

private:
	EGLDisplay fDisplay;
	EGLSurface fSurface;
	EGLContext fContext;
	int fWidth;
	int fHeight;
	int fMajorVersion;
};

} // namespace Vyr

#include "linux/EGL/Vyr_EGLDisplay.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace Vyr
{

static bool
ClientHasExtension(const char* name)
{
	const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
	if (!extensions)
	{
		return false;
	}
	const size_t length = strlen(name);
	for (const char* at = strstr(extensions, name); at; at = strstr(at + 1, name))
	{
		const bool starts = at == extensions || ' ' == at[-1];
		const bool ends = '\0' == at[length] || ' ' == at[length];
		if (starts && ends)
		{
			return true;
		}
	}
	return false;
}

static EGLDisplay
SurfacelessDisplay()
{
	if (!ClientHasExtension("EGL_MESA_platform_surfaceless") || !ClientHasExtension("EGL_EXT_platform_base"))
	{
		return EGL_NO_DISPLAY;
	}
	auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
	return getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
}

EGLDisplay
OpenHeadlessEGLDisplay(std::string& error)
{
	EGLDisplay candidates[] = {SurfacelessDisplay(), eglGetDisplay(EGL_DEFAULT_DISPLAY)};
	for (EGLDisplay display : candidates)
	{
		EGLint major = 0, minor = 0;
		if (EGL_NO_DISPLAY != display && eglInitialize(display, &major, &minor))
		{
			return display;
		}
	}
	char text[96];
	snprintf(text, sizeof(text), "no EGL display could be initialised (EGL error 0x%04x)", (unsigned)eglGetError());
	error = text;
	return EGL_NO_DISPLAY;
}

} // namespace Vyr

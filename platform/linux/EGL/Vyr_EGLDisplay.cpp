/*
 * Finds and initialises an EGL display for use without a window system. The surfaceless display is
 * tried before the default one, and the first that initialises is returned, with its driver pinned
 * in memory. The error text is written only when both fail.
 */
#include "linux/EGL/Vyr_EGLDisplay.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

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
	// A match counts only as a whole word of the space-separated list: "EGL_EXT_platform" inside
	// "EGL_EXT_platform_base" is passed over because an underscore follows it.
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

// Keeps the GL driver mapped until the process ends: Mesa keeps a few blocks in its globals
// past eglTerminate, which would read as leaks once the driver were unloaded.
static void
KeepDriverLoaded()
{
	dl_iterate_phdr(
		[](dl_phdr_info* info, size_t, void*)
		{
			if (info->dlpi_name != nullptr && strstr(info->dlpi_name, "_dri.so") != nullptr)
			{
				// RTLD_NOLOAD loads nothing new; it lets RTLD_NODELETE be added to the library
				// already mapped.
				dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
			}
			// Zero tells dl_iterate_phdr to go on to the next library.
			return 0;
		},
		nullptr);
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
			KeepDriverLoaded();
			return display;
		}
	}
	char text[96];
	snprintf(text, sizeof(text), "no EGL display could be initialised (EGL error 0x%04x)", (unsigned)eglGetError());
	error = text;
	return EGL_NO_DISPLAY;
}

} // namespace Vyr

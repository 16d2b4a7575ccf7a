/*
 * Builds a headless OpenGL ES context together with its pbuffer and ties their lifetime to one
 * object. Create opens the display, then looks for a config and context for ES 3 and after that ES
 * 2, adds the surface and makes the context current. Until the host object exists, each failure
 * has to release by hand what was made so far; afterwards the destructor does it.
 */
#include "linux/EGL/Vyr_EGLHost.h"

#include "linux/EGL/Vyr_EGLDisplay.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace Vyr
{

// Must run before any clean-up call, because eglGetError reports on the most recent EGL call of
// the thread.
static std::string
Failure(const char* what)
{
	char text[96];
	snprintf(text, sizeof(text), "%s failed (EGL error 0x%04x)", what, (unsigned)eglGetError());
	return text;
}

static bool
ChooseConfig(EGLDisplay display, EGLint renderableBit, EGLConfig& config)
{
	const EGLint attributes[] =
		{
			EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
			EGL_RENDERABLE_TYPE, renderableBit,
			EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
			EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 8,
			EGL_NONE};
	EGLint count = 0;
	// eglChooseConfig also succeeds when nothing matches, so the count has to be checked too.
	return eglChooseConfig(display, attributes, &config, 1, &count) && count > 0;
}

std::unique_ptr<EGLHost>
EGLHost::Create(int width, int height, std::string& error)
{
	EGLDisplay display = OpenHeadlessEGLDisplay(error);
	if (EGL_NO_DISPLAY == display)
	{
		return nullptr;
	}
	if (!eglBindAPI(EGL_OPENGL_ES_API))
	{
		error = Failure("eglBindAPI");
		eglTerminate(display);
		return nullptr;
	}

	// An ES 3 context where there is one: its core instancing stands in for the EXT calls.
	struct Attempt
	{
		EGLint renderableBit;
		int major;
	};
	const Attempt attempts[] = {{EGL_OPENGL_ES3_BIT, 3}, {EGL_OPENGL_ES2_BIT, 2}};
	for (const Attempt& attempt : attempts)
	{
		EGLConfig config;
		if (!ChooseConfig(display, attempt.renderableBit, config))
		{
			// A missing config or a refused context moves on to the next version, whereas a failed
			// surface below ends the whole attempt.
			continue;
		}
		const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, attempt.major, EGL_NONE};
		EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
		if (EGL_NO_CONTEXT == context)
		{
			continue;
		}
		const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
		EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
		if (EGL_NO_SURFACE == surface)
		{
			error = Failure("eglCreatePbufferSurface");
			eglDestroyContext(display, context);
			eglTerminate(display);
			return nullptr;
		}
		std::unique_ptr<EGLHost> host(new EGLHost(display, surface, context, width, height, attempt.major));
		if (!host->MakeCurrent())
		{
			error = Failure("eglMakeCurrent");
			// The host already owns everything, so leaving here destroys the surface and context
			// and terminates the display.
			return nullptr;
		}
		return host;
	}
	error = Failure("creating an OpenGL ES context");
	eglTerminate(display);
	return nullptr;
}

EGLHost::EGLHost(EGLDisplay display, EGLSurface surface, EGLContext context, int width, int height, int majorVersion) :
	fDisplay(display),
	fSurface(surface),
	fContext(context),
	fWidth(width),
	fHeight(height),
	fMajorVersion(majorVersion)
{
}

EGLHost::~EGLHost()
{
	// EGL puts off destroying a surface or context that is still current, so both are unbound
	// first.
	eglMakeCurrent(fDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
	eglDestroySurface(fDisplay, fSurface);
	eglDestroyContext(fDisplay, fContext);
	eglTerminate(fDisplay);
}

bool EGLHost::MakeCurrent()
{
	return EGL_TRUE == eglMakeCurrent(fDisplay, fSurface, fSurface, fContext);
}

void EGLHost::ReleaseCurrent()
{
	eglMakeCurrent(fDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void EGLHost::SwapBuffers()
{
	eglSwapBuffers(fDisplay, fSurface);
}

std::vector<unsigned char>
EGLHost::ReadPixels(int x, int y, int width, int height) const
{
	std::vector<unsigned char> pixels((size_t)width * (size_t)height * 4);
	// RGBA rows are multiples of 4 bytes, so this alignment adds no padding and the buffer size is
	// exact: 3 x 2 pixels take 24 bytes.
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	return pixels;
}

} // namespace Vyr

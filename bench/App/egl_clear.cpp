// egl-clear: the yardstick of the start-up benchmark. Makes the headless OpenGL ES context
// the player makes (surfaceless Mesa display, 320 x 480 pbuffer, ES 3), clears it once,
// waits for the clear and exits: the least that any headless run on this machine pays.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

int main()
{
	auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
	EGLDisplay display = getPlatformDisplay
		? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
		: eglGetDisplay(EGL_DEFAULT_DISPLAY);
	EGLint major = 0, minor = 0;
	if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
	{
		std::fprintf(stderr, "egl-clear: no EGL display\n");
		return 1;
	}
	const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
		EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 8,
		EGL_NONE};
	EGLConfig config;
	EGLint count = 0;
	const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
	const EGLint surfaceAttributes[] = {EGL_WIDTH, 320, EGL_HEIGHT, 480, EGL_NONE};
	if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
	{
		std::fprintf(stderr, "egl-clear: no config\n");
		return 1;
	}
	EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
	EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
	if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
	{
		std::fprintf(stderr, "egl-clear: no context\n");
		return 1;
	}
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	unsigned char pixel[4];
	glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
	return pixel[3] == 255 ? 0 : 1;
}

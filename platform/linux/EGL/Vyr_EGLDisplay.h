#pragma once

// Opens an EGL display that needs no window system: the Mesa surfaceless platform when
// the client offers it, else the default display.

#include <EGL/egl.h>

#include <string>

namespace Vyr
{

// An initialised display, or EGL_NO_DISPLAY with the reason in error.
EGLDisplay OpenHeadlessEGLDisplay(std::string& error);

} // namespace Vyr

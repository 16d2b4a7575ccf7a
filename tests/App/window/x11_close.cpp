// x11_close WINDOW: asks an X11 window to close as a window manager's close button does,
// with a WM_DELETE_WINDOW client message. Exits 1 when it cannot reach the display.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: x11_close WINDOW\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (!display)
	{
		std::fprintf(stderr, "x11_close: no display\n");
		return 1;
	}
	Window window = Window(std::strtoul(argv[1], nullptr, 0));
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, window, False, NoEventMask, &event);
	XFlush(display);
	XCloseDisplay(display);
	return 0;
}

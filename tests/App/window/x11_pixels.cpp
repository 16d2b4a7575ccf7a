// x11_pixels WINDOW X Y [X Y ...]: prints the colour of each point of an X11 window as it
// stands on the display ("R G B", 0 to 255), one line each. Exits 1 when it cannot read them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// One channel scaled to 0..255 from where its mask puts it.
unsigned Channel(unsigned long pixel, unsigned long mask)
{
	if (mask == 0)
	{
		return 0;
	}
	int shift = 0;
	while (((mask >> shift) & 1) == 0)
	{
		++shift;
	}
	unsigned long bits = mask >> shift;
	return unsigned(((pixel & mask) >> shift) * 255 / bits);
}

} // namespace

int main(int argc, char* argv[])
{
	if (argc < 4 || argc % 2 != 0)
	{
		std::fprintf(stderr, "usage: x11_pixels WINDOW X Y [X Y ...]\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (!display)
	{
		std::fprintf(stderr, "x11_pixels: no display\n");
		return 1;
	}
	Window window = Window(std::strtoul(argv[1], nullptr, 0));
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(display, window, &attributes))
	{
		std::fprintf(stderr, "x11_pixels: no window %s\n", argv[1]);
		return 1;
	}
	for (int i = 2; i < argc; i += 2)
	{
		int x = std::atoi(argv[i]);
		int y = std::atoi(argv[i + 1]);
		XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
		if (!image)
		{
			std::fprintf(stderr, "x11_pixels: cannot read %d,%d\n", x, y);
			return 1;
		}
		unsigned long pixel = XGetPixel(image, 0, 0);
		std::printf("%u %u %u\n", Channel(pixel, attributes.visual->red_mask),
			Channel(pixel, attributes.visual->green_mask), Channel(pixel, attributes.visual->blue_mask));
		XDestroyImage(image);
	}
	XCloseDisplay(display);
	return 0;
}

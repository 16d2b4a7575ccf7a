// Vyr::X11ShmImage: puts frames on an X11 window through shared memory, on a connection of
// its own. On a software driver a copy to the window through GL is one more draw, queued on
// the one rasteriser behind the frames being drawn, and its swap waits for them all; this
// copy waits only for the frame it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace Vyr
{

class X11ShmImage
{
public:
	X11ShmImage() = default;
	~X11ShmImage();

	X11ShmImage(const X11ShmImage&) = delete;
	X11ShmImage& operator=(const X11ShmImage&) = delete;

	// Connects to displayName (the default display when null) for window. False with the
	// reason where the server is not local, has no shared memory, or the window's pixels are
	// not 24-bit B, G, R in 32 bits, little-endian: then frames go through GL.
	bool Open(const char* displayName, uint32_t window, std::string& error);
	// Memory for one frame of width by height pixels, rows top-down, 4 bytes a pixel in the
	// order B, G, R, A (A is not shown); null with the reason when it cannot be had.
	uint8_t* Pixels(int width, int height, std::string& error);
	// Puts the frame in Pixels on the window and returns once the server has copied it, so
	// that the memory may be written again.
	bool Put(int width, int height, std::string& error);

private:
	void Detach();

	xcb_connection_t* fConnection = nullptr;
	uint32_t fWindow = 0;
	uint32_t fContext = 0;
	uint8_t fDepth = 0;
	uint32_t fSegment = 0;
	uint8_t* fData = nullptr;
	std::size_t fSize = 0;
};

} // namespace Vyr

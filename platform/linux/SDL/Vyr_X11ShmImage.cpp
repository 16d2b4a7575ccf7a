#include "linux/SDL/Vyr_X11ShmImage.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace Vyr
{

namespace
{

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
	for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
	{
		for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
		{
			for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
			{
				if (visuals.data->visual_id == id)
				{
					return visuals.data;
				}
			}
		}
	}
	return nullptr;
}

int BitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
	for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
	{
		if (formats.data->depth == depth)
		{
			return formats.data->bits_per_pixel;
		}
	}
	return 0;
}

// The window's pixels as the engine's BGRA textures hold them, so a frame is copied as read;
// a window with an alpha channel would show the frame's alpha.
bool HasBgrxPixels(xcb_connection_t* connection, uint32_t window, uint8_t& depth, std::string& error)
{
	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
	xcb_get_window_attributes_reply_t* attributes =
		xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
	bool matches = false;
	if (!geometry || !attributes)
	{
		error = "the window is not on this display";
	}
	else
	{
		const xcb_setup_t* setup = xcb_get_setup(connection);
		const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
		depth = geometry->depth;
		matches = visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
			visual->green_mask == 0xff00 && visual->blue_mask == 0xff && depth == 24 &&
			BitsPerPixel(setup, depth) == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
		if (!matches)
		{
			error = "the window's pixels are not 24-bit BGR in 32 bits";
		}
	}
	std::free(geometry);
	std::free(attributes);
	return matches;
}

} // namespace

X11ShmImage::~X11ShmImage()
{
	if (fConnection)
	{
		Detach();
		if (fContext)
		{
			xcb_free_gc(fConnection, fContext);
		}
		xcb_disconnect(fConnection);
	}
}

bool X11ShmImage::Open(const char* displayName, uint32_t window, std::string& error)
{
	fConnection = xcb_connect(displayName, nullptr);
	if (xcb_connection_has_error(fConnection))
	{
		error = "no connection to the window's display";
		return false;
	}
	// Asked by name rather than through the library's extension record, a data symbol, which
	// would keep the library from loading on first use.
	static const char kShm[] = "MIT-SHM";
	xcb_query_extension_reply_t* shm =
		xcb_query_extension_reply(fConnection, xcb_query_extension(fConnection, sizeof kShm - 1, kShm), nullptr);
	const bool present = shm && shm->present;
	std::free(shm);
	if (!present)
	{
		error = "the display has no shared memory";
		return false;
	}
	if (!HasBgrxPixels(fConnection, window, fDepth, error))
	{
		return false;
	}
	fWindow = window;
	fContext = xcb_generate_id(fConnection);
	xcb_create_gc(fConnection, fContext, window, 0, nullptr);
	// A remote server cannot attach this machine's memory: find that out now.
	return Pixels(1, 1, error) != nullptr;
}

uint8_t* X11ShmImage::Pixels(int width, int height, std::string& error)
{
	const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
	if (fData && size <= fSize)
	{
		return fData;
	}
	Detach();
	int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
	if (id < 0)
	{
		error = "no shared memory for a frame";
		return nullptr;
	}
	void* data = shmat(id, nullptr, 0);
	if (data == reinterpret_cast<void*>(-1))
	{
		shmctl(id, IPC_RMID, nullptr);
		error = "the frame's shared memory could not be mapped";
		return nullptr;
	}
	uint32_t segment = xcb_generate_id(fConnection);
	xcb_generic_error_t* failed = xcb_request_check(fConnection, xcb_shm_attach_checked(fConnection, segment, id, 1));
	// Once both sides hold it, the segment goes away with the last of them.
	shmctl(id, IPC_RMID, nullptr);
	if (failed)
	{
		std::free(failed);
		shmdt(data);
		error = "the display cannot read this process's shared memory";
		return nullptr;
	}
	fSegment = segment;
	fData = static_cast<uint8_t*>(data);
	fSize = size;
	return fData;
}

bool X11ShmImage::Put(int width, int height, std::string& error)
{
	if (!fData || std::size_t(width) * std::size_t(height) * 4 > fSize)
	{
		error = "no frame to put";
		return false;
	}
	// The checked request's reply comes after the server has copied the pixels.
	xcb_generic_error_t* failed = xcb_request_check(fConnection,
		xcb_shm_put_image_checked(fConnection, fWindow, fContext, uint16_t(width), uint16_t(height), 0, 0,
			uint16_t(width), uint16_t(height), 0, 0, fDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, fSegment, 0));
	if (failed)
	{
		error = "the frame could not be put on the window (X error " + std::to_string(failed->error_code) + ")";
		std::free(failed);
		return false;
	}
	if (xcb_connection_has_error(fConnection))
	{
		error = "the connection to the window's display was lost";
		return false;
	}
	return true;
}

void X11ShmImage::Detach()
{
	if (fData)
	{
		xcb_shm_detach(fConnection, fSegment);
		xcb_flush(fConnection);
		shmdt(fData);
		fData = nullptr;
		fSize = 0;
	}
}

} // namespace Vyr

// Images for plug-ins: a picture of the host's own image type shown as a display object.
#pragma once

#include "orvane/OrvaneLua.h"

#ifdef __cplusplus
extern "C"
{
#endif

	// Pushes a new image display object, on the current stage at the origin, showing a copy of
	// image; answers 1. On Linux image is a cairo_surface_t* image surface of format ARGB32
	// or RGB24. Answers 0 and pushes nothing for a null image, a state without a running
	// engine, or a surface that is not such an image surface or is in an error state.
	ORVANE_EXPORT int OrvaneLuaPushImage(lua_State* L, void* image);

#ifdef __cplusplus
}
#endif

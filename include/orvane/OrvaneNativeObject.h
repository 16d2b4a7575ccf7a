// Native views of plug-ins: a view that a compiled plug-in draws itself, placed in the display
// list like a text field. On Linux the host paints it with Cairo over the game where the
// object is. The record's layout is part of the plug-in contract: seven pointer-size fields,
// 56 bytes. Every callback gets the plug-in's context last; any callback may be null.
#pragma once

#include <stdint.h>

#include "orvane/OrvaneLua.h"

#ifdef __cplusplus
extern "C"
{
#endif

	typedef struct OrvaneNativeView
	{
		// Must be 56, the size of the record.
		uint64_t size;
		void* context;
		// Paints the view into cairo (a cairo_t*) whose origin is the view's top-left corner,
		// width x height pixels; the host clips to the frame and applies the object's alpha.
		// Called whenever the host repaints its native views: after one of them moved,
		// resized, was shown or hidden, or after a key write this view handled.
		void (*paint)(void* cairo, double width, double height, void* context);
		// The view's size in pixels: once when the view is placed, then on each change.
		void (*resize)(double width, double height, void* context);
		// Reads a key of the object: pushes its values and answers how many; 0 leaves the
		// key to the engine ("isVisible", "alpha", "hasBackground", the display-object keys).
		int (*index)(lua_State* L, const char* key, void* context);
		// Writes a key whose value is at valueIndex; nonzero when handled.
		int (*newIndex)(lua_State* L, const char* key, int valueIndex, void* context);
		// The object is gone: the plug-in may free the context.
		void (*finalize)(void* context);
	} OrvaneNativeView;

	// Pushes a new native display object showing view (the record is copied), its top-left
	// corner at (x, y) in content units, on the current stage; answers the number of values
	// pushed. Once it answers 1 the engine calls finalize when the object is destroyed. It
	// answers 0, pushes nothing and never calls the view for a width or height not above 0, a
	// null view or state, a record of another size, or a state without a running engine.
	ORVANE_EXPORT int OrvanePushNativeObject(lua_State* L, const OrvaneNativeView* view, float x, float y,
		float width, float height);

#ifdef __cplusplus
}

static_assert(sizeof(OrvaneNativeView) == 56, "the native view record is 56 bytes");
#endif

// Native views of plug-ins: a view that a compiled plug-in draws itself, placed in the display
// list like a text field. On Linux the host paints it with Cairo over the game where the
// object is, and gives it the window's pointer over its frame and, while it has the focus,
// the keys. The record's layout is part of the plug-in contract: eleven pointer-size fields,
// 88 bytes; a record of the first seven (56 bytes, without the input callbacks) is taken as
// well. Every callback gets the plug-in's context last; any callback may be null.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "orvane/OrvaneLua.h"

#ifdef __cplusplus
extern "C"
{
#endif

	// Phases of the pointer callback.
	enum
	{
		kOrvaneNativePointerDown = 0,
		kOrvaneNativePointerMoved = 1,
		kOrvaneNativePointerUp = 2,
	};

	// Answers of the pointer callback to a down.
	enum
	{
		kOrvaneNativePointerIgnored = 0, // the game gets the press
		kOrvaneNativePointerTaken = 1, // the view gets the press, its moves and its release
		kOrvaneNativePointerTakenWithFocus = 2, // as taken, and the view gets the keys
	};

	typedef struct OrvaneNativeView
	{
		// 88, the size of the record; 56 for a record without the input callbacks.
		uint64_t size;
		void* context;
		// Paints the view into cairo (a cairo_t*) whose origin is the view's top-left corner,
		// width x height pixels; the host clips to the frame and applies the object's alpha.
		// Called whenever the host repaints its native views: after one of them moved,
		// resized, was shown or hidden, after a key write this view handled, or after any
		// of its input callbacks below.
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

		// The pointer at (x, y), in pixels from the view's top-left corner (its frame before
		// any rotation). A press over the frame comes as a down, and the answer says whose
		// it is (kOrvaneNativePointer*); once taken, its moves and its release come too,
		// wherever they are, and the game sees none of them. Moves over the frame with no
		// press taken come as well; their answer is not read. Views higher in the display
		// list are asked first.
		int (*pointer)(int phase, double x, double y, void* context);
		// A key of the focused view went down (isDown 1) or up, by the name the game's "key"
		// events give it ("a", "enter", "left" …); non-zero when the view used it, else
		// the game gets it.
		int (*key)(const char* keyName, int isDown, void* context);
		// Text typed while the view has the focus (UTF-8), also that of a key it passed on.
		void (*text)(const char* utf8, void* context);
		// The view got (1) or lost (0) the focus: a press it took with the focus or
		// native.setKeyboardFocus(object) gives it; a press anywhere else, another view taking
		// the keys or native.setKeyboardFocus(nil) takes it away.
		void (*focus)(int hasFocus, void* context);
	} OrvaneNativeView;

	// Pushes a new native display object showing view (the record is copied), its top-left
	// corner at (x, y) in content units, on the current stage; answers the number of values
	// pushed. Once it answers 1 the engine calls finalize when the object is destroyed. It
	// answers 0, pushes nothing and never calls the view for a width or height not above 0, a
	// null view or state, a record of a size other than 88 or 56, or a state without a
	// running engine.
	ORVANE_EXPORT int OrvanePushNativeObject(lua_State* L, const OrvaneNativeView* view, float x, float y,
		float width, float height);

#ifdef __cplusplus
}

static_assert(sizeof(OrvaneNativeView) == 88 && offsetof(OrvaneNativeView, pointer) == 56, "the native view record is 88 bytes");
#endif

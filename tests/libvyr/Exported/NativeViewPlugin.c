/* The "sdknative" test plug-in: a native view that logs the window's input it hears as
   "input: view ..." lines. It takes a press on its left half with the focus and leaves one
   on its right half to the game; it uses every key but "x" (whose text it still gets). */
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneNativeObject.h"

#include <cairo.h>
#include <string.h>

typedef struct View
{
	double width, height;
	int pressed, focused;
} View;

static View sView;

static void Paint(void* cairo, double width, double height, void* context)
{
	const View* view = (const View*)context;
	cairo_t* cr = (cairo_t*)cairo;
	cairo_set_source_rgb(cr, 0, view->focused ? 0 : 0.8, view->focused ? 0.8 : 0);
	cairo_rectangle(cr, 0, 0, width, height);
	cairo_fill(cr);
}

static void Resize(double width, double height, void* context)
{
	View* view = (View*)context;
	view->width = width;
	view->height = height;
}

/* Places are logged as fractions of the view's size, whatever the window's scale. */
static int Pointer(int phase, double x, double y, void* context)
{
	static const char* const kPhases[] = {"down", "moved", "up"};
	View* view = (View*)context;
	const double u = view->width > 0 ? x / view->width : 0, v = view->height > 0 ? y / view->height : 0;
	if (kOrvaneNativePointerMoved == phase && !view->pressed)
	{
		return 0;
	}
	OrvaneLog("input: view pointer %s %.1f %.1f\n", kPhases[phase], u, v);
	if (kOrvaneNativePointerDown == phase)
	{
		view->pressed = u < 0.5;
		return view->pressed ? kOrvaneNativePointerTakenWithFocus : kOrvaneNativePointerIgnored;
	}
	if (kOrvaneNativePointerUp == phase)
	{
		view->pressed = 0;
	}
	return 0;
}

static int Key(const char* keyName, int isDown, void* context)
{
	(void)context;
	OrvaneLog("input: view key %s %s\n", isDown ? "down" : "up", keyName);
	return 0 != strcmp(keyName, "x");
}

static void Text(const char* utf8, void* context)
{
	(void)context;
	OrvaneLog("input: view text %s\n", utf8);
}

static void Focus(int hasFocus, void* context)
{
	((View*)context)->focused = hasFocus;
	OrvaneLog("input: view focus %d\n", hasFocus);
}

/* newView(x, y, width, height): the view, its top-left corner at (x, y). */
static int NewView(lua_State* L)
{
	OrvaneNativeView view;
	memset(&view, 0, sizeof(view));
	view.size = sizeof(view);
	view.context = &sView;
	view.paint = Paint;
	view.resize = Resize;
	view.pointer = Pointer;
	view.key = Key;
	view.text = Text;
	view.focus = Focus;
	return OrvanePushNativeObject(L, &view, (float)luaL_checknumber(L, 1), (float)luaL_checknumber(L, 2),
		(float)luaL_checknumber(L, 3), (float)luaL_checknumber(L, 4));
}

__attribute__((visibility("default"))) int luaopen_sdknative(lua_State* L)
{
	lua_newtable(L);
	lua_pushcfunction(L, NewView);
	lua_setfield(L, -2, "newView");
	return 1;
}

// Native views that a compiled plug-in supplies through OrvanePushNativeObject: refused sizes,
// placement, keys, painting, the focus and the view's release, seen through the plug-in's
// callbacks. The window's pointer and keys are tested through a compiled plug-in in a window.
#include "NativeGame.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "linux/Native/Vyr_LinuxDisplayObject.h"
#include "linux/Native/Vyr_LinuxNativeObject.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Native/Vyr_NativeViewsPainter.h"
#include "orvane/OrvaneNativeObject.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace
{

using VyrTest::NativeGame;

// What the plug-in saw: its size, key writes, and whether it was finalized.
struct PluginState
{
	double width = -1;
	double height = -1;
	int resizes = 0;
	int finalized = 0;
	double shade = 1.0;
	// Leaves its context with an unbalanced save, as a careless plug-in may.
	bool careless = false;
	// The focus callbacks it heard ("1 0 ..."), and where the pointer was.
	std::string focus;
	double pointerX = -1;
	double pointerY = -1;
};

void Paint(void* cairo, double width, double height, void* context)
{
	auto* state = static_cast<PluginState*>(context);
	auto* cr = static_cast<cairo_t*>(cairo);
	cairo_set_source_rgb(cr, state->shade, 0, 0);
	cairo_rectangle(cr, 0, 0, width / 2, height);
	cairo_fill(cr);
	if (state->careless)
	{
		cairo_save(cr);
		cairo_scale(cr, 0, 0);
	}
}

void Resize(double width, double height, void* context)
{
	auto* state = static_cast<PluginState*>(context);
	state->width = width;
	state->height = height;
	++state->resizes;
}

int Index(lua_State* L, const char* key, void* context)
{
	if (std::string(key) == "shade")
	{
		lua_pushnumber(L, static_cast<PluginState*>(context)->shade);
		return 1;
	}
	return 0;
}

int NewIndex(lua_State* L, const char* key, int valueIndex, void* context)
{
	if (std::string(key) == "shade")
	{
		static_cast<PluginState*>(context)->shade = lua_tonumber(L, valueIndex);
		return 1;
	}
	return 0;
}

void Finalize(void* context)
{
	++static_cast<PluginState*>(context)->finalized;
}

void Focus(int hasFocus, void* context)
{
	static_cast<PluginState*>(context)->focus += std::to_string(hasFocus) + " ";
}

int Pointer(int phase, double x, double y, void* context)
{
	auto* state = static_cast<PluginState*>(context);
	state->pointerX = x;
	state->pointerY = y;
	return kOrvaneNativePointerTaken;
}

OrvaneNativeView ViewOf(PluginState& state)
{
	OrvaneNativeView view{sizeof(OrvaneNativeView), &state, Paint, Resize, Index, NewIndex, Finalize};
	view.pointer = Pointer;
	view.focus = Focus;
	return view;
}

// A plug-in function: pushView(x, y, width, height) -> the object, or nothing.
int PushView(lua_State* L)
{
	const OrvaneNativeView view = ViewOf(*static_cast<PluginState*>(lua_touserdata(L, lua_upvalueindex(1))));
	return OrvanePushNativeObject(L, &view, float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)),
		float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)));
}

void Register(NativeGame& game, PluginState& state)
{
	lua_pushlightuserdata(game.L(), &state);
	lua_pushcclosure(game.L(), PushView, 1);
	lua_setglobal(game.L(), "pushView");
}

void Place(NativeGame& game)
{
	Vyr::Display& display = game.game.runtime->GetDisplay();
	Vyr::Matrix identity;
	display.GetStage().UpdateTransform(identity);
	display.GetStage().Prepare(display);
}

TEST(PluginNativeViewTest, ASizeNotAboveZeroOrABadRecordCreatesNothing)
{
	NativeGame game;
	PluginState state;
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case
	{
		float width;
		float height;
	};
	for (const Case& c : {Case{0, 10}, Case{10, 0}, Case{-5, 10}, Case{10, -1}, Case{nan, 10}, Case{10, nan}})
	{
		const OrvaneNativeView view = ViewOf(state);
		const int top = lua_gettop(game.L());
		EXPECT_EQ(0, OrvanePushNativeObject(game.L(), &view, 0, 0, c.width, c.height)) << c.width << "x" << c.height;
		EXPECT_EQ(top, lua_gettop(game.L()));
	}
	OrvaneNativeView wrongSize = ViewOf(state);
	for (uint64_t size : {uint64_t(0), uint64_t(48), uint64_t(64), uint64_t(96)})
	{
		wrongSize.size = size;
		EXPECT_EQ(0, OrvanePushNativeObject(game.L(), &wrongSize, 0, 0, 10, 10)) << size;
	}
	EXPECT_EQ(0, OrvanePushNativeObject(game.L(), nullptr, 0, 0, 10, 10));
	const OrvaneNativeView view = ViewOf(state);
	EXPECT_EQ(0, OrvanePushNativeObject(nullptr, &view, 0, 0, 10, 10));
	EXPECT_EQ(0, game.game.runtime->GetDisplay().GetStage().NumChildren());
	EXPECT_TRUE(game.game.platform.GetNativeViews().GetViews().empty());
	EXPECT_EQ(0, state.resizes);
	EXPECT_EQ(0, state.finalized) << "a view that was not taken is the plug-in's";
}

TEST(PluginNativeViewTest, TheViewIsPlacedResizedKeyedAndFinalizedOnce)
{
	// 320 x 480 content in a 640 x 960 window: two pixels per content unit.
	NativeGame game("", 640, 960);
	PluginState state;
	Register(game, state);
	// The corner, not the centre, is at (x, y), whatever the display's anchors.
	game.Run("view = pushView(10, 20, 100, 50)");
	ASSERT_EQ("60", game.Run("return view.x"));
	EXPECT_EQ("45", game.Run("return view.y"));
	ASSERT_EQ(1u, game.game.platform.GetNativeViews().GetViews().size());
	const Vyr::LinuxDisplayObject* object = game.game.platform.GetNativeViews().GetViews().back();
	Place(game);
	EXPECT_FLOAT_EQ(120.0f, object->GetView().centerX);
	EXPECT_FLOAT_EQ(90.0f, object->GetView().centerY);
	EXPECT_EQ(1, state.resizes);
	EXPECT_DOUBLE_EQ(200.0, state.width);
	EXPECT_DOUBLE_EQ(100.0, state.height);

	game.Run("view.width = 80");
	EXPECT_DOUBLE_EQ(160.0, state.width);
	EXPECT_DOUBLE_EQ(100.0, state.height);
	game.Run("view.x = 2000");
	Place(game);
	EXPECT_TRUE(object->GetView().hidden) << "off screen";
	game.Run("view.x = 100");
	Place(game);
	EXPECT_FALSE(object->GetView().hidden);
	EXPECT_FLOAT_EQ(200.0f, object->GetView().centerX);

	// The plug-in's keys first, then the native base's, then the display object's.
	game.Run("view.shade = 0.5");
	EXPECT_DOUBLE_EQ(0.5, state.shade);
	EXPECT_EQ("0.5", game.Run("return view.shade"));
	EXPECT_EQ("false", game.Run("return view.hasBackground"));
	game.Run("view.isVisible = false");
	EXPECT_TRUE(object->GetView().hidden);
	EXPECT_EQ("false", game.Run("return view.isVisible"));
	EXPECT_EQ("function", game.Run("return type(view.getNativeProperty)"));
	EXPECT_EQ("nil", game.Run("return view.noSuchKey"));

	EXPECT_EQ(0, state.finalized);
	game.Run("view:removeSelf(); view = nil; collectgarbage(); display._collectOrphans()");
	Place(game);
	EXPECT_TRUE(game.game.platform.GetNativeViews().GetViews().empty());
	EXPECT_EQ(1, state.finalized);
}

TEST(PluginNativeViewTest, ThePluginPaintsInItsFrameAtTheObjectsAlpha)
{
	NativeGame game;
	PluginState plugin;
	plugin.careless = true;
	Register(game, plugin);
	// The plug-in fills the left half of its frame red; a text field is painted after it.
	game.Run("view = pushView(60, 40, 100, 40)\n"
			 "field = native.newTextField(160, 300, 200, 40); field.text = 'WWWW'");
	Place(game);
	std::vector<uint8_t> pixels;
	const int width = 320;
	const int height = 480;
	auto at = [&](int x, int y)
	{ return pixels.data() + (size_t(y) * width + size_t(x)) * 4; };
	ASSERT_TRUE(
		Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, width, height, pixels));
	EXPECT_EQ(255, at(70, 60)[0]);
	EXPECT_EQ(0, at(70, 60)[1]);
	EXPECT_EQ(255, at(70, 60)[3]);
	EXPECT_EQ(0, at(150, 60)[3]) << "the right half is clear: no background";
	EXPECT_EQ(0, at(30, 60)[3]) << "outside the frame";
	// The plug-in's unbalanced context did not spoil the field painted after it.
	EXPECT_EQ(255, at(250, 300)[0]);
	EXPECT_EQ(255, at(250, 300)[3]);

	game.Run("view.alpha = 0.5");
	ASSERT_TRUE(
		Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, width, height, pixels));
	EXPECT_NEAR(128, at(70, 60)[3], 2) << "half the alpha";
	game.Run("view.hasBackground = true");
	ASSERT_TRUE(
		Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, width, height, pixels));
	EXPECT_NEAR(128, at(150, 60)[1], 2) << "a white background at half alpha (premultiplied)";
	EXPECT_NEAR(128, at(150, 60)[3], 2);
}

TEST(PluginNativeViewTest, TheKeyboardFocusComesAndGoesAndAnOlderRecordHearsNothing)
{
	// Two pixels per content unit: the pointer is in pixels from the frame's corner.
	NativeGame game("", 640, 960);
	PluginState state;
	Register(game, state);
	game.Run("view = pushView(10, 20, 100, 50)");
	Place(game);
	Vyr::LinuxNativeViews& views = game.game.platform.GetNativeViews();
	Vyr::LinuxNativeObject* view = views.GetViews().back()->AsPluginView();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ(kOrvaneNativePointerTaken, view->Pointer(kOrvaneNativePointerDown, 25, 43));
	EXPECT_DOUBLE_EQ(5.0, state.pointerX);
	EXPECT_DOUBLE_EQ(3.0, state.pointerY);

	game.Run("native.setKeyboardFocus(view)");
	EXPECT_EQ(view, views.GetPluginFocus());
	game.Run("native.setKeyboardFocus(view)");
	EXPECT_EQ("1 ", state.focus) << "told once";
	game.Run("native.setKeyboardFocus(nil)");
	EXPECT_EQ(nullptr, views.GetPluginFocus());
	EXPECT_EQ("1 0 ", state.focus);
	// A text field taking the keyboard ends the view's focus, and the view ends the field's.
	game.Run("field = native.newTextField(160, 300, 200, 40)\n"
			 "native.setKeyboardFocus(view)\n"
			 "native.setKeyboardFocus(field)");
	EXPECT_EQ("1 0 1 0 ", state.focus);
	EXPECT_EQ(nullptr, views.GetPluginFocus());
	EXPECT_NE(nullptr, views.GetFocus());
	game.Run("native.setKeyboardFocus(view)");
	EXPECT_EQ(nullptr, views.GetFocus());
	// A view that goes while it has the focus and the pointer keeps neither, and is not told.
	views.SetPointerCapture(view);
	game.Run("view:removeSelf(); view = nil; collectgarbage(); display._collectOrphans()");
	Place(game);
	EXPECT_EQ(1, state.finalized);
	EXPECT_EQ(nullptr, views.GetPluginFocus());
	EXPECT_EQ(nullptr, views.GetPointerCapture());
	EXPECT_EQ("1 0 1 0 1 ", state.focus);

	// A record without the input callbacks (56 bytes) is a view that hears nothing.
	PluginState older;
	OrvaneNativeView record = ViewOf(older);
	record.size = offsetof(OrvaneNativeView, pointer);
	ASSERT_EQ(1, OrvanePushNativeObject(game.L(), &record, 0, 0, 10, 10));
	lua_setglobal(game.L(), "older");
	Vyr::LinuxNativeObject* olderView = views.GetViews().back()->AsPluginView();
	ASSERT_NE(nullptr, olderView);
	EXPECT_EQ(1, older.resizes);
	EXPECT_EQ(kOrvaneNativePointerIgnored, olderView->Pointer(kOrvaneNativePointerDown, 5, 5));
	game.Run("native.setKeyboardFocus(older)");
	EXPECT_DOUBLE_EQ(-1.0, older.pointerX);
	EXPECT_EQ("", older.focus);
}

} // namespace

// The display library's shapes and lines: newCircle, newPolygon, newRect, newRoundedRect and
// newLine, and the readers that turn Lua values into paints.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Paint/Vyr_CameraPaint.h"
#include "Display/Paint/Vyr_CompositePaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectFactories.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Paint/Vyr_GradientPaint.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Lua/Vyr_Lua.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Builds circles, rectangles, polygons and lines from Lua arguments, and turns Lua numbers and
// tables into paints. The filled shapes go through PushFilled, which inserts the object before
// creating its paint, and are moved into place last; NewLine does the same steps itself with a
// stroke instead of a fill. ToPaint chooses a reader by the value's Lua type and its "type" field,
// and the composite reader calls ToPaint again for its two parts. The shape builders take the
// display's pending factory before they read their arguments.
constexpr uint32_t kOpaqueBlack = 0xFF000000;
// Composite paints inside composite paints, as deep as a script can sensibly nest them.
constexpr int kMaxCompositeDepth = 8;

// Without a display the pointer is empty, which lets ToColorPaint and ToPaint make a plain colour
// paint even then.
SharedPtr<TextureResource> DefaultTexture(Display* display)
{
	return display ? display->GetTextureFactory().GetDefault() : SharedPtr<TextureResource>();
}

// A numeric string such as "12" passes too; any other value raises a Lua error, and the call does
// not return.
float CheckFloat(lua_State* L, int index)
{
	return (float)luaL_checknumber(L, index);
}

// Inserts the new shape, then gives it the default fill.
int PushFilled(lua_State* L, Display& display, ShapeObject* shape, GroupObject* parent)
{
	if (0 == LuaLibDisplay::AssignParentAndPush(L, display, shape, parent))
	{
		return 0;
	}
	// Created only after insertion has succeeded, so a failed insertion has no paint to release.
	shape->SetFill(Paint::NewColor(DefaultTexture(&display), display.GetDefaults().GetFillColor()));
	return 1;
}

// [parent,] x, y, width, height of newRect and newRoundedRect; next is the argument after them.
struct BoxArguments
{
	GroupObject* parent;
	float x, y, width, height;
	int next;
};

BoxArguments ReadBox(lua_State* L)
{
	BoxArguments box;
	int next = 1;
	box.parent = LuaLibDisplay::OptionalParent(L, next);
	box.x = CheckFloat(L, next);
	box.y = CheckFloat(L, next + 1);
	box.width = CheckFloat(L, next + 2);
	box.height = CheckFloat(L, next + 3);
	// With a parent in slot 1 the box fills slots 2 to 5 and next is 6, where newRoundedRect finds
	// its radius; without one next is 5.
	box.next = next + 4;
	return box;
}

// Inserts the new shape, gives it the default fill and moves it to the box (legacy
// positions name the top-left corner).
int PushBox(lua_State* L, Display& display, ShapeObject* shape, const BoxArguments& box)
{
	float x = box.x;
	float y = box.y;
	if (display.GetDefaults().IsV1Compatibility())
	{
		// The shape is placed by its centre, so half the size is added: a 100 by 40 box at (10,
		// 20) is moved to (60, 40).
		x += box.width * 0.5f;
		y += box.height * 0.5f;
	}
	if (0 == PushFilled(L, display, shape, box.parent))
	{
		return 0;
	}
	shape->Translate(x, y);
	return 1;
}

// The shape on path, made by the pending factory when there is one.
ShapeObject* NewShape(Display& display, DisplayObjectFactories::Shape factory, ShapePath* path)
{
	return factory ? factory(display.GetAllocator(), path) : new ShapeObject(display.GetAllocator(), path);
}

// Inserts the new shape, gives it the default fill and moves it to (x, y).
int PushFilledAt(lua_State* L, Display& display, ShapeObject* shape, GroupObject* parent, float x, float y)
{
	if (0 == PushFilled(L, display, shape, parent))
	{
		return 0;
	}
	shape->Translate(x, y);
	return 1;
}

// Gives a named direction or an angle, not both: a number sets angle and leaves the direction at
// kDown. A missing field or an unknown name gives kDown with angle 0, and names are
// case-sensitive.
int GradientDirection(lua_State* L, int index, float& angle)
{
	angle = 0.f;
	lua_getfield(L, index, "direction");
	int direction = GradientPaint::kDown;
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		const char* name = lua_tostring(L, -1);
		direction = std::strcmp(name, "up") == 0 ? GradientPaint::kUp
			: std::strcmp(name, "right") == 0    ? GradientPaint::kRight
			: std::strcmp(name, "left") == 0     ? GradientPaint::kLeft
												 : GradientPaint::kDown;
	}
	else if (lua_type(L, -1) == LUA_TNUMBER)
	{
		angle = (float)lua_tonumber(L, -1);
	}
	// The name points into the string on the stack, so the pop waits until the comparisons are
	// done.
	lua_pop(L, 1);
	return direction;
}

} // namespace

Paint* LuaLibDisplay::ToColorPaint(lua_State* L, int index, bool isBytes, Display* display)
{
	return Paint::NewColor(DefaultTexture(display), ToColorArg(L, index, isBytes));
}

// Null without a display, for a value that is no table and for a type other than "gradient".
// ToPaint relies on the last case to turn down type names it does not know.
Paint* LuaLibDisplay::ToGradientPaint(lua_State* L, int index, Display* display)
{
	// The fields pushed below would shift a relative index such as -1, so it is made absolute
	// first.
	index = Lua::Normalize(L, index);
	if (!display || !lua_istable(L, index))
	{
		return nullptr;
	}
	lua_getfield(L, index, "type");
	const bool isGradient = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "gradient") == 0;
	lua_pop(L, 1);
	if (!isGradient)
	{
		return nullptr;
	}
	const bool isBytes = display->GetDefaults().IsV1Compatibility();
	// Passed by reference below, so opaque black stands wherever ReadColorTable writes nothing.
	uint32_t colors[2] = {kOpaqueBlack, kOpaqueBlack};
	const char* const fields[2] = {"color1", "color2"};
	for (int i = 0; i < 2; i++)
	{
		lua_getfield(L, index, fields[i]);
		ReadColorTable(L, -1, colors[i], isBytes);
		lua_pop(L, 1);
	}
	float angle = 0.f;
	const int direction = GradientDirection(L, index, angle);
	return GradientPaint::New(display->GetTextureFactory(), colors[0], colors[1], direction, angle);
}

Paint* LuaLibDisplay::ToCompositePaint(lua_State* L, int index, Display* display)
{
	// A table that holds itself as a paint would recurse without end.
	static int sDepth = 0;
	// The outermost call sees 0 and the eighth nested one sees 7; a ninth sees 8 and gives null,
	// which its parent then takes as that part.
	if (sDepth >= kMaxCompositeDepth)
	{
		return nullptr;
	}
	index = Lua::Normalize(L, index);
	Paint* paints[2] = {nullptr, nullptr};
	const char* const fields[2] = {"paint1", "paint2"};
	// Raised only while the two parts are read, because ToPaint can come back here through either
	// of them.
	++sDepth;
	for (int i = 0; i < 2; i++)
	{
		lua_getfield(L, index, fields[i]);
		// Only tables are read as parts; a plain number, which ToPaint itself would accept as a
		// colour, becomes null here.
		paints[i] = lua_istable(L, -1) ? ToPaint(L, -1, display) : nullptr;
		lua_pop(L, 1);
	}
	--sDepth;
	return CompositePaint::New(paints[0], paints[1]);
}

// Uses nothing from the Lua value. Null results when there is no display or the texture factory
// has no valid video texture.
Paint* LuaLibDisplay::ToCameraPaint(lua_State*, int, Display* display)
{
	if (!display)
	{
		return nullptr;
	}
	SharedPtr<TextureResource> texture = display->GetTextureFactory().GetVideoTexture();
	return texture.IsValid() ? new CameraPaint(texture) : nullptr;
}

Paint* LuaLibDisplay::ToPaint(lua_State* L, int index, Display* display)
{
	index = Lua::Normalize(L, index);
	// The display is tested first, so a null one is never dereferenced and simply means that
	// colours are not read as bytes.
	const bool isBytes = display && display->GetDefaults().IsV1Compatibility();
	switch (lua_type(L, index))
	{
	case LUA_TNUMBER:
		// A lone number is read with bytes off, even in legacy mode.
		return ToColorPaint(L, index, false, display);
	case LUA_TTABLE:
	{
		lua_getfield(L, index, "type");
		const char* type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
		// The names are compared before the pop, while the string is still on the stack;
		// afterwards type serves only as a null test.
		const bool isImage = type && std::strcmp(type, "image") == 0;
		const bool isComposite = type && std::strcmp(type, "composite") == 0;
		const bool isCamera = type && std::strcmp(type, "camera") == 0;
		lua_pop(L, 1);
		if (isImage)
		{
			return ToImagePaint(L, index, display);
		}
		if (isComposite)
		{
			return ToCompositePaint(L, index, display);
		}
		if (isCamera)
		{
			return ToCameraPaint(L, index, display);
		}
		// Every other string type goes to the gradient reader, which gives null unless it is
		// "gradient".
		if (type)
		{
			return ToGradientPaint(L, index, display);
		}
		// An empty table means no paint rather than a black one.
		if (lua_objlen(L, index) < 1)
		{
			return nullptr;
		}
		uint32_t color = kOpaqueBlack;
		ReadColorTable(L, index, color, isBytes);
		return Paint::NewColor(DefaultTexture(display), color);
	}
	default:
		return nullptr;
	}
}

int LuaLibDisplay::NewCircle(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Shape>(display.TakePendingObjectFactory());
	int next = 1;
	GroupObject* parent = OptionalParent(L, next);
	const float x = CheckFloat(L, next);
	const float y = CheckFloat(L, next + 1);
	const float radius = CheckFloat(L, next + 2);
	ShapeObject* shape = NewShape(display, factory, ShapePath::NewCircle(display.GetAllocator(), radius));
	// x and y are used as given in both modes; unlike the boxes, a circle gets no legacy corner
	// shift.
	return PushFilledAt(L, display, shape, parent, x, y);
}

int LuaLibDisplay::NewRect(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Rect>(display.TakePendingObjectFactory());
	const BoxArguments box = ReadBox(L);
	ShapeObject* rect = factory ? factory(display.GetAllocator(), box.width, box.height)
								: RectObject::NewRect(display.GetAllocator(), box.width, box.height);
	return PushBox(L, display, rect, box);
}

int LuaLibDisplay::NewRoundedRect(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Shape>(display.TakePendingObjectFactory());
	const BoxArguments box = ReadBox(L);
	// Read before the path is created, so a bad radius raises its error with nothing allocated
	// here.
	const float radius = CheckFloat(L, box.next);
	ShapeObject* shape =
		NewShape(display, factory, ShapePath::NewRoundedRect(display.GetAllocator(), box.width, box.height, radius));
	return PushBox(L, display, shape, box);
}

int LuaLibDisplay::NewPolygon(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Shape>(display.TakePendingObjectFactory());
	int next = 1;
	GroupObject* parent = OptionalParent(L, next);
	const float x = CheckFloat(L, next);
	const float y = CheckFloat(L, next + 1);
	const int vertices = next + 2;
	if (!lua_istable(L, vertices))
	{
		return luaL_argerror(L, vertices, "ERROR: display.newPolygon() expected an array of vertices");
	}
	// The optional flag follows the vertices; when it is absent it reads as false and the points
	// are pairs.
	const bool hasZ = lua_toboolean(L, vertices + 1) != 0;
	const int stride = hasZ ? 3 : 2;
	ShapePath* path = ShapePath::NewPolygon(display.GetAllocator());
	auto* tesselator = static_cast<TesselatorPolygon*>(path->GetTesselator());
	VertexArray& points = tesselator->GetPoints();
	// Integer division drops an incomplete last point: 9 numbers make 4 points as pairs or 3 as
	// triples.
	const int count = (int)lua_objlen(L, vertices) / stride;
	// The z of each point; the triangulation lists which point each of its vertices came from.
	Array<float>* zValues = hasZ ? path->GetFillArrays().GetFloatArray(TesselatorMesh::GetCacheKey(), true) : nullptr;
	if (hasZ)
	{
		tesselator->SetIndexList(path->GetFillArrays().GetUInt32Array(TesselatorPolygon::GetCacheKey(), true));
	}
	Rect bounds;
	for (int i = 0; i < count; i++)
	{
		// Lua arrays start at 1: with a stride of 3, the point at i = 1 reads entries 4 and 5, and
		// its z from entry 6.
		lua_rawgeti(L, vertices, stride * i + 1);
		lua_rawgeti(L, vertices, stride * i + 2);
		// y was pushed last, so it is at -1 and x at -2. An entry that is not a number reads as 0.
		const Vertex2 point = {(float)lua_tonumber(L, -2), (float)lua_tonumber(L, -1)};
		lua_pop(L, 2);
		points.Append(point);
		bounds.Union(point.x, point.y);
		if (zValues)
		{
			lua_rawgeti(L, vertices, stride * i + 3);
			zValues->Append((float)lua_tonumber(L, -1));
			lua_pop(L, 1);
		}
	}
	if (!bounds.IsEmpty())
	{
		// The contour is centred on the object's origin.
		const float cx = 0.5f * (bounds.xMin + bounds.xMax);
		const float cy = 0.5f * (bounds.yMin + bounds.yMax);
		// Points spanning x 0 to 100 and y 20 to 60 have their centre at (50, 40), so the corner
		// (0, 20) becomes (-50, -20). The z values are not shifted.
		for (Vertex2& point : points)
		{
			point.x -= cx;
			point.y -= cy;
		}
	}
	// The points were changed in place through the reference, so the tesselator is told before a
	// shape takes the path.
	tesselator->Invalidate();
	// Because of the centring, x and y say where the middle of the contour's bounds goes, whatever
	// coordinates the vertices had.
	const int pushed = PushFilledAt(L, display, NewShape(display, factory, path), parent, x, y);
	if (pushed && display.GetDefaults().IsV1Compatibility())
	{
		OrvaneLuaWarning(L, "display.newPolygon() is only supported in graphics 2.0. Your mileage may vary in graphicsCompatibility 1.0 mode");
	}
	return pushed;
}

int LuaLibDisplay::NewLine(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Line>(display.TakePendingObjectFactory());
	int next = 1;
	GroupObject* parent = OptionalParent(L, next);
	// Counts coordinates, not points: newLine(group, 0, 0, 50, 50) has 5 arguments with next at 2,
	// which gives 4.
	const int count = lua_gettop(L) - next + 1;
	// Parity is tested first, so 3 coordinates get this message and 2 get the one about the
	// minimum.
	if (count % 2 != 0)
	{
		return luaL_error(L, "ERROR: display.newLine() requires an even number of vertices (got %d)", count);
	}
	if (count < 4)
	{
		return luaL_error(L, "ERROR: display.newLine() requires at least 4 vertices (got %d)", count);
	}
	const float x1 = CheckFloat(L, next);
	const float y1 = CheckFloat(L, next + 1);
	auto* path = new OpenPath(display.GetAllocator());
	path->Insert(-1, Vertex2{0, 0});
	for (int i = next + 2; i + 1 < next + count; i += 2)
	{
		// Points are stored relative to the first: for (10, 10) and (60, 30) the path holds (0, 0)
		// and (50, 20), and the Translate by (10, 10) below restores the given positions.
		path->Insert(-1, Vertex2{CheckFloat(L, i) - x1, CheckFloat(L, i + 1) - y1});
	}
	LineObject* line = factory ? factory(display.GetAllocator(), path) : new LineObject(display.GetAllocator(), path);
	if (0 == AssignParentAndPush(L, display, line, parent))
	{
		return 0;
	}
	line->Translate(x1, y1);
	line->SetStrokeWidth(1);
	// A line gets a stroke in the default line colour and no fill, which is why it does not go
	// through PushFilled.
	line->SetStroke(Paint::NewColor(DefaultTexture(&display), display.GetDefaults().GetLineColor()));
	return 1;
}

} // namespace Vyr

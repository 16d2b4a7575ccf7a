// physics.addBody and physics.removeBody: a kit body for a display object, one fixture per
// element table (or one shaped from the object), numbered from 1.

#include "Physics/Lua/Vyr_LuaLibPhysics.h"

#include "Core/Vyr_Rect.h"
#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Paint/Vyr_ImageSheetPaint.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Physics/Vyr_ConvexSplitter.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Renderer/Vyr_Texture.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Vyr
{

namespace
{

// Carries what the helpers below share while one addBody call fills one body. The offset is in
// pixels and is added before the division by scale; the shapes handed to Add are already in
// metres. The Lua state and the body are borrowed, so a builder must not outlive the call that
// made it.
struct BodyBuilder
{
	lua_State* L;
	b2Body& body;
	float scale;
	b2Vec2 offset;
	// Number given to the next fixture. Add only stamps it; the callers advance it, which lets
	// several edges of a chain share one number while separate shapes get their own.
	int element;

	// With a scale of 30 and an offset of 10, x = 50 becomes (50 + 10) / 30 = 2 metres.
	b2Vec2 ToMetres(float x, float y) const { return b2Vec2((x + offset.x) / scale, (y + offset.y) / scale); }

	// False, with a message, when the kit could not give the body a mass with this shape.
	bool Add(const b2Shape& shape, b2FixtureDef def)
	{
		// The check has to run before CreateFixture, because it judges the body together with the
		// shape about to be added. It also depends on the body's current type, so the type must be
		// settled first.
		if (!PhysicsKit::MassIsSafe(body, &shape, def.density, body.GetType() == b2_dynamicBody, body.IsFixedRotation()))
		{
			OrvaneLuaError(L, "physics.addBody() of an element too large, too heavy, too light or too far from the body's origin "
							  "for its size has been rejected.");
			return false;
		}
		// def is a by-value copy, so the caller's fixture settings stay reusable for further
		// shapes. The kit clones the shape in CreateFixture, which is why callers can pass shapes
		// that live on their stack.
		def.shape = &shape;
		def.restitutionThreshold = PhysicsKit::GetVelocityThreshold();
		PhysicsKit::SetElement(def, element);
		body.CreateFixture(&def);
		return true;
	}
};

// An absent or non-numeric field reads as 0, because lua_tonumber gives 0 for it. Callers that
// must tell a missing field from a real 0 ask FieldIsNumber first. The stack is left as it was
// found.
float FieldNumber(lua_State* L, int index, const char* key)
{
	lua_getfield(L, index, key);
	float value = float(lua_tonumber(L, -1));
	lua_pop(L, 1);
	return value;
}

// Numeric strings count as numbers here, as they do for lua_tonumber, so both helpers agree on
// what is readable.
bool FieldIsNumber(lua_State* L, int index, const char* key)
{
	lua_getfield(L, index, key);
	bool isNumber = lua_isnumber(L, -1) != 0;
	lua_pop(L, 1);
	return isNumber;
}

// A filter field as an integer, whose low 16 bits the kit keeps; 0 for a number out of range.
int64_t FieldBits(lua_State* L, int index, const char* key)
{
	lua_getfield(L, index, key);
	double value = lua_tonumber(L, -1);
	lua_pop(L, 1);
	// The bound stays below 2^63, since converting a larger double to int64_t is undefined; NaN
	// fails the comparison and gives 0 too. The callers' casts then keep the low bits: 65537
	// becomes 1 and -1 becomes 65535 in a uint16.
	return std::fabs(value) < 9.0e18 ? int64_t(value) : 0;
}

b2FixtureDef DefaultFixture()
{
	b2FixtureDef def;
	def.density = 0.01f;
	def.friction = 0.3f;
	def.restitution = 0.5f;
	return def;
}

// Finite and small enough for the kit's arithmetic; a number beyond that is named.
bool IsModestField(lua_State* L, float value, const char* key)
{
	// Only finite numbers that are too large get the warning; NaN and infinity are turned down
	// silently by the last return.
	if (std::isfinite(value) && !PhysicsKit::IsModest(value))
	{
		OrvaneLuaWarning(L, "physics.addBody() ignores a \"%s\" beyond %g, more than the physics kit can hold", key,
			double(PhysicsKit::kMaxMagnitude));
		return false;
	}
	return std::isfinite(value);
}

// The element's fixture keys; numbers that are not finite (or beyond the kit's range) keep the
// default.
b2FixtureDef ReadFixture(lua_State* L, int index)
{
	b2FixtureDef def = DefaultFixture();
	float density = FieldNumber(L, index, "density");
	// Zero, negative and absent densities all fail this test and leave the default of 0.01 in
	// place.
	if (density > 0.0f && IsModestField(L, density, "density"))
	{
		def.density = density;
	}
	float friction = FieldNumber(L, index, "friction");
	// Unlike density, friction and bounce are always overwritten: an absent one reads as 0 and is
	// stored as 0. The 0.3 and 0.5 defaults therefore reach only a body added without an element
	// table.
	def.friction = friction >= 0.0f && IsModestField(L, friction, "friction") ? friction : 0.0f;
	float bounce = FieldNumber(L, index, "bounce");
	def.restitution = bounce >= 0.0f && IsModestField(L, bounce, "bounce") ? bounce : 0.0f;
	lua_getfield(L, index, "isSensor");
	def.isSensor = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	lua_getfield(L, index, "filter");
	if (lua_istable(L, -1))
	{
		int filter = lua_gettop(L);
		// Each filter field is tested on its own, so a partial table changes just the fields it
		// names and the others keep the kit's defaults.
		if (FieldIsNumber(L, filter, "categoryBits"))
		{
			def.filter.categoryBits = uint16(FieldBits(L, filter, "categoryBits"));
		}
		if (FieldIsNumber(L, filter, "maskBits"))
		{
			def.filter.maskBits = uint16(FieldBits(L, filter, "maskBits"));
		}
		if (FieldIsNumber(L, filter, "groupIndex"))
		{
			def.filter.groupIndex = int16(FieldBits(L, filter, "groupIndex"));
		}
	}
	lua_pop(L, 1);
	return def;
}

// The flat array x1, y1, x2, y2, ... at index, in metres; an odd last number is ignored.
std::vector<b2Vec2> ReadPoints(const BodyBuilder& builder, int index)
{
	lua_State* L = builder.L;
	std::vector<b2Vec2> points;
	int count = int(lua_objlen(L, index)) / 2;
	for (int i = 0; i < count; ++i)
	{
		lua_rawgeti(L, index, 2 * i + 1);
		lua_rawgeti(L, index, 2 * i + 2);
		points.push_back(builder.ToMetres(float(lua_tonumber(L, -2)), float(lua_tonumber(L, -1))));
		lua_pop(L, 2);
	}
	return points;
}

void AddChain(BodyBuilder& builder, const std::vector<b2Vec2>& points, bool loop, const b2FixtureDef& def,
	const char* tooFew)
{
	std::vector<b2EdgeShape> edges;
	// A closed chain needs three points to enclose anything, while an open one needs only two for
	// a single edge.
	if (points.size() < (loop ? 3u : 2u))
	{
		OrvaneLuaError(builder.L, "%s", tooFew);
		return;
	}
	if (!PhysicsKit::MakeChain(points.data(), int(points.size()), loop, edges))
	{
		OrvaneLuaError(builder.L, "physics.addBody() of a \"chain\" with points closer than %g pixels, or not "
								  "finite, has been rejected.",
			double(b2_linearSlop * builder.scale));
		return;
	}
	// One element, however many edges carry it; edges have no mass.
	for (const b2EdgeShape& edge : edges)
	{
		// The result is not checked: Add has already reported a refused edge, and the remaining
		// edges are still tried.
		builder.Add(edge, def);
	}
	++builder.element;
}

// Tests the object's property table and guards the static_cast to LineObject in the callers, so it
// must be called before each such cast.
bool IsLine(const DisplayObject& object)
{
	return LuaProxyVTable::Extends(object.GetProxyVTable(), LuaLineObjectProxyVTable::Constant());
}

// What a line covers: its points and half its stroke on every side. Its drawing bounds are
// padded beyond the stroke, and its points start at its origin rather than around it.
Rect LineExtent(const LineObject& line)
{
	Rect extent;
	const VertexArray& points = line.GetPath().GetPoints();
	for (int i = 0; i < points.Length(); ++i)
	{
		extent.Union(points[i].x, points[i].y);
	}
	// A negative stroke width counts as 0. Points (0, 0) and (100, 50) with a stroke of 4 give an
	// extent from (-2, -2) to (102, 52).
	const float half = std::fmax(line.GetStrokeWidth(), 0.0f) * 0.5f;
	return extent.IsEmpty() ? extent : extent.Inflate(half);
}

// The object's own rectangle, centred on its offset; a line's where its stroke is.
bool AddDefaultBox(BodyBuilder& builder, DisplayObject& object, const b2FixtureDef& def)
{
	Rect bounds;
	b2Vec2 center = builder.offset;
	// Only a body added without an element table gets here with a line; AddElement turns a line
	// into a chain before it falls back to this box.
	if (IsLine(object))
	{
		bounds = LineExtent(static_cast<LineObject&>(object));
		if (!bounds.IsEmpty())
		{
			// The points are relative to the line's origin, so the box has to move to the middle
			// of the extent. An extent from (-2, -2) to (102, 52) adds (50, 25).
			center += b2Vec2(0.5f * (bounds.xMin + bounds.xMax), 0.5f * (bounds.yMin + bounds.yMax));
		}
	}
	else
	{
		object.GetSelfBounds(bounds);
	}
	// Empty bounds become a size of 0, which MakeBox refuses, so the object ends in the warning
	// below rather than in a bogus box.
	float width = bounds.IsEmpty() ? 0.0f : bounds.Width();
	float height = bounds.IsEmpty() ? 0.0f : bounds.Height();
	b2PolygonShape box;
	// MakeBox takes half sizes in metres: a width of 60 pixels at a scale of 30 is passed as 1.
	if (!PhysicsKit::MakeBox(width * 0.5f / builder.scale, height * 0.5f / builder.scale,
			b2Vec2(center.x / builder.scale, center.y / builder.scale), 0.0f, box))
	{
		OrvaneLuaWarning(builder.L, "physics.addBody() of an object with no area gives its body no fixture");
		return false;
	}
	if (builder.Add(box, def))
	{
		++builder.element;
	}
	return true;
}

bool IsShape(const DisplayObject& object)
{
	return LuaProxyVTable::Extends(object.GetProxyVTable(), LuaShapeObjectProxyVTable::Constant());
}

// The size of the image the outline was traced from: the object's image-sheet frame in
// texture pixels, its bitmap, else itself.
ConvexSplitter::Point ImageSize(DisplayObject& object, float width, float height)
{
	// Objects that are not shapes have no fill to look at, so they go straight to the fallback on
	// their own size.
	Paint* fill = IsShape(object) ? static_cast<ShapeObject&>(object).GetFill() : nullptr;
	auto* sheetPaint = fill ? static_cast<ImageSheetPaint*>(fill->AsPaint(Paint::kImageSheet)) : nullptr;
	const ImageSheetFrame* frame = sheetPaint ? sheetPaint->GetFrame() : nullptr;
	// The sheet's width and height are divisors below, so both must be positive.
	if (frame && frame->fSheet->GetWidth() > 0 && frame->fSheet->GetHeight() > 0)
	{
		const ImageSheet& sheet = *frame->fSheet;
		// Converts the frame from sheet units to texture pixels and drops the fraction. A frame 50
		// wide on a sheet 100 wide with a texture of 200 pixels gives 50 * 200 / 100 = 100.
		return {float(int(double(frame->fWidth) * sheet.GetTexturePixelWidth() / sheet.GetWidth())),
			float(int(double(frame->fHeight) * sheet.GetTexturePixelHeight() / sheet.GetHeight()))};
	}
	// An image-sheet paint is excluded, because its texture holds the whole sheet and that size
	// would be wrong for one frame.
	Texture* texture = fill && fill->AsPaint(Paint::kBitmap) && !fill->AsPaint(Paint::kImageSheet)
		? fill->GetTexture()
		: nullptr;
	if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0)
	{
		return {float(texture->GetWidth()), float(texture->GetHeight())};
	}
	return {float(int(width)), float(int(height))};
}

// Reads the points as raw image pixels instead of through ReadPoints, since they must be scaled
// from the image to the object before they can become metres.
void AddOutline(BodyBuilder& builder, DisplayObject& object, int index, const b2FixtureDef& def)
{
	lua_State* L = builder.L;
	ConvexSplitter::Polygon points;
	int count = int(lua_objlen(L, index)) / 2;
	for (int i = 0; i < count; ++i)
	{
		lua_rawgeti(L, index, 2 * i + 1);
		lua_rawgeti(L, index, 2 * i + 2);
		points.push_back({float(lua_tonumber(L, -2)), float(lua_tonumber(L, -1))});
		lua_pop(L, 2);
	}
	Rect bounds;
	object.GetSelfBounds(bounds);
	float width = bounds.IsEmpty() ? 0.0f : bounds.Width();
	float height = bounds.IsEmpty() ? 0.0f : bounds.Height();
	ConvexSplitter::Point image = ImageSize(object, width, height);
	// The negated comparisons also turn away NaN, and they protect the divisions by the image size
	// below. Nothing has been added to the body when this fails.
	if (ConvexSplitter::CheckOutline(points) != ConvexSplitter::kUsable || !(image.x > 0.0f) || !(image.y > 0.0f))
	{
		OrvaneLuaError(L, "physics.addBody() : invalid \"outline\"");
		return;
	}
	// Outline points count from the image's corner; taking off half the image puts its centre on
	// the offset.
	ConvexSplitter::Point origin{builder.offset.x - image.x * 0.5f, builder.offset.y - image.y * 0.5f};
	// Metres per image pixel: an object 100 wide with an image of 200 pixels, at 50 pixels per
	// metre, gives 100 / 200 / 50 = 0.01.
	ConvexSplitter::Point scale{width / image.x / builder.scale, height / image.y / builder.scale};
	ConvexSplitter::AddOutlineFixtures(
		builder.body, def, &builder,
		[](b2Body&, const b2FixtureDef& piece, void* context)
		{
			auto& self = *static_cast<BodyBuilder*>(context);
			if (self.Add(*piece.shape, piece))
			{
				++self.element;
			}
		},
		points, origin, scale);
}

// The first key that fits wins, in the order shape, box, chain, radius, outline; an element with
// both a box and a radius becomes a box. With none of them the object itself decides: a closed
// chain for a polygon on a static body, an open chain for a line, else a box.
void AddElement(BodyBuilder& builder, DisplayObject& object, int index)
{
	lua_State* L = builder.L;
	// This raises a Lua error and does not return when the argument is not a table.
	luaL_checktype(L, index, LUA_TTABLE);
	b2FixtureDef def = ReadFixture(L, index);
	lua_getfield(L, index, "shape");
	if (lua_istable(L, -1))
	{
		std::vector<b2Vec2> points = ReadPoints(builder, lua_gettop(L));
		lua_pop(L, 1);
		b2PolygonShape polygon;
		if (points.size() < 3)
		{
			OrvaneLuaError(L, "physics.addBody() with a \"shape\" requires at least 3 vertices.");
		}
		else if (!PhysicsKit::MakePolygon(points.data(), int(points.size()), polygon))
		{
			OrvaneLuaError(L, "physics.addBody() of a \"shape\" with no area, or nearly no area, has been rejected.");
		}
		else if (builder.Add(polygon, def))
		{
			++builder.element;
		}
		return;
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "box");
	if (lua_istable(L, -1))
	{
		int box = lua_gettop(L);
		float s = builder.scale;
		b2Vec2 center(builder.offset.x / s, builder.offset.y / s);
		// The two fields replace the centre together, measured from the body's origin without the
		// offset; one alone is ignored.
		if (FieldIsNumber(L, box, "x") && FieldIsNumber(L, box, "y"))
		{
			center.Set(FieldNumber(L, box, "x") / s, FieldNumber(L, box, "y") / s);
		}
		b2PolygonShape shape;
		// The angle is given in degrees, so 90 becomes about 1.571 radians. The box table must
		// stay on the stack until these fields are read.
		bool made = PhysicsKit::IsFinite(center) &&
			PhysicsKit::MakeBox(FieldNumber(L, box, "halfWidth") / s, FieldNumber(L, box, "halfHeight") / s, center,
				float(double(FieldNumber(L, box, "angle")) * M_PI / 180.0), shape);
		lua_pop(L, 1);
		if (!made)
		{
			OrvaneLuaError(L, "physics.addBody() of a \"box\" needs a positive halfWidth and halfHeight and finite "
							  "numbers; it has been rejected.");
			return;
		}
		if (builder.Add(shape, def))
		{
			++builder.element;
		}
		return;
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "chain");
	if (lua_istable(L, -1))
	{
		std::vector<b2Vec2> points = ReadPoints(builder, lua_gettop(L));
		lua_pop(L, 1);
		lua_getfield(L, index, "connectFirstAndLastChainVertex");
		// Only a real true closes the chain; other values that Lua treats as true, such as 1,
		// leave it open.
		bool loop = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
		lua_pop(L, 1);
		AddChain(builder, points, loop, def, "physics.addBody() with a \"chain\" requires at least 3 vertices.");
		return;
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "radius");
	if (lua_isnumber(L, -1))
	{
		float radius = float(lua_tonumber(L, -1)) / builder.scale;
		lua_pop(L, 1);
		b2CircleShape circle;
		// A negative radius is replaced by 0.0625 metres, whatever the scale.
		circle.m_radius = radius < 0.0f ? 0.0625f : radius;
		circle.m_p.Set(builder.offset.x / builder.scale, builder.offset.y / builder.scale);
		// Written as a negated comparison so that a NaN radius is refused as well.
		if (!(circle.m_radius <= PhysicsKit::kMaxCoordinate) || !PhysicsKit::IsFinite(circle.m_p))
		{
			OrvaneLuaError(L, "physics.addBody() of a \"radius\" that is not finite has been rejected.");
			return;
		}
		if (builder.Add(circle, def))
		{
			++builder.element;
		}
		return;
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "outline");
	if (lua_istable(L, -1))
	{
		// The outline table is read inside the call, so it is popped only afterwards.
		AddOutline(builder, object, lua_gettop(L), def);
		lua_pop(L, 1);
		return;
	}
	lua_pop(L, 1);
	TesselatorShape* tesselator = IsShape(object) ? static_cast<ShapeObject&>(object).GetPath().GetTesselator() : nullptr;
	// The body's type is read here, so it must be set before elements are added. On a dynamic or
	// kinematic body the same polygon falls through to the box.
	if (builder.body.GetType() == b2_staticBody && tesselator && tesselator->GetType() == Tesselator::kPolygon)
	{
		std::vector<b2Vec2> points;
		for (const Vertex2& p : static_cast<TesselatorPolygon*>(tesselator)->GetPoints())
		{
			points.push_back(builder.ToMetres(p.x, p.y));
		}
		AddChain(builder, points, true, def, "physics.addBody() with a \"chain\" requires at least 3 vertices.");
		return;
	}
	if (IsLine(object))
	{
		// A line's edges have no mass, so the body becomes static whatever type the caller asked
		// for. The change applies to the whole body, including elements added after this one.
		builder.body.SetType(b2_staticBody);
		std::vector<b2Vec2> points;
		const VertexArray& line = static_cast<LineObject&>(object).GetPath().GetPoints();
		for (int i = 0; i < line.Length(); ++i)
		{
			points.push_back(builder.ToMetres(line[i].x, line[i].y));
		}
		AddChain(builder, points, false, def, "physics.addBody() with a LineObject requires at least 2 vertices.");
		return;
	}
	AddDefaultBox(builder, object, def);
}

} // namespace

namespace LuaLibPhysics
{

// Takes the object, an optional type, then any number of element tables, and returns a boolean.
// The checks that can refuse the call come before the body is created, so a false result leaves
// nothing behind.
int AddBody(lua_State* L)
{
	if (!CheckWorld(L, "physics.addBody()"))
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	// An object that already has extensions is refused without a message, so a second addBody does
	// not replace the first body.
	if (!object || object->GetExtensions())
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	// The stage outlives the world's display objects, so the world could not let it go.
	const GroupObject* group = object->AsGroupObject();
	if (group && static_cast<const DisplayObject*>(group->GetStagePointer()) == object)
	{
		OrvaneLuaWarning(L, "physics.addBody() cannot give the stage a body");
		lua_pushboolean(L, 0);
		return 1;
	}
	PhysicsWorld& world = GetWorld(L);
	const float scale = world.GetPixelsPerMeter();
	const Transform& transform = object->GetTransform();
	b2Vec2 position(transform.GetX() / scale, transform.GetY() / scale);
	float angle = float(double(transform.GetRotation()) * M_PI / 180.0);
	if (!PhysicsKit::IsFinite(position) || !PhysicsKit::IsFinite(angle))
	{
		OrvaneLuaError(L, "physics.addBody() requires an object at a finite position and rotation");
		lua_pushboolean(L, 0);
		return 1;
	}
	// Kept in pixels, like the builder's offset; it moves the shapes within the body, not the body
	// itself.
	Vertex2 offset = object->ShouldOffsetWithAnchor() ? object->GetAnchorOffset() : Vertex2{0, 0};
	// A group of trimmed frames draws around the centre of its bounds.
	const StageObject* stage = object->GetStage();
	if (group && stage && stage->GetDisplay().GetDefaults().IsImageSheetFrameTrimCorrected())
	{
		Rect bounds;
		object->GetSelfBounds(bounds);
		if (bounds.NotEmpty())
		{
			// Bounds from 0 to 40 move the shapes by 20.
			offset.x += 0.5f * (bounds.xMin + bounds.xMax);
			offset.y += 0.5f * (bounds.yMin + bounds.yMax);
		}
	}
	b2BodyDef def;
	def.type = b2_dynamicBody;
	def.position = position;
	def.angle = angle;
	b2Body* body = world.GetWorld()->CreateBody(&def);
	auto* adapter = new PhysicsBody(world, *body, *object);
	// Gives the way back from the kit's body to its adapter, which in turn was built with the body
	// and the object.
	body->GetUserData().pointer = reinterpret_cast<uintptr_t>(adapter);

	int first = 2;
	// A number is accepted too, and lua_tostring turns it into text. Any text other than "static"
	// or "kinematic" leaves the body dynamic.
	if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER)
	{
		const char* type = lua_tostring(L, 2);
		body->SetType(std::strcmp(type, "static") == 0 ? b2_staticBody
				: std::strcmp(type, "kinematic") == 0  ? b2_kinematicBody
													   : b2_dynamicBody);
		first = 3;
	}
	// Owned by the object from here, so an error raised by a bad element leaves no stray body.
	object->InitExtensions();
	// The extensions were null on entry, so InitExtensions has to come before this line.
	object->GetExtensions()->SetBody(adapter);
	BodyBuilder builder{L, *body, scale, b2Vec2(offset.x, offset.y), 1};
	// Only the first argument after the type chooses between elements and the default box. Once it
	// is a table, a later argument that is not one raises an error in AddElement.
	if (lua_istable(L, first))
	{
		for (int i = first; i <= lua_gettop(L); ++i)
		{
			AddElement(builder, *object, i);
		}
	}
	else
	{
		AddDefaultBox(builder, *object, DefaultFixture());
	}
	// True means that the body exists; elements that were refused have been reported but do not
	// change the result.
	lua_pushboolean(L, 1);
	return 1;
}

int RemoveBody(lua_State* L)
{
	if (!CheckWorld(L, "physics.removeBody()"))
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (!object)
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	// An argument that is not a display object fails silently above, while a display object
	// without extensions gets a warning.
	if (!object->GetExtensions())
	{
		OrvaneLuaWarning(L, "physics.removeBody() given a display object that is not a physics object");
		lua_pushboolean(L, 0);
		return 1;
	}
	// AddBody handed the body to the extensions, so releasing them is the whole removal; nothing
	// here touches the kit's body directly.
	object->ReleaseExtensions();
	lua_pushboolean(L, 1);
	return 1;
}

} // namespace LuaLibPhysics

} // namespace Vyr

// physics.rayCast, physics.reflectRay and physics.queryRegion: questions about the world that
// leave it as it is, answered with the display objects of the fixtures found.

#include "Physics/Lua/Vyr_LuaLibPhysics.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Vyr
{

namespace
{

// Null when the fixture's body has no PhysicsBody or that has no display object; both callbacks
// leave such fixtures out, so the pushing code can dereference without a test.
DisplayObject* ObjectOf(const b2Fixture& fixture)
{
	PhysicsBody* body = PhysicsKit::GetBody(*fixture.GetBody());
	return body ? body->GetDisplayObject() : nullptr;
}

struct Hit
{
	DisplayObject* object;
	b2Vec2 point;
	b2Vec2 normal;
	// Share of the way from the ray's start to its end, so it needs no scaling to pixels.
	float fraction;
};

// Leaves one new table on top of the stack for the caller's lua_setfield to take.
void PushXY(lua_State* L, float x, float y)
{
	lua_createtable(L, 0, 2);
	lua_pushnumber(L, x);
	lua_setfield(L, -2, "x");
	lua_pushnumber(L, y);
	lua_setfield(L, -2, "y");
}

// The hits as the array of records scripts get.
void PushHits(lua_State* L, const std::vector<Hit>& hits, float scale)
{
	lua_createtable(L, int(hits.size()), 0);
	for (size_t i = 0; i < hits.size(); ++i)
	{
		const Hit& hit = hits[i];
		lua_createtable(L, 0, 4);
		LuaDisplayObjectProxyVTable::PushObject(L, *hit.object);
		lua_setfield(L, -2, "object");
		PushXY(L, hit.point.x * scale, hit.point.y * scale);
		lua_setfield(L, -2, "position");
		// The normal is a direction, so unlike the position it is not multiplied by the scale.
		PushXY(L, hit.normal.x, hit.normal.y);
		lua_setfield(L, -2, "normal");
		lua_pushnumber(L, hit.fraction);
		lua_setfield(L, -2, "fraction");
		lua_rawseti(L, -2, int(i + 1));
	}
}

enum class Behavior
{
	kClosest,
	kAny,
	kUnsorted,
	kSorted,
};

// Collects the hits in the kit's order; Lua is called only once the cast is over.
class RayCastCallback final : public b2RayCastCallback
{
public:
	explicit RayCastCallback(Behavior behavior) :
		fBehavior(behavior)
	{
	}

	float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
	{
		DisplayObject* object = ObjectOf(*fixture);
		if (!object)
		{
			// Box2D takes -1 as "ignore this fixture": the ray goes on at its present length, as
			// if nothing had been there.
			return -1.0f;
		}
		Hit hit{object, point, normal, fraction};
		switch (fBehavior)
		{
		case Behavior::kAny:
			hits.push_back(hit);
			// 0 ends the cast, so the one hit kept is the first reported, not necessarily the
			// nearest.
			return 0.0f;
		case Behavior::kClosest:
			// Returning the fraction clips the ray there, so a later report can only be as near or
			// nearer and replaces this one. Reports at 0.7 and then 0.4 leave just the 0.4 hit.
			hits.assign(1, hit);
			return fraction;
		case Behavior::kUnsorted:
		case Behavior::kSorted:
			hits.push_back(hit);
			// 1 keeps the ray at full length, so farther fixtures are still reported.
			return 1.0f;
		}
		return 1.0f;
	}

	std::vector<Hit> hits;

private:
	Behavior fBehavior;
};

class QueryCallback final : public b2QueryCallback
{
public:
	bool ReportFixture(b2Fixture* fixture) override
	{
		if (DisplayObject* object = ObjectOf(*fixture))
		{
			// Called per fixture found, so an object whose body has several fixtures in the region
			// can be listed more than once.
			objects.push_back(object);
		}
		return true;
	}

	std::vector<DisplayObject*> objects;
};

} // namespace

namespace LuaLibPhysics
{

int RayCast(lua_State* L)
{
	if (!CheckStarted(L, "physics.RayCast()"))
	{
		return 0;
	}
	PhysicsWorld& world = GetWorld(L);
	const float scale = world.GetPixelsPerMeter();
	// Scripts give pixels, the kit works in metres: at 30 pixels per metre, x = 300 becomes 10.
	// PushHits multiplies by the same scale on the way back.
	b2Vec2 from(float(lua_tonumber(L, 1)) / scale, float(lua_tonumber(L, 2)) / scale);
	b2Vec2 to(float(lua_tonumber(L, 3)) / scale, float(lua_tonumber(L, 4)) / scale);
	// The kit asserts on a ray of no length.
	if (!PhysicsKit::IsFinite(from) || !PhysicsKit::IsFinite(to) || !((to - from).LengthSquared() > 0.0f))
	{
		OrvaneLuaWarning(L, "physics.RayCast() requires a ray of finite, non-zero length");
		return 0;
	}
	// The type test keeps lua_tostring from turning a number argument into a string in place. A
	// string that matches none of the three names below selects kClosest.
	const char* name = lua_type(L, 5) == LUA_TSTRING ? lua_tostring(L, 5) : "";
	Behavior behavior = std::strcmp(name, "any") == 0 ? Behavior::kAny
		: std::strcmp(name, "unsorted") == 0          ? Behavior::kUnsorted
		: std::strcmp(name, "sorted") == 0            ? Behavior::kSorted
													  : Behavior::kClosest;
	RayCastCallback callback(behavior);
	world.GetWorld()->RayCast(&callback, from, to);
	if (callback.hits.empty())
	{
		// No hit returns no value, which a script reads as nil rather than an empty table.
		return 0;
	}
	if (behavior == Behavior::kSorted)
	{
		// Box2D reports fixtures in no order of distance; hits of equal fraction keep the order
		// they were reported in.
		std::stable_sort(callback.hits.begin(), callback.hits.end(),
			[](const Hit& a, const Hit& b)
			{ return a.fraction < b.fraction; });
	}
	PushHits(L, callback.hits, scale);
	return 1;
}

int ReflectRay(lua_State* L)
{
	if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2) || !lua_istable(L, 3))
	{
		OrvaneLuaError(L, "physics.reflectRay() requires 3 parameters (number, number, table)");
		return 0;
	}
	// Reads one number out of a table nested in argument 3, giving 0 when the nested value is not
	// a table. Its pops balance its pushes, so calls can follow one another freely.
	auto field = [L](const char* table, const char* key)
	{
		lua_getfield(L, 3, table);
		float value = 0.0f;
		if (lua_istable(L, -1))
		{
			lua_getfield(L, -1, key);
			value = float(lua_tonumber(L, -1));
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		return value;
	};
	b2Vec2 d(field("position", "x") - float(lua_tonumber(L, 1)), field("position", "y") - float(lua_tonumber(L, 2)));
	b2Vec2 n(field("normal", "x"), field("normal", "y"));
	// Mirrors d about the surface, which needs n to have unit length. With d = (3, 4) and n = (0,
	// -1) the dot product is -4, r is (3, -4), and scaling by its length 5 gives (0.6, -0.8).
	b2Vec2 r = d - 2.0f * b2Dot(d, n) * n;
	float length = r.Length();
	// A start that coincides with the hit position gives a zero r, which is returned unscaled
	// instead of being divided by zero.
	if (length >= std::ldexp(1.0f, -23))
	{
		r *= 1.0f / length;
	}
	lua_pushnumber(L, r.x);
	lua_pushnumber(L, r.y);
	return 2;
}

int QueryRegion(lua_State* L)
{
	for (int i = 1; i <= 4; ++i)
	{
		if (!lua_isnumber(L, i))
		{
			OrvaneLuaError(L, "physics.queryRegion() requires 4 parameters (number, number, number, number)");
			return 0;
		}
	}
	if (!CheckStarted(L, "physics.queryRegion()"))
	{
		return 0;
	}
	PhysicsWorld& world = GetWorld(L);
	const float scale = world.GetPixelsPerMeter();
	b2AABB box;
	// Arguments 1 and 2 are the corner with the smaller x and y, 3 and 4 the larger; they are
	// stored as given, without sorting.
	box.lowerBound.Set(float(lua_tonumber(L, 1)) / scale, float(lua_tonumber(L, 2)) / scale);
	box.upperBound.Set(float(lua_tonumber(L, 3)) / scale, float(lua_tonumber(L, 4)) / scale);
	if (!PhysicsKit::IsFinite(box.lowerBound) || !PhysicsKit::IsFinite(box.upperBound))
	{
		OrvaneLuaWarning(L, "physics.queryRegion() requires a region of finite numbers");
		return 0;
	}
	QueryCallback callback;
	// The kit compares bounding boxes, not exact shapes, so a fixture may be listed though its
	// outline stays outside the region.
	world.GetWorld()->QueryAABB(&callback, box);
	if (callback.objects.empty())
	{
		return 0;
	}
	lua_createtable(L, int(callback.objects.size()), 0);
	for (size_t i = 0; i < callback.objects.size(); ++i)
	{
		LuaDisplayObjectProxyVTable::PushObject(L, *callback.objects[i]);
		lua_rawseti(L, -2, int(i + 1));
	}
	return 1;
}

} // namespace LuaLibPhysics

} // namespace Vyr

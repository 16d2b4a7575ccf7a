// The particle system's Lua side: physics.newParticleSystem and the definition table, the
// object's 18 keys, and its methods (particles and groups made from tables, destruction in a
// shape, forces, ray casts and region queries). Lengths cross in content units and are
// converted with the scale the object copied when it was made.
#include "Physics/Lua/Vyr_ParticleSystemObjectLua.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_NumberConversion.h"
#include "Core/Vyr_PerfectHash.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Scene/Vyr_Display.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"
#include "Physics/Lua/Vyr_LuaLibPhysics.h"
#include "Physics/Vyr_ConvexSplitter.h"
#include "Physics/Vyr_ParticleSystemObject.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_BlendMode.h"
#include "orvane/OrvaneLua.h"

#include <box2d/box2d.h>

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Vyr
{

namespace
{

// The order is a contract: a key's position is its Key value, which the getter and setter switch
// on. A new key has to be placed here, in the enum and in kKeyCount together.
const char* const kKeys[] = {"particleDensity", "particleRadius", "particleDamping", "particleStrictContactCheck",
	"particleMaxCount", "particleGravityScale", "particleDestructionByAge", "particlePaused", "imageRadius",
	"particleMass", "particleCount", "applyForce", "applyLinearImpulse", "createGroup", "createParticle",
	"destroyParticles", "queryRegion", "rayCast"};
constexpr int kKeyCount = 18;
enum Key
{
	kDensity = 0,
	kRadius,
	kDamping,
	kStrictContactCheck,
	kMaxCount,
	kGravityScale,
	kDestructionByAge,
	kPaused,
	kImageRadius,
	kMass,
	kCount,
	// The first method key. All keys from here on are methods, in the order of kMethods, and the
	// getter relies on nothing else following them.
	kApplyForce,
	kApplyLinearImpulse,
	kCreateGroup,
	kCreateParticle,
	kDestroyParticles,
	kQueryRegion,
	kRayCast,
};
// Indexed by key minus kApplyForce: kCreateParticle is 14 and kApplyForce is 11, so it finds entry
// 3, CreateParticle.
const lua_CFunction kMethods[] = {ParticleSystemObject::ApplyForce, ParticleSystemObject::ApplyLinearImpulse,
	ParticleSystemObject::CreateGroup, ParticleSystemObject::CreateParticle, ParticleSystemObject::DestroyParticles,
	ParticleSystemObject::QueryRegion, ParticleSystemObject::RayCast};

// The smallest circle a group or a destruction takes, in metres.
constexpr float kMinimumCircleRadius = 0.0625f;

// Built once, on the first lookup. Callers take a negative Lookup result to mean a key that
// belongs to the display object's own table.
const PerfectHash& Hash()
{
	static const PerfectHash sHash(nullptr, kKeys, kKeyCount, 28, 2);
	return sHash;
}

using Vector = MParticleSystem::Vector;

// The kit's system of the object at 1 when particles may be made or destroyed: not while the
// world steps, whose listeners (fixture collisions, another system's particle collisions) may
// call here.
MParticleSystem* ChangeableSystem(lua_State* L, ParticleSystemObject* object)
{
	// One null covers three cases: argument 1 is not a particle system, its system is gone, or the
	// world is stepping. Callers that must tell them apart test the object themselves, as
	// DestroyParticles does.
	MParticleSystem* system = object ? object->GetParticleSystem() : nullptr;
	return system && !LuaContext::GetRuntime(L)->GetPhysicsWorld().IsLocked() ? system : nullptr;
}

ParticleSystemObject* ToParticleSystem(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	// Comparing addresses identifies the type because Constant() hands out a single static table.
	// The static_cast below is valid only after this test.
	if (!object || &object->GetProxyVTable() != &LuaParticleSystemObjectProxyVTable::Constant())
	{
		return nullptr;
	}
	return static_cast<ParticleSystemObject*>(object);
}

// The field of the table at index when it is a number.
bool Number(lua_State* L, int index, const char* key, float& out)
{
	// Leaves out untouched when the field is absent or not a number, so callers put the default
	// there first. The type test is strict: the string "5" does not count.
	lua_getfield(L, index, key);
	const bool found = lua_type(L, -1) == LUA_TNUMBER;
	if (found)
	{
		out = float(lua_tonumber(L, -1));
	}
	lua_pop(L, 1);
	return found;
}

// For callers that need to know whether a key was given, even when its value equals the default.
bool HasNumber(lua_State* L, int index, const char* key)
{
	float ignored;
	return Number(L, index, key, ignored);
}

void Boolean(lua_State* L, int index, const char* key, bool& out)
{
	lua_getfield(L, index, key);
	// Only true and false count; 0, 1 or a string leaves the default in place.
	if (lua_type(L, -1) == LUA_TBOOLEAN)
	{
		out = lua_toboolean(L, -1) != 0;
	}
	lua_pop(L, 1);
}

void Integer(lua_State* L, int index, const char* key, int& out)
{
	float value;
	// The value travels as a float, which holds whole numbers exactly up to 16777216.
	// ClampedInteger then brings it into the range of int.
	if (Number(L, index, key, value))
	{
		out = ClampedInteger<int>(value);
	}
}

float Radians(float degrees)
{
	return float(double(degrees) * M_PI / 180.0);
}

// A table ORs the bits of its names; one name (or number) sets its bit; anything else: 0.
uint32_t ReadFlags(lua_State* L, int index, const char* key, uint32_t (*bitFor)(const char*))
{
	lua_getfield(L, index, key);
	uint32_t flags = 0;
	// The table test comes first. In the table form entries that are neither strings nor numbers
	// are skipped, so one bad entry does not lose the other flags.
	if (lua_istable(L, -1))
	{
		const int count = int(lua_objlen(L, -1));
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(L, -1, i);
			if (lua_isstring(L, -1))
			{
				// lua_tostring turns a number into a string in place, but what it changes here is
				// the copy on the stack, not the script's table.
				flags |= bitFor(lua_tostring(L, -1));
			}
			lua_pop(L, 1);
		}
	}
	else if (lua_isstring(L, -1))
	{
		flags = bitFor(lua_tostring(L, -1));
	}
	lua_pop(L, 1);
	return flags;
}

MParticleSystem::Color ReadColor(lua_State* L, int index)
{
	MParticleSystem::Color color;
	lua_getfield(L, index, "color");
	if (lua_istable(L, -1))
	{
		uint32_t packed = 0xFFFFFFFF;
		LuaLibDisplay::ReadColorTable(L, -1, packed);
		// The lowest byte goes to the first component: 0x80FF0000 unpacks to 0x00, 0x00, 0xFF,
		// 0x80. Without a color table the default colour is returned.
		color = MParticleSystem::Color{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
	}
	lua_pop(L, 1);
	return color;
}

// Fields the table does not name keep the values d came with, so a script can override a single
// strength and leave the rest alone.
void ReadSystemDefinition(lua_State* L, int index, float metresPerPixel, MParticleSystem::Definition& d)
{
	Boolean(L, index, "strictContactCheck", d.strictContactCheck);
	Number(L, index, "density", d.density);
	Number(L, index, "gravityScale", d.gravityScale);
	// The radius is the one length in the definition. It is converted only when the table gave it,
	// so that the default already in d is not scaled.
	if (Number(L, index, "radius", d.radius))
	{
		d.radius *= metresPerPixel;
	}
	Integer(L, index, "maxCount", d.maxCount);
	Number(L, index, "pressureStrength", d.pressureStrength);
	Number(L, index, "dampingStrength", d.dampingStrength);
	Number(L, index, "elasticStrength", d.elasticStrength);
	Number(L, index, "springStrength", d.springStrength);
	Number(L, index, "viscousStrength", d.viscousStrength);
	Number(L, index, "surfaceTensionPressureStrength", d.surfaceTensionPressureStrength);
	Number(L, index, "surfaceTensionNormalStrength", d.surfaceTensionNormalStrength);
	Number(L, index, "repulsiveStrength", d.repulsiveStrength);
	Number(L, index, "powderStrength", d.powderStrength);
	Number(L, index, "ejectionStrength", d.ejectionStrength);
	Number(L, index, "staticPressureStrength", d.staticPressureStrength);
	Number(L, index, "staticPressureRelaxation", d.staticPressureRelaxation);
	Integer(L, index, "staticPressureIterations", d.staticPressureIterations);
	Number(L, index, "colorMixingStrength", d.colorMixingStrength);
	Boolean(L, index, "destroyByAge", d.destroyByAge);
	// Written as a negated comparison so that NaN is caught along with zero and negative values.
	if (Number(L, index, "lifetimeGranularity", d.lifetimeGranularity) && !(d.lifetimeGranularity > 0.0f))
	{
		Vyr_Log("Invalid lifetimeGranularity (this value MUST be non-zero). We'll set this to 0.01 for now.\n");
		d.lifetimeGranularity = 0.01f;
	}
}

// Changes data only where the table has a key of the right type, so the blending already set there
// stands otherwise. blendMode may be one name or a table of separate factors.
void ReadBlend(lua_State* L, int index, RenderData& data)
{
	lua_getfield(L, index, "blendEquation");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		data.fBlendEquation = RenderTypes::BlendEquationForString(lua_tostring(L, -1));
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "blendMode");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		data.fBlendMode = BlendMode(RenderTypes::BlendTypeForString(lua_tostring(L, -1)), false);
	}
	else if (lua_istable(L, -1))
	{
		// Reads from the table on top of the stack, so it works only while blendMode is still
		// there. The pointer from lua_tostring is used before the pop, while the stack still holds
		// the string.
		auto factor = [&](const char* key)
		{
			lua_getfield(L, -1, key);
			BlendMode::_Param param = BlendMode::ParamForString(lua_tostring(L, -1));
			lua_pop(L, 1);
			return param;
		};
		data.fBlendMode.fSrcColor = factor("srcColor");
		data.fBlendMode.fDstColor = factor("dstColor");
		// The alpha factors are optional: one that is missing or not recognized leaves the current
		// alpha factor as it was.
		const BlendMode::_Param srcAlpha = factor("srcAlpha");
		const BlendMode::_Param dstAlpha = factor("dstAlpha");
		data.fBlendMode.fSrcAlpha = srcAlpha != BlendMode::kUnknown ? srcAlpha : data.fBlendMode.fSrcAlpha;
		data.fBlendMode.fDstAlpha = dstAlpha != BlendMode::kUnknown ? dstAlpha : data.fBlendMode.fDstAlpha;
	}
	lua_pop(L, 1);
}

// The flat array of numbers at the key as points × metresPerPixel, at most max of them.
std::vector<b2Vec2> ReadPoints(lua_State* L, int index, const char* key, float metresPerPixel, int max)
{
	std::vector<b2Vec2> points;
	lua_getfield(L, index, key);
	if (lua_istable(L, -1))
	{
		// A trailing odd number is dropped: 7 numbers make 3 points. The cap keeps the list within
		// what the caller's polygon can hold.
		const int count = std::min(int(lua_objlen(L, -1)) / 2, max);
		for (int i = 0; i < count; ++i)
		{
			lua_rawgeti(L, -1, 2 * i + 1);
			// The table is at -2 here because the x value was just pushed over it. After both
			// reads x is at -2 and y at -1.
			lua_rawgeti(L, -2, 2 * i + 2);
			points.emplace_back(float(lua_tonumber(L, -2)) * metresPerPixel, float(lua_tonumber(L, -1)) * metresPerPixel);
			lua_pop(L, 2);
		}
	}
	lua_pop(L, 1);
	return points;
}

// The shape keys shared by groups and destruction: a box, else a circle, else a polygon.
// False when the table names none that the kit can take.
enum class ShapeKind
{
	kNone,
	kBox,
	kCircle,
	kPolygon,
};

// The first shape key found decides, and a bad value does not fall through to the next kind. The
// caller owns polygon and circle, and the result tells which one was filled.
ShapeKind ReadShape(lua_State* L, int index, float metresPerPixel, b2PolygonShape& polygon, b2CircleShape& circle)
{
	float halfWidth = 0.0f, halfHeight = 0.0f;
	const bool hasWidth = Number(L, index, "halfWidth", halfWidth);
	const bool hasHeight = Number(L, index, "halfHeight", halfHeight);
	// Either key alone commits to a box. The missing half stays 0, which gives a box without area.
	if (hasWidth || hasHeight)
	{
		// A box of no size (or of sizes that are not finite) has no inside to fill.
		return PhysicsKit::MakeBox(halfWidth * metresPerPixel, halfHeight * metresPerPixel, b2Vec2_zero, 0.0f, polygon)
			? ShapeKind::kBox
			: ShapeKind::kNone;
	}
	float radius = 0.0f;
	if (Number(L, index, "radius", radius))
	{
		circle.m_p.SetZero();
		// At 30 pixels per metre a radius of 1 is about 0.033 m and is raised to 0.0625. The
		// argument order matters: with NaN first, std::max returns NaN, and the finite test below
		// then refuses it.
		circle.m_radius = std::max(radius * metresPerPixel, kMinimumCircleRadius);
		return std::isfinite(circle.m_radius) ? ShapeKind::kCircle : ShapeKind::kNone;
	}
	const std::vector<b2Vec2> points = ReadPoints(L, index, "shape", metresPerPixel, PhysicsKit::kMaxPolygonPoints);
	// Fewer than three points cannot enclose an area, so a short or absent list counts as no
	// shape.
	if (points.size() >= 3)
	{
		// The kit asserts on points that give no area; the adapter refuses them instead.
		return PhysicsKit::MakePolygon(points.data(), int(points.size()), polygon) ? ShapeKind::kPolygon
																				   : ShapeKind::kNone;
	}
	return ShapeKind::kNone;
}

// The outline's convex pieces, placed relative to its first point.
void ReadOutline(lua_State* L, int index, float metresPerPixel, std::vector<std::unique_ptr<b2PolygonShape>>& out)
{
	lua_getfield(L, index, "outline");
	ConvexSplitter::Polygon outline;
	if (lua_istable(L, -1))
	{
		const int count = int(lua_objlen(L, -1)) / 2;
		for (int i = 0; i < count; ++i)
		{
			lua_rawgeti(L, -1, 2 * i + 1);
			lua_rawgeti(L, -2, 2 * i + 2);
			// Points stay in content units until the outline is split; the conversion to metres
			// happens per piece below.
			outline.push_back(ConvexSplitter::Point{float(lua_tonumber(L, -2)), float(lua_tonumber(L, -1))});
			lua_pop(L, 2);
		}
	}
	lua_pop(L, 1);
	// The empty test also protects the front() below, and the check runs before the splitter is
	// given the outline.
	if (outline.empty() || ConvexSplitter::CheckOutline(outline) != ConvexSplitter::kUsable)
	{
		return;
	}
	const ConvexSplitter::Point origin = outline.front();
	for (const ConvexSplitter::Polygon& piece : ConvexSplitter::SplitForKit(outline))
	{
		if (piece.size() < 3)
		{
			continue;
		}
		std::vector<b2Vec2> points;
		for (size_t i = 0; i < piece.size(); ++i)
		{
			// Subtracting the first point makes the group's x and y the place of that corner. At
			// 30 pixels per metre, an outline starting at 100, 100 with a next point at 130, 100
			// becomes 0, 0 and 1, 0.
			points.emplace_back((piece[i].x - origin.x) * metresPerPixel, (piece[i].y - origin.y) * metresPerPixel);
		}
		auto shape = std::make_unique<b2PolygonShape>();
		// A piece the kit refuses is left out, and the remaining pieces still fill the group.
		if (PhysicsKit::MakePolygon(points.data(), int(points.size()), *shape))
		{
			out.push_back(std::move(shape));
		}
	}
}

// Arguments 2 to 5 as a box or a ray in metres; false when one is not a number.
bool ReadFourNumbers(lua_State* L, float metresPerPixel, Vector& a, Vector& b)
{
	// All four are tested before a or b is written, so a failed call leaves both as they were.
	for (int i = 2; i <= 5; ++i)
	{
		if (lua_type(L, i) != LUA_TNUMBER)
		{
			return false;
		}
	}
	a = Vector{float(lua_tonumber(L, 2)) * metresPerPixel, float(lua_tonumber(L, 3)) * metresPerPixel};
	b = Vector{float(lua_tonumber(L, 4)) * metresPerPixel, float(lua_tonumber(L, 5)) * metresPerPixel};
	return true;
}

// Expects the result array on top of the stack and leaves it there, with the hit stored at slot.
// The point goes back to content units; the normal is a direction and the fraction a share of the
// ray, so neither is scaled.
void PushHit(lua_State* L, int slot, float pixelsPerMetre, const Vector& point, const Vector& normal, float fraction)
{
	lua_createtable(L, 0, 5);
	lua_pushnumber(L, point.x * pixelsPerMetre);
	lua_setfield(L, -2, "x");
	lua_pushnumber(L, point.y * pixelsPerMetre);
	lua_setfield(L, -2, "y");
	lua_pushnumber(L, normal.x);
	lua_setfield(L, -2, "normalX");
	lua_pushnumber(L, normal.y);
	lua_setfield(L, -2, "normalY");
	lua_pushnumber(L, fraction);
	lua_setfield(L, -2, "fraction");
	lua_rawseti(L, -2, slot);
}

} // namespace

// Answers the kit's ray reports of one system as the behaviour asks, building the result
// array on the Lua stack.
class ParticleRayCastCallback final : public MParticleSystem::RayCastCallback
{
public:
	enum Behaviour
	{
		kClosest,
		kAny,
		kUnsorted,
		kSorted,
	};
	// Remembers the stack height at construction. Whatever lies above it later is taken for the
	// result, so the caller must settle the stack first and leave nothing on it until Finish.
	ParticleRayCastCallback(lua_State* L, const MParticleSystem& system, Behaviour behaviour, float pixelsPerMetre) :
		fL(L),
		fSystem(system),
		fBehaviour(behaviour),
		fPixelsPerMetre(pixelsPerMetre),
		fTop(lua_gettop(L))
	{
	}

	// The return value steers the rest of the cast, as in Box2D's ray callbacks: -1 ignores this
	// particle, 0 ends the cast, a fraction shortens the ray to that point, and 1 goes on
	// unchanged.
	float ReportParticle(const MParticleSystem& system, int, const Vector& point, const Vector& normal,
		float fraction) override
	{
		if (&system != &fSystem)
		{
			return -1.0f;
		}
		switch (fBehaviour)
		{
		case kAny:
			lua_createtable(fL, 1, 0);
			PushHit(fL, 1, fPixelsPerMetre, point, normal, fraction);
			return 0.0f;
		case kUnsorted:
			// The array is made at the first hit, so a ray that meets nothing leaves the stack as
			// it was and the script gets nil.
			if (lua_gettop(fL) == fTop)
			{
				lua_newtable(fL);
			}
			PushHit(fL, int(lua_objlen(fL, -1)) + 1, fPixelsPerMetre, point, normal, fraction);
			return 1.0f;
		case kSorted:
			// Reports need not come in order along the ray, so hits are kept here and turned into
			// Lua tables in Finish.
			fHits.push_back(Hit{point, normal, fraction});
			return 1.0f;
		case kClosest:
			// Drops the array of an earlier, farther hit. Returning the fraction shortens the ray,
			// so a later report is nearer and may replace this one.
			lua_settop(fL, fTop);
			lua_createtable(fL, 1, 0);
			PushHit(fL, 1, fPixelsPerMetre, point, normal, fraction);
			return fraction;
		}
		return 1.0f;
	}

	// The sorted hits, when there are any; then whether a result array was pushed.
	bool Finish()
	{
		if (fBehaviour == kSorted && !fHits.empty())
		{
			// Fractions 0.7, 0.2 and 0.5 come out as 0.2, 0.5 and 0.7. The sort is stable, so hits
			// at equal distance keep the order in which they were reported.
			std::stable_sort(fHits.begin(), fHits.end(), [](const Hit& a, const Hit& b)
				{ return a.fraction < b.fraction; });
			lua_createtable(fL, int(fHits.size()), 0);
			for (size_t i = 0; i < fHits.size(); ++i)
			{
				PushHit(fL, int(i) + 1, fPixelsPerMetre, fHits[i].point, fHits[i].normal, fHits[i].fraction);
			}
		}
		return lua_gettop(fL) > fTop;
	}

private:
	// Kept in metres; PushHit converts the point when the table is made.
	struct Hit
	{
		Vector point;
		Vector normal;
		float fraction;
	};
	lua_State* fL;
	const MParticleSystem& fSystem;
	Behaviour fBehaviour;
	float fPixelsPerMetre;
	int fTop;
	std::vector<Hit> fHits;
};

// Moves each particle of one system inside the box as asked and lists where it ends up.
class ParticleQueryCallback final : public MParticleSystem::QueryCallback
{
public:
	// The flags are separate from the vectors so that a zero can be asked for: setVelocity with 0,
	// 0 stops the particles, while a false flag leaves them alone.
	struct Changes
	{
		bool move = false;
		Vector delta;
		bool setVelocity = false;
		Vector velocity;
		bool addVelocity = false;
		Vector deltaVelocity;
	};
	ParticleQueryCallback(lua_State* L, MParticleSystem& system, const Changes& changes, float pixelsPerMetre) :
		fL(L),
		fSystem(system),
		fChanges(changes),
		fPixelsPerMetre(pixelsPerMetre),
		fTop(lua_gettop(L))
	{
	}

	bool ReportParticle(const MParticleSystem& system, int index) override
	{
		// Particles of other systems are passed over, and true keeps the query going.
		if (&system != &fSystem)
		{
			return true;
		}
		// References into the system's own buffers, so the assignments below change the particle
		// directly.
		Vector& p = fSystem.GetPositionBuffer()[index];
		Vector& v = fSystem.GetVelocityBuffer()[index];
		if (fChanges.move)
		{
			p.x += fChanges.delta.x;
			p.y += fChanges.delta.y;
		}
		if (fChanges.setVelocity)
		{
			v = fChanges.velocity;
		}
		// Comes after the set, so a script that gives both gets the sum: velocity 2 and delta 1
		// end at 3.
		if (fChanges.addVelocity)
		{
			v.x += fChanges.deltaVelocity.x;
			v.y += fChanges.deltaVelocity.y;
		}
		if (lua_gettop(fL) == fTop)
		{
			lua_newtable(fL);
		}
		lua_createtable(fL, 0, 2);
		// Read after the move, so the script is told the new position, which may lie outside the
		// box it queried.
		lua_pushnumber(fL, p.x * fPixelsPerMetre);
		lua_setfield(fL, -2, "x");
		lua_pushnumber(fL, p.y * fPixelsPerMetre);
		lua_setfield(fL, -2, "y");
		// The array is at -2 under the new point, and its length plus one is the next free slot.
		// The store pops the point and leaves the array on top for the next report.
		lua_rawseti(fL, -2, int(lua_objlen(fL, -2)) + 1);
		return true;
	}

	bool Pushed() const { return lua_gettop(fL) > fTop; }

private:
	lua_State* fL;
	MParticleSystem& fSystem;
	Changes fChanges;
	float fPixelsPerMetre;
	int fTop;
};

// Has to return the same object each time, because ToParticleSystem recognizes particle systems by
// this address.
const LuaParticleSystemObjectProxyVTable& LuaParticleSystemObjectProxyVTable::Constant()
{
	static const LuaParticleSystemObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& ParticleSystemObject::GetProxyVTable() const
{
	return LuaParticleSystemObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaParticleSystemObjectProxyVTable::Parent() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

// The order of the tests matters: methods and imageRadius are answered without the kit's system,
// then a missing system gives nil for the other own keys, and unknown keys go on to the display
// object's lookup.
int LuaParticleSystemObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& object = static_cast<const ParticleSystemObject&>(static_cast<const DisplayObject&>(owner));
	const int index = key ? Hash().Lookup(key) : -1;
	if (index >= kApplyForce)
	{
		Lua::PushCachedFunction(L, kMethods[index - kApplyForce]);
		return 1;
	}
	// Held by the display object rather than the system, so it can still be read after the world
	// has ended.
	if (index == kImageRadius)
	{
		lua_pushnumber(L, object.GetImageRadius());
		return 1;
	}
	const MParticleSystem* system = object.GetParticleSystem();
	if (index >= 0 && !system)
	{
		// The world ended and took the system with it.
		lua_pushnil(L);
		return 1;
	}
	// A key that is not ours has index -1 and takes the default branch, so system may be null here
	// without being used.
	switch (index)
	{
	case kDensity:
		lua_pushnumber(L, system->GetDefinition().density);
		return 1;
	case kRadius:
		// The system works in metres; the script sees the radius in content units, through the
		// scale the object copied.
		lua_pushnumber(L, system->GetRadius() * object.GetPixelsPerMetre());
		return 1;
	case kDamping:
		lua_pushnumber(L, system->GetDefinition().dampingStrength);
		return 1;
	case kStrictContactCheck:
		lua_pushboolean(L, system->GetDefinition().strictContactCheck);
		return 1;
	case kMaxCount:
		lua_pushinteger(L, system->GetDefinition().maxCount);
		return 1;
	case kGravityScale:
		lua_pushnumber(L, system->GetDefinition().gravityScale);
		return 1;
	case kDestructionByAge:
		lua_pushboolean(L, system->GetDefinition().destroyByAge);
		return 1;
	case kPaused:
		lua_pushboolean(L, system->IsPaused());
		return 1;
	case kMass:
		lua_pushnumber(L, system->GetParticleMass());
		return 1;
	case kCount:
		lua_pushinteger(L, system->GetParticleCount());
		return 1;
	default:
		break;
	}
	const int n = LuaDisplayObjectProxyVTable::Value(*this, L, object, key);
	// The base lookup has left its properties value on the stack; the particle system's keys are
	// added to it so that they are listed too.
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, object, kKeys, kKeyCount);
	}
	return n;
}

bool LuaParticleSystemObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key,
	int valueIndex) const
{
	auto& object = static_cast<ParticleSystemObject&>(static_cast<DisplayObject&>(owner));
	const int index = key ? Hash().Lookup(key) : -1;
	// Keys of the display object, such as position or alpha, are handled by the parent table.
	if (index < 0)
	{
		return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
	// Read once in both forms, since the key decides which applies. A value that is not a number
	// reads as 0.
	const float value = float(lua_tonumber(L, valueIndex));
	const bool on = lua_toboolean(L, valueIndex) != 0;
	if (index == kImageRadius)
	{
		object.SetImageRadius(value);
		return true;
	}
	MParticleSystem* system = object.GetParticleSystem();
	// With the world gone the write is accepted and dropped, so scripts that outlive the physics
	// do not fail on it.
	if (!system)
	{
		return true;
	}
	switch (index)
	{
	case kDensity:
		system->SetDensity(value);
		break;
	case kRadius:
		system->SetRadius(value * object.GetMetresPerPixel());
		break;
	case kDamping:
		system->SetDamping(value);
		break;
	case kStrictContactCheck:
		system->SetStrictContactCheck(on);
		break;
	case kMaxCount:
		system->SetMaxParticleCount(ClampedInteger<int>(value));
		break;
	case kGravityScale:
		system->SetGravityScale(value);
		break;
	case kDestructionByAge:
		system->SetDestructionByAge(on);
		break;
	case kPaused:
		system->SetPaused(on);
		break;
	default:
		// The mass, the count and the methods cannot be written.
		break;
	}
	return true;
}

// Reads the settings from the table at 1 and hands them to Build. Failures are raised with
// luaL_error, which does not return, and NewParticleSystem deletes the object as the error passes
// through it.
void ParticleSystemObject::Initialize(lua_State* L, Display& display)
{
	PhysicsWorld& world = LuaContext::GetRuntime(L)->GetPhysicsWorld();
	if (!world.GetWorld())
	{
		ReleaseResources();
		luaL_error(L, "No physics world present.");
	}
	const float metresPerPixel = 1.0f / world.GetPixelsPerMeter();
	Settings settings;
	// Stays false when argument 1 is not a table, so that case ends in the missing filename error
	// too.
	bool named = false;
	if (lua_istable(L, 1))
	{
		ReadSystemDefinition(L, 1, metresPerPixel, settings.definition);
		ReadBlend(L, 1, fRenderData);
		lua_getfield(L, 1, "filename");
		named = lua_isstring(L, -1) != 0;
		// Stored before the pop, because Lua guarantees the characters only while the string is
		// still referenced.
		settings.filename = named ? lua_tostring(L, -1) : "";
		lua_pop(L, 1);
		lua_getfield(L, 1, "baseDir");
		settings.directory = Lua::ToDirectory(L, -1, MPlatform::kResourceDirectory);
		lua_pop(L, 1);
		// Three sources in rising priority: one metre in pixels, then "radius", then
		// "imageRadius". At 30 pixels per metre an empty table gives 30, a radius of 5 gives 5,
		// and an imageRadius of 8 beside it gives 8.
		float radius = world.GetPixelsPerMeter();
		Number(L, 1, "radius", radius);
		settings.imageRadius = radius;
		Number(L, 1, "imageRadius", settings.imageRadius);
	}
	if (!named)
	{
		ReleaseResources();
		luaL_error(L, "\"filename\" is missing.");
	}
	switch (Build(display, world, settings))
	{
	case kBuilt:
		return;
	case kNoWorld:
		luaL_error(L, "No physics world present.");
		return;
	case kNoTexture:
		luaL_error(L, "CAN'T find texture name: %s", settings.filename.c_str());
		return;
	}
}

int ParticleSystemObject::CreateParticle(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	MParticleSystem* system = ChangeableSystem(L, object);
	// The definition is taken from the top of the stack, so it must be the last argument. While
	// the world is stepping the call does nothing and says nothing.
	if (!system || !lua_istable(L, -1))
	{
		return 0;
	}
	// An absolute index, since the readers push and pop values while they use it.
	const int t = lua_gettop(L);
	const float scale = object->GetMetresPerPixel();
	MParticleSystem::ParticleDefinition d;
	d.flags = ReadFlags(L, t, "flags", ParticleFlagForName);
	Number(L, t, "x", d.position.x);
	Number(L, t, "y", d.position.y);
	Number(L, t, "velocityX", d.velocity.x);
	Number(L, t, "velocityY", d.velocity.y);
	// Scaled after reading, both components at once: at 30 pixels per metre an x of 60 becomes 2.
	d.position = Vector{d.position.x * scale, d.position.y * scale};
	d.velocity = Vector{d.velocity.x * scale, d.velocity.y * scale};
	d.color = ReadColor(L, t);
	Number(L, t, "lifetime", d.lifetime);
	d.userData = object;
	system->CreateParticle(d);
	return 0;
}

// Reads the same kind of table as CreateParticle, plus a shape to fill. Without a usable shape no
// group is made.
int ParticleSystemObject::CreateGroup(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	MParticleSystem* system = ChangeableSystem(L, object);
	if (!system || !lua_istable(L, -1))
	{
		return 0;
	}
	const int t = lua_gettop(L);
	const float scale = object->GetMetresPerPixel();
	MParticleSystem::GroupDefinition d;
	d.flags = ReadFlags(L, t, "flags", ParticleFlagForName);
	d.groupFlags = ReadFlags(L, t, "groupFlags", GroupFlagForName);
	Number(L, t, "x", d.position.x);
	Number(L, t, "y", d.position.y);
	d.position = Vector{d.position.x * scale, d.position.y * scale};
	// Converted only when given, so that a default is not taken for degrees.
	if (Number(L, t, "angle", d.angle))
	{
		d.angle = Radians(d.angle);
	}
	Number(L, t, "linearVelocityX", d.linearVelocity.x);
	Number(L, t, "linearVelocityY", d.linearVelocity.y);
	d.linearVelocity = Vector{d.linearVelocity.x * scale, d.linearVelocity.y * scale};
	if (Number(L, t, "angularVelocity", d.angularVelocity))
	{
		d.angularVelocity = Radians(d.angularVelocity);
	}
	d.color = ReadColor(L, t);
	Number(L, t, "strength", d.strength);
	Number(L, t, "stride", d.stride);
	Number(L, t, "lifetime", d.lifetime);
	d.userData = object;

	// The shapes live in these locals and the shapes vector merely points at them, so they must
	// stay in scope until CreateParticleGroup returns.
	b2PolygonShape polygon;
	b2CircleShape circle;
	std::vector<std::unique_ptr<b2PolygonShape>> pieces;
	std::vector<const b2Shape*> shapes;
	switch (ReadShape(L, t, scale, polygon, circle))
	{
	case ShapeKind::kBox:
	case ShapeKind::kPolygon:
		shapes.push_back(&polygon);
		break;
	case ShapeKind::kCircle:
		shapes.push_back(&circle);
		break;
	// Also reached when a box, circle or polygon was named but refused, so an outline in the same
	// table can still supply the shape.
	case ShapeKind::kNone:
		ReadOutline(L, t, scale, pieces);
		for (const auto& piece : pieces)
		{
			shapes.push_back(piece.get());
		}
		break;
	}
	if (shapes.empty())
	{
		return 0;
	}
	d.shapes = shapes.data();
	d.shapeCount = int(shapes.size());
	system->CreateParticleGroup(d);
	return 0;
}

int ParticleSystemObject::DestroyParticles(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	// Two kinds of nothing: without a system the script gets nil, while a stepping world, a
	// missing table or an unusable shape gives a count of 0.
	if (!object || !object->GetParticleSystem())
	{
		return 0;
	}
	MParticleSystem* system = ChangeableSystem(L, object);
	int destroyed = 0;
	if (system && lua_istable(L, -1))
	{
		const int t = lua_gettop(L);
		const float scale = object->GetMetresPerPixel();
		Vector position;
		float angle = 0.0f;
		Number(L, t, "x", position.x);
		Number(L, t, "y", position.y);
		Number(L, t, "angle", angle);
		b2PolygonShape polygon;
		b2CircleShape circle;
		// Outlines are not read here, so the area has to be a box, a circle or a single convex
		// polygon.
		const ShapeKind kind = ReadShape(L, t, scale, polygon, circle);
		if (kind != ShapeKind::kNone)
		{
			// The cast gives both arms of the conditional the common base type, so shape refers to
			// the local itself.
			const b2Shape& shape = kind == ShapeKind::kCircle ? static_cast<const b2Shape&>(circle) : polygon;
			destroyed = system->DestroyParticlesInShape(shape, Vector{position.x * scale, position.y * scale}, Radians(angle));
		}
	}
	lua_pushinteger(L, destroyed);
	return 1;
}

int ParticleSystemObject::ApplyForce(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	MParticleSystem* system = object ? object->GetParticleSystem() : nullptr;
	if (system)
	{
		// The force is passed on unscaled, unlike positions and velocities. A missing component
		// reads as 0.
		const Vector force{float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3))};
		for (int i = 0; i < system->GetParticleCount(); ++i)
		{
			system->ParticleApplyForce(i, force);
		}
	}
	return 0;
}

int ParticleSystemObject::ApplyLinearImpulse(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	MParticleSystem* system = object ? object->GetParticleSystem() : nullptr;
	if (system)
	{
		const Vector impulse{float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3))};
		for (int i = 0; i < system->GetParticleCount(); ++i)
		{
			// The range holds one particle at a time, so each is handed the whole impulse rather
			// than a share of it.
			system->ApplyLinearImpulse(i, i + 1, impulse);
		}
	}
	return 0;
}

int ParticleSystemObject::RayCast(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	MParticleSystem* system = object ? object->GetParticleSystem() : nullptr;
	if (!system)
	{
		return 0;
	}
	Vector from, to;
	if (!ReadFourNumbers(L, object->GetMetresPerPixel(), from, to))
	{
		OrvaneLuaError(L, "physics.rayCast() requires at least 4 parameters (number, number, number, number)");
		return 0;
	}
	ParticleRayCastCallback::Behaviour behaviour = ParticleRayCastCallback::kClosest;
	// The strict type test keeps a number from being read as a name. Anything absent or unknown
	// means the closest hit.
	if (const char* name = lua_type(L, 6) == LUA_TSTRING ? lua_tostring(L, 6) : nullptr)
	{
		behaviour = std::strcmp(name, "any") == 0 ? ParticleRayCastCallback::kAny
			: std::strcmp(name, "unsorted") == 0  ? ParticleRayCastCallback::kUnsorted
			: std::strcmp(name, "sorted") == 0    ? ParticleRayCastCallback::kSorted
												  : ParticleRayCastCallback::kClosest;
	}
	// Must come before the callback is made: it fixes the stack at six slots, so extra arguments
	// cannot be taken for a result.
	lua_settop(L, 6);
	ParticleRayCastCallback callback(L, *system, behaviour, object->GetPixelsPerMetre());
	system->RayCast(callback, from, to);
	return callback.Finish() ? 1 : 0;
}

int ParticleSystemObject::QueryRegion(lua_State* L)
{
	ParticleSystemObject* object = ToParticleSystem(L);
	MParticleSystem* system = object ? object->GetParticleSystem() : nullptr;
	if (!system)
	{
		return 0;
	}
	const float scale = object->GetMetresPerPixel();
	Vector lower, upper;
	if (!ReadFourNumbers(L, scale, lower, upper))
	{
		OrvaneLuaError(L, "physics.queryRegion() requires 4 parameters (number, number, number, number)");
		return 0;
	}
	ParticleQueryCallback::Changes changes;
	if (lua_istable(L, 6))
	{
		// One key of a pair is enough to switch the change on; the other component keeps its
		// default. At 30 pixels per metre, velocityX = 30 alone sets an x velocity of 1 and also
		// replaces y.
		auto pair = [&](const char* xKey, const char* yKey, bool& on, Vector& out)
		{
			on = HasNumber(L, 6, xKey) || HasNumber(L, 6, yKey);
			Number(L, 6, xKey, out.x);
			Number(L, 6, yKey, out.y);
			out = Vector{out.x * scale, out.y * scale};
		};
		pair("deltaX", "deltaY", changes.move, changes.delta);
		pair("velocityX", "velocityY", changes.setVelocity, changes.velocity);
		pair("deltaVelocityX", "deltaVelocityY", changes.addVelocity, changes.deltaVelocity);
	}
	// As in RayCast, the stack height has to be settled before the callback records it.
	lua_settop(L, 6);
	ParticleQueryCallback callback(L, *system, changes, object->GetPixelsPerMetre());
	system->QueryAABB(callback, lower, upper);
	return callback.Pushed() ? 1 : 0;
}

namespace LuaLibPhysics
{

int NewParticleSystem(lua_State* L)
{
	// Asks for an unlocked world as well, so a collision listener cannot add a system in the
	// middle of a step.
	if (!CheckWorld(L, "physics.newParticleSystem()"))
	{
		return 0;
	}
	Display& display = LuaContext::GetRuntime(L)->GetDisplay();
	// Owned by this function until AssignParentAndPush receives it, which is why a failure in
	// between has to delete it here.
	auto* object = new ParticleSystemObject(display.GetAllocator());
	try
	{
		object->Initialize(L, display);
	}
	catch (...)
	{
		// The Lua error unwinds through here: the half-made object goes first.
		delete object;
		throw;
	}
	return LuaLibDisplay::AssignParentAndPush(L, display, object, nullptr);
}

} // namespace LuaLibPhysics

} // namespace Vyr

// physics.newJoint and the "physics.joint" proxy: ten kinds of joint between the bodies of
// display objects, read and changed in pixels and degrees. The kit aborts on limits out of
// order, ratios of 0, gears over joints of other kinds and numbers that are not finite, so
// those are refused here with a message.

#include "Physics/Lua/Vyr_LuaLibPhysics.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsJoint.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Vyr
{

namespace
{

const char kMetatable[] = "physics.joint";

// Pixels in one metre: scripts' lengths are divided by it on the way in and multiplied on the way
// out. At 30, a length of 60 pixels is 2 metres.
float Scale(lua_State* L)
{
	return LuaLibPhysics::GetWorld(L).GetPixelsPerMeter();
}

// The runtime's frames per second, the inverse time step of reaction forces and motor torques.
float InverseStep(lua_State* L)
{
	return float(LuaContext::GetRuntime(L)->GetFPS());
}

double Degrees(float radians)
{
	return double(radians) * 180.0 / M_PI;
}

float Radians(double degrees)
{
	return float(degrees * M_PI / 180.0);
}

bool Is(const char* key, const char* name)
{
	return std::strcmp(key, name) == 0;
}

// Null when the value is no display object, when the object has no extensions record, or when that
// record has no body; NewJoint turns each of these into the same message.
b2Body* BodyAt(lua_State* L, int index)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, index);
	DisplayObjectExtensions* record = object ? object->GetExtensions() : nullptr;
	MPhysicsBody* body = record ? record->GetBody() : nullptr;
	return body ? &static_cast<PhysicsBody*>(body)->GetBody() : nullptr;
}

// The record the proxy at index reaches; null once the joint is gone or removed.
PhysicsJoint* RecordAt(lua_State* L, int index)
{
	// The userdata holds a pointer to a wrapper, and the wrapper points to the record. Any other
	// kind of value raises a Lua error here, so a null result means a joint proxy whose joint is
	// gone.
	auto* box = static_cast<LuaUserdataWrapper**>(luaL_checkudata(L, index, kMetatable));
	return *box ? static_cast<PhysicsJoint*>((*box)->GetObject()) : nullptr;
}

int PushVector(lua_State* L, const b2Vec2& v, float factor)
{
	lua_pushnumber(L, v.x * factor);
	lua_pushnumber(L, v.y * factor);
	return 2;
}

// Numbers of the call from index on, as count floats; false with a warning when one is not
// finite or beyond the limit, as the kit would carry it into every body it touches. Points,
// lengths and ratios are held to kPlace: their squares and products with each other and with
// a body's inverse inertia must stay finite.
constexpr float kPlace = PhysicsKit::kMaxCoordinate;

bool ReadNumbers(lua_State* L, int index, int count, float* out, const char* name,
	float limit = PhysicsKit::kMaxMagnitude)
{
	// A missing argument reads as 0 and passes. The test comes after the narrowing to float, so a
	// double such as 1e39 is already infinite and gets the first message. On failure the numbers
	// before the bad one are already in out, so callers must drop the whole array.
	for (int i = 0; i < count; ++i)
	{
		out[i] = float(lua_tonumber(L, index + i));
		if (!std::isfinite(out[i]))
		{
			OrvaneLuaWarning(L, "%s ignores numbers that are not finite", name);
			return false;
		}
		if (!(std::fabs(out[i]) <= limit))
		{
			OrvaneLuaWarning(L, "%s ignores numbers beyond %g, more than the physics kit can hold", name, double(limit));
			return false;
		}
	}
	return true;
}

// The cast is unchecked: J has to be the kit class behind the record's kind. Both kDistance and
// kRope are b2DistanceJoint.
template <class J>
J& As(PhysicsJoint& record)
{
	return static_cast<J&>(record.GetJoint());
}

int GetAnchorA(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, r->GetJoint().GetAnchorA(), Scale(L)) : 0;
}

int GetAnchorB(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, r->GetJoint().GetAnchorB(), Scale(L)) : 0;
}

int GetLocalAnchorA(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, PhysicsJoint::LocalAnchorA(r->GetJoint()), Scale(L)) : 0;
}

int GetLocalAnchorB(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, PhysicsJoint::LocalAnchorB(r->GetJoint()), Scale(L)) : 0;
}

// Forces are passed on in the kit's own unit with a factor of 1, as only lengths depend on the
// pixel scale. The kit stores impulses, and the inverse time step turns them into a force.
int GetReactionForce(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, r->GetJoint().GetReactionForce(InverseStep(L)), 1.0f) : 0;
}

int RemoveSelf(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	if (r)
	{
		r->Remove();
	}
	return 0;
}

int SetRotationLimits(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	float limits[2];
	if (r && ReadNumbers(L, 2, 2, limits, "setRotationLimits()"))
	{
		// The kit asserts on limits out of order.
		float lower = Radians(limits[0]);
		// Limits given the wrong way round are swapped, not refused: 90 and -90 become about
		// -1.571 and 1.571 radians.
		float upper = Radians(limits[1]);
		if (lower > upper)
		{
			std::swap(lower, upper);
		}
		As<b2RevoluteJoint>(*r).SetLimits(lower, upper);
	}
	return 0;
}

int GetRotationLimits(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	if (!r)
	{
		return 0;
	}
	lua_pushnumber(L, Degrees(As<b2RevoluteJoint>(*r).GetLowerLimit()));
	lua_pushnumber(L, Degrees(As<b2RevoluteJoint>(*r).GetUpperLimit()));
	return 2;
}

int SetLimits(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	float limits[2];
	if (r && ReadNumbers(L, 2, 2, limits, "setLimits()", kPlace))
	{
		float s = Scale(L);
		// Ordered like the rotation limits, here by fmin and fmax: 120 and 30 at 30 pixels per
		// metre set a range of 1 to 4 metres.
		As<b2PrismaticJoint>(*r).SetLimits(std::fmin(limits[0], limits[1]) / s, std::fmax(limits[0], limits[1]) / s);
	}
	return 0;
}

int GetLimits(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	if (!r)
	{
		return 0;
	}
	auto& piston = As<b2PrismaticJoint>(*r);
	// The vector is just a carrier for two scalars, so that PushVector scales and pushes lower,
	// then upper.
	return PushVector(L, b2Vec2(piston.GetLowerLimit(), piston.GetUpperLimit()), Scale(L));
}

// A piston's axis is a unit vector; a wheel's was given in pixels.
int GetLocalAxisA(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	if (!r)
	{
		return 0;
	}
	if (r->GetKind() == PhysicsJoint::kPiston)
	{
		return PushVector(L, As<b2PrismaticJoint>(*r).GetLocalAxisA(), 1.0f);
	}
	return PushVector(L, As<b2WheelJoint>(*r).GetLocalAxisA(), Scale(L));
}

int GetGroundAnchorA(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, As<b2PulleyJoint>(*r).GetGroundAnchorA(), Scale(L)) : 0;
}

int GetGroundAnchorB(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, As<b2PulleyJoint>(*r).GetGroundAnchorB(), Scale(L)) : 0;
}

int SetTarget(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	float target[2];
	if (r && ReadNumbers(L, 2, 2, target, "setTarget()", kPlace))
	{
		float s = Scale(L);
		As<b2MouseJoint>(*r).SetTarget(b2Vec2(target[0] / s, target[1] / s));
	}
	return 0;
}

int GetTarget(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	return r ? PushVector(L, As<b2MouseJoint>(*r).GetTarget(), Scale(L)) : 0;
}

// This and the next two helpers return 1, the number of values pushed, so that KindValue can chain
// them in one conditional expression.
int PushNumber(lua_State* L, double value)
{
	lua_pushnumber(L, value);
	return 1;
}

int PushBoolean(lua_State* L, bool value)
{
	lua_pushboolean(L, value);
	return 1;
}

int PushFunction(lua_State* L, lua_CFunction function)
{
	lua_pushcfunction(L, function);
	return 1;
}

// Pushes the proxy a joint already has instead of making a second one. The result is nil when the
// joint has no record, when its wrapper was collected, or when the wrapper cannot push; one value
// is pushed in each case.
int PushProxy(lua_State* L, b2Joint* joint)
{
	PhysicsJoint* record = joint ? PhysicsJoint::Get(*joint) : nullptr;
	if (!record || !record->GetWrapper() || !record->GetWrapper()->Push())
	{
		lua_pushnil(L);
	}
	return 1;
}

const char* LimitState(b2DistanceJoint& rope)
{
	return rope.GetCurrentLength() >= rope.GetMaxLength() - b2_linearSlop ? "upper" : "inactive";
}

// The kind's own keys: the values pushed, 0 when the kind has no such key.
int KindValue(lua_State* L, PhysicsJoint& r, const char* key)
{
	const float s = Scale(L);
	// Angles and angular speeds leave in degrees, lengths and linear speeds in pixels, and forces,
	// torques and ratios unscaled. A new key must follow the same rule here and in SetKindValue,
	// or a value read back would differ from the one written.
	switch (r.GetKind())
	{
	case PhysicsJoint::kPivot:
	{
		auto& j = As<b2RevoluteJoint>(r);
		return Is(key, "isMotorEnabled")   ? PushBoolean(L, j.IsMotorEnabled())
			: Is(key, "motorSpeed")        ? PushNumber(L, Degrees(j.GetMotorSpeed()))
			: Is(key, "motorTorque")       ? PushNumber(L, j.GetMotorTorque(InverseStep(L)))
			: Is(key, "maxMotorTorque")    ? PushNumber(L, j.GetMaxMotorTorque())
			: Is(key, "referenceAngle")    ? PushNumber(L, Degrees(j.GetReferenceAngle()))
			: Is(key, "jointAngle")        ? PushNumber(L, Degrees(j.GetJointAngle()))
			: Is(key, "jointSpeed")        ? PushNumber(L, Degrees(j.GetJointSpeed()))
			: Is(key, "isLimitEnabled")    ? PushBoolean(L, j.IsLimitEnabled())
			: Is(key, "setRotationLimits") ? PushFunction(L, SetRotationLimits)
			: Is(key, "getRotationLimits") ? PushFunction(L, GetRotationLimits)
										   : 0;
	}
	case PhysicsJoint::kPiston:
	{
		auto& j = As<b2PrismaticJoint>(r);
		return Is(key, "isMotorEnabled")  ? PushBoolean(L, j.IsMotorEnabled())
			: Is(key, "motorSpeed")       ? PushNumber(L, j.GetMotorSpeed() * s)
			: Is(key, "motorForce")       ? PushNumber(L, j.GetMotorForce(InverseStep(L)))
			: Is(key, "maxMotorForce")    ? PushNumber(L, j.GetMaxMotorForce())
			: Is(key, "getLocalAxisA")    ? PushFunction(L, GetLocalAxisA)
			: Is(key, "referenceAngle")   ? PushNumber(L, Degrees(j.GetReferenceAngle()))
			: Is(key, "jointTranslation") ? PushNumber(L, j.GetJointTranslation() * s)
			: Is(key, "jointSpeed")       ? PushNumber(L, j.GetJointSpeed() * s)
			: Is(key, "isLimitEnabled")   ? PushBoolean(L, j.IsLimitEnabled())
			: Is(key, "setLimits")        ? PushFunction(L, SetLimits)
			: Is(key, "getLimits")        ? PushFunction(L, GetLimits)
										  : 0;
	}
	case PhysicsJoint::kDistance:
		// Frequency and damping ratio come from the record, here and for the other sprung kinds,
		// because the kit's joint holds stiffness and damping instead.
		return Is(key, "length")      ? PushNumber(L, As<b2DistanceJoint>(r).GetLength() * s)
			: Is(key, "frequency")    ? PushNumber(L, r.GetFrequency())
			: Is(key, "dampingRatio") ? PushNumber(L, r.GetDampingRatio())
									  : 0;
	case PhysicsJoint::kPulley:
	{
		auto& j = As<b2PulleyJoint>(r);
		return Is(key, "getGroundAnchorA") ? PushFunction(L, GetGroundAnchorA)
			: Is(key, "getGroundAnchorB")  ? PushFunction(L, GetGroundAnchorB)
			: Is(key, "length1")           ? PushNumber(L, j.GetLengthA() * s)
			: Is(key, "length2")           ? PushNumber(L, j.GetLengthB() * s)
			: Is(key, "ratio")             ? PushNumber(L, j.GetRatio())
										   : 0;
	}
	case PhysicsJoint::kTouch:
		return Is(key, "maxForce")    ? PushNumber(L, As<b2MouseJoint>(r).GetMaxForce())
			: Is(key, "frequency")    ? PushNumber(L, r.GetFrequency())
			: Is(key, "dampingRatio") ? PushNumber(L, r.GetDampingRatio())
			: Is(key, "setTarget")    ? PushFunction(L, SetTarget)
			: Is(key, "getTarget")    ? PushFunction(L, GetTarget)
									  : 0;
	case PhysicsJoint::kGear:
	{
		auto& j = As<b2GearJoint>(r);
		return Is(key, "ratio") ? PushNumber(L, j.GetRatio())
			: Is(key, "joint1") ? PushProxy(L, j.GetJoint1())
			: Is(key, "joint2") ? PushProxy(L, j.GetJoint2())
								: 0;
	}
	case PhysicsJoint::kWheel:
	{
		auto& j = As<b2WheelJoint>(r);
		return Is(key, "isMotorEnabled")    ? PushBoolean(L, j.IsMotorEnabled())
			: Is(key, "motorSpeed")         ? PushNumber(L, j.GetMotorSpeed() * s)
			: Is(key, "motorTorque")        ? PushNumber(L, j.GetMaxMotorTorque())
			: Is(key, "maxMotorTorque")     ? PushNumber(L, j.GetMaxMotorTorque())
			: Is(key, "getLocalAxisA")      ? PushFunction(L, GetLocalAxisA)
			: Is(key, "jointTranslation")   ? PushNumber(L, j.GetJointTranslation() * s)
			: Is(key, "jointSpeed")         ? PushNumber(L, j.GetJointLinearSpeed() * s)
			: Is(key, "springFrequency")    ? PushNumber(L, r.GetFrequency())
			: Is(key, "springDampingRatio") ? PushNumber(L, r.GetDampingRatio())
											: 0;
	}
	case PhysicsJoint::kWeld:
		return Is(key, "referenceAngle") ? PushNumber(L, Degrees(As<b2WeldJoint>(r).GetReferenceAngle()))
			: Is(key, "frequency")       ? PushNumber(L, r.GetFrequency())
			: Is(key, "dampingRatio")    ? PushNumber(L, r.GetDampingRatio())
										 : 0;
	case PhysicsJoint::kFriction:
		return Is(key, "maxForce") ? PushNumber(L, As<b2FrictionJoint>(r).GetMaxForce())
			: Is(key, "maxTorque") ? PushNumber(L, As<b2FrictionJoint>(r).GetMaxTorque())
								   : 0;
	case PhysicsJoint::kRope:
		if (Is(key, "limitState"))
		{
			lua_pushstring(L, LimitState(As<b2DistanceJoint>(r)));
			return 1;
		}
		return Is(key, "maxLength") ? PushNumber(L, As<b2DistanceJoint>(r).GetMaxLength() * s) : 0;
	}
	return 0;
}

// Keys shared by the kinds are tried first, then the kind's own. A dead joint answers nothing, so
// its fields read as nil, but a key that is neither string nor number still raises an error.
int Index(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	const char* key = luaL_checkstring(L, 2);
	if (!r)
	{
		return 0;
	}
	b2Joint& joint = r->GetJoint();
	if (Is(key, "getAnchorA"))
	{
		return PushFunction(L, GetAnchorA);
	}
	if (Is(key, "getAnchorB"))
	{
		return PushFunction(L, GetAnchorB);
	}
	if (Is(key, "getReactionForce"))
	{
		return PushFunction(L, GetReactionForce);
	}
	if (Is(key, "reactionTorque"))
	{
		return PushNumber(L, joint.GetReactionTorque(InverseStep(L)));
	}
	if (Is(key, "removeSelf"))
	{
		return PushFunction(L, RemoveSelf);
	}
	if (Is(key, "isActive"))
	{
		return PushBoolean(L, joint.IsEnabled());
	}
	if (Is(key, "isCollideConnected"))
	{
		return PushBoolean(L, joint.GetCollideConnected());
	}
	// For kinds without local anchors the key falls through to KindValue, which does not know it,
	// and so reads as nil.
	if (PhysicsJoint::HasLocalAnchors(joint) && Is(key, "getLocalAnchorA"))
	{
		return PushFunction(L, GetLocalAnchorA);
	}
	if (PhysicsJoint::HasLocalAnchors(joint) && Is(key, "getLocalAnchorB"))
	{
		return PushFunction(L, GetLocalAnchorB);
	}
	return KindValue(L, *r, key);
}

// A write of the value at index 3: booleans only from booleans, numbers only from numbers,
// and numbers that are not finite never.
struct Write
{
	lua_State* L;
	const char* key;

	// True means that the key matched and out was set. False covers both another key and a value
	// of the wrong type, so the caller's else-if chain moves on and a mistyped write ends with no
	// effect.
	bool Boolean(const char* name, bool& out) const
	{
		if (!Is(key, name) || lua_type(L, 3) != LUA_TBOOLEAN)
		{
			return false;
		}
		out = lua_toboolean(L, 3) != 0;
		return true;
	}
	bool Number(const char* name, float& out) const
	{
		// lua_isnumber also accepts a string that converts to a number, such as "12".
		if (!Is(key, name) || !lua_isnumber(L, 3))
		{
			return false;
		}
		// Lengths and ratios get the tighter limit, as in NewJoint; speeds, forces, torques and
		// spring numbers get the general one.
		const bool place = Is(key, "length") || Is(key, "maxLength") || Is(key, "ratio");
		return ReadNumbers(L, 3, 1, &out, key, place ? kPlace : PhysicsKit::kMaxMagnitude);
	}
	// The kit asserts on a negative force or torque here.
	bool NotNegative(const char* name, float& out) const
	{
		if (!Number(name, out))
		{
			return false;
		}
		// out already holds the negative number at this point, so callers must use it only when
		// the result is true.
		if (out < 0.0f)
		{
			OrvaneLuaWarning(L, "%s of a joint cannot be negative", key);
			return false;
		}
		return true;
	}
};

// Tries the writable keys of the record's kind in turn. Unknown and read-only keys are ignored
// without a message. The shared variables flag and n are meaningful only inside the branch whose
// test filled them.
void SetKindValue(lua_State* L, PhysicsJoint& r, const char* key)
{
	const Write w{L, key};
	const float s = Scale(L);
	bool flag = false;
	float n = 0.0f;
	switch (r.GetKind())
	{
	case PhysicsJoint::kPivot:
	{
		auto& j = As<b2RevoluteJoint>(r);
		if (w.Boolean("isMotorEnabled", flag))
		{
			j.EnableMotor(flag);
		}
		else if (w.Number("motorSpeed", n))
		{
			j.SetMotorSpeed(Radians(n));
		}
		else if (w.Number("maxMotorTorque", n))
		{
			j.SetMaxMotorTorque(n);
		}
		else if (w.Boolean("isLimitEnabled", flag))
		{
			j.EnableLimit(flag);
		}
		break;
	}
	case PhysicsJoint::kPiston:
	{
		auto& j = As<b2PrismaticJoint>(r);
		if (w.Boolean("isMotorEnabled", flag))
		{
			j.EnableMotor(flag);
		}
		else if (w.Number("motorSpeed", n))
		{
			j.SetMotorSpeed(n / s);
		}
		else if (w.Number("maxMotorForce", n))
		{
			j.SetMaxMotorForce(n);
		}
		else if (w.Boolean("isLimitEnabled", flag))
		{
			j.EnableLimit(flag);
		}
		break;
	}
	case PhysicsJoint::kDistance:
	case PhysicsJoint::kWeld:
	case PhysicsJoint::kTouch:
		// Three sprung kinds share this branch, and the extra tests on the kind keep "length" to
		// distance joints and "maxForce" to touch joints. A new length is followed by SetSpring
		// with the record's unchanged numbers.
		if (r.GetKind() == PhysicsJoint::kDistance && w.Number("length", n))
		{
			As<b2DistanceJoint>(r).SetLength(n / s);
			r.SetSpring(r.GetFrequency(), r.GetDampingRatio());
		}
		else if (w.Number("frequency", n))
		{
			// SetSpring takes both numbers at once, so a write to one passes the other as the
			// record holds it.
			r.SetSpring(n, r.GetDampingRatio());
		}
		else if (w.Number("dampingRatio", n))
		{
			r.SetSpring(r.GetFrequency(), n);
		}
		else if (r.GetKind() == PhysicsJoint::kTouch && w.NotNegative("maxForce", n))
		{
			As<b2MouseJoint>(r).SetMaxForce(n);
		}
		break;
	case PhysicsJoint::kGear:
		if (w.Number("ratio", n))
		{
			As<b2GearJoint>(r).SetRatio(n);
		}
		break;
	case PhysicsJoint::kWheel:
	{
		auto& j = As<b2WheelJoint>(r);
		if (w.Boolean("isMotorEnabled", flag))
		{
			j.EnableMotor(flag);
		}
		else if (w.Number("motorSpeed", n))
		{
			j.SetMotorSpeed(n / s);
		}
		else if (w.Number("maxMotorTorque", n))
		{
			j.SetMaxMotorTorque(n);
		}
		else if (w.Number("springFrequency", n))
		{
			r.SetSpring(n, r.GetDampingRatio());
		}
		else if (w.Number("springDampingRatio", n))
		{
			r.SetSpring(r.GetFrequency(), n);
		}
		break;
	}
	case PhysicsJoint::kFriction:
		if (w.NotNegative("maxForce", n))
		{
			As<b2FrictionJoint>(r).SetMaxForce(n);
		}
		else if (w.NotNegative("maxTorque", n))
		{
			As<b2FrictionJoint>(r).SetMaxTorque(n);
		}
		break;
	case PhysicsJoint::kRope:
		if (w.Number("maxLength", n))
		{
			As<b2DistanceJoint>(r).SetMaxLength(n / s);
		}
		break;
	// Nothing of a pulley can be written after it is made.
	case PhysicsJoint::kPulley:
		break;
	}
}

int NewIndex(lua_State* L)
{
	PhysicsJoint* r = RecordAt(L, 1);
	const char* key = luaL_checkstring(L, 2);
	if (r)
	{
		SetKindValue(L, *r, key);
	}
	return 0;
}

// Runs when Lua collects the proxy. The userdata owns the wrapper, so it is deleted here, but
// neither the record nor the kit's joint is: a joint goes on working after the script drops its
// proxy. The record's pointer must be cleared before the delete, or PushProxy would later reach a
// freed wrapper through a gear.
int Collect(lua_State* L)
{
	auto* box = static_cast<LuaUserdataWrapper**>(lua_touserdata(L, 1));
	LuaUserdataWrapper* wrapper = box ? *box : nullptr;
	if (wrapper)
	{
		auto* record = static_cast<PhysicsJoint*>(wrapper->GetObject());
		if (record)
		{
			record->SetWrapper(nullptr);
		}
		delete wrapper;
	}
	return 0;
}

struct Kind
{
	const char* name;
	PhysicsJoint::Kind kind;
};

// The type names a script may pass, compared exactly and with regard to case.
const Kind kKinds[] = {
	{"pivot", PhysicsJoint::kPivot},
	{"piston", PhysicsJoint::kPiston},
	{"distance", PhysicsJoint::kDistance},
	{"pulley", PhysicsJoint::kPulley},
	{"touch", PhysicsJoint::kTouch},
	{"gear", PhysicsJoint::kGear},
	{"wheel", PhysicsJoint::kWheel},
	{"weld", PhysicsJoint::kWeld},
	{"friction", PhysicsJoint::kFriction},
	{"rope", PhysicsJoint::kRope},
};

// The kit's joint of the proxy at index (raising when it is not a joint proxy), or null with
// a message when it cannot carry a gear.
b2Joint* GearPart(lua_State* L, int index)
{
	PhysicsJoint* record = RecordAt(L, index);
	if (!record)
	{
		OrvaneLuaError(L, "physics.newJoint() of a \"gear\" requires argument %d to be a joint that still exists", index);
		return nullptr;
	}
	// A gear couples one coordinate of each joint, an angle or a translation, and the kit takes
	// these from revolute and prismatic joints only.
	b2JointType type = record->GetJoint().GetType();
	if (type != e_revoluteJoint && type != e_prismaticJoint)
	{
		OrvaneLuaError(L, "physics.newJoint() of a \"gear\" requires argument %d to be a \"pivot\" or \"piston\" joint",
			index);
		return nullptr;
	}
	// The kit's gear drives each joint's second body and asserts that it can move.
	if (record->GetJoint().GetBodyB()->GetType() != b2_dynamicBody)
	{
		OrvaneLuaError(L,
			"physics.newJoint() of a \"gear\" requires argument %d to be a joint whose second object's body is dynamic",
			index);
		return nullptr;
	}
	return &record->GetJoint();
}

// The kind's joint between a and b from the call's arguments; null, reported, when the kit
// would refuse them.
b2Joint* Create(lua_State* L, PhysicsJoint::Kind kind, b2World& world, b2Body& a, b2Body* b)
{
	const float s = Scale(L);
	// Eight floats are the most one call of numbers reads, for a pulley's four points; a kind that
	// needs more has to enlarge the array.
	float n[8] = {};
	// point(i) joins n[i] and n[i + 1] and converts them to metres, so it is meaningful only after
	// numbers has succeeded. After numbers(4, 8), point(2) is made of arguments 6 and 7.
	auto point = [&](int i)
	{ return b2Vec2(n[i] / s, n[i + 1] / s); };
	auto numbers = [&](int first, int count)
	{ return ReadNumbers(L, first, count, n, "physics.newJoint()", kPlace); };
	switch (kind)
	{
	case PhysicsJoint::kPivot:
	{
		b2RevoluteJointDef def;
		if (!numbers(4, 2))
		{
			return nullptr;
		}
		// The anchor is a point in the world; Initialize works out each body's local anchor and
		// the reference angle from where the bodies are now.
		def.Initialize(&a, b, point(0));
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kDistance:
	{
		b2DistanceJointDef def;
		if (!numbers(4, 4))
		{
			return nullptr;
		}
		def.Initialize(&a, b, point(0), point(2));
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kPiston:
	{
		b2PrismaticJointDef def;
		if (!numbers(4, 4))
		{
			return nullptr;
		}
		// The axis is a direction, so it is not divided by the pixel scale but brought to length
		// 1: (3, 4) becomes (0.6, 0.8). One shorter than 2 to the power of -23, about 1.2e-7, is
		// passed on as it is.
		b2Vec2 axis(n[2], n[3]);
		if (axis.Length() >= 1.0f / 8388608.0f)
		{
			axis.Normalize();
		}
		def.Initialize(&a, b, point(0), axis);
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kFriction:
	{
		b2FrictionJointDef def;
		if (!numbers(4, 2))
		{
			return nullptr;
		}
		def.Initialize(&a, b, point(0));
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kWeld:
	{
		b2WeldJointDef def;
		if (!numbers(4, 2))
		{
			return nullptr;
		}
		def.Initialize(&a, b, point(0));
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kWheel:
	{
		b2WheelJointDef def;
		if (!numbers(4, 4))
		{
			return nullptr;
		}
		// Unlike a piston's, this axis goes through point and so is divided by the scale, which
		// GetLocalAxisA multiplies back. At 30 pixels per metre, (0, 30) is stored as (0, 1) and
		// read as (0, 30) if the first body is not rotated.
		def.Initialize(&a, b, point(0), point(2));
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kPulley:
	{
		b2PulleyJointDef def;
		if (!numbers(4, 8))
		{
			return nullptr;
		}
		// The ratio is optional: without a number in argument 12 it is 1. The negated comparison
		// below also catches a NaN, which would slip through a plain "ratio <= b2_epsilon".
		float ratio = lua_isnumber(L, 12) ? float(lua_tonumber(L, 12)) : 1.0f;
		// The kit asserts on a ratio of 0 or less.
		if (!(ratio > b2_epsilon) || !std::isfinite(ratio))
		{
			OrvaneLuaError(L, "physics.newJoint() of a \"pulley\" requires a ratio greater than 0");
			return nullptr;
		}
		// The two fixed ground points come first in the call, then the anchors on the bodies.
		def.Initialize(&a, b, point(0), point(2), point(4), point(6), ratio);
		// The two bodies of a pulley go on colliding with each other.
		def.collideConnected = true;
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kTouch:
	{
		b2MouseJointDef def;
		// With no second object in the call, the target starts at argument 3, one place earlier
		// than the other kinds' numbers.
		if (!numbers(3, 2))
		{
			return nullptr;
		}
		// The kit needs two bodies, so the world's ground body stands in for the first and the
		// dragged object is the second.
		def.bodyA = LuaLibPhysics::GetWorld(L).GetGroundBody();
		def.bodyB = &a;
		def.target = point(0);
		// The limit grows with the mass, so that heavy and light bodies can be pulled equally
		// fast: a mass of 2 gives 2000.
		def.maxForce = 1000.0f * a.GetMass();
		// The kit does not wake bodies when a joint is created, and a sleeping one would not
		// follow the target.
		a.SetAwake(true);
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kGear:
	{
		b2GearJointDef def;
		def.bodyA = &a;
		def.bodyB = b;
		def.joint1 = GearPart(L, 4);
		// The second joint is looked at only if the first was accepted, so one call reports one
		// problem.
		def.joint2 = def.joint1 ? GearPart(L, 5) : nullptr;
		if (!def.joint2 || !numbers(6, 1))
		{
			return nullptr;
		}
		def.ratio = n[0];
		return world.CreateJoint(&def);
	}
	case PhysicsJoint::kRope:
	{
		b2DistanceJointDef def;
		if (!numbers(4, 4))
		{
			return nullptr;
		}
		// A rope is a distance joint that may be any length from 0 to its maximum. Its anchors are
		// taken as local to each body, so no Initialize is called. The maximum is the distance
		// between the bodies' origins, not the anchors: origins at (0, 0) and (3, 4) metres give
		// 5.
		def.bodyA = &a;
		def.bodyB = b;
		def.localAnchorA = point(0);
		def.localAnchorB = point(2);
		def.maxLength = b2Distance(a.GetPosition(), b->GetPosition());
		def.length = def.maxLength;
		def.minLength = 0.0f;
		return world.CreateJoint(&def);
	}
	}
	return nullptr;
}

} // namespace

namespace LuaLibPhysics
{

void InitJointMetatable(lua_State* L)
{
	static const luaL_Reg kMethods[] = {
		{"__index", Index},
		{"__newindex", NewIndex},
		{"__gc", Collect},
		{nullptr, nullptr},
	};
	luaL_newmetatable(L, kMetatable);
	// With a null library name, luaL_register fills the table on top of the stack, which is the
	// metatable pushed just above.
	luaL_register(L, nullptr, kMethods);
	lua_pop(L, 1);
}

// Checks the world, the bodies and the type name in that order, lets Create build the kit's joint,
// then ties a record and a wrapper to it and returns the proxy. Each failure up to Create returns
// no value, before a record exists.
int NewJoint(lua_State* L)
{
	if (!CheckWorld(L, "physics.newJoint()"))
	{
		return 0;
	}
	const char* name = luaL_checkstring(L, 1);
	// A touch joint takes a single object, so argument 3 is a coordinate and must not be looked up
	// as a body.
	const bool touch = Is(name, "touch");
	b2Body* a = BodyAt(L, 2);
	b2Body* b = touch ? nullptr : BodyAt(L, 3);
	const char* message = "physics.newJoint() requires argument %d to have a physics body attached to the display object";
	// The second object is tested before the first, so when both lack a body the message names
	// argument 3.
	if (!touch && !b)
	{
		OrvaneLuaError(L, message, 3);
		return 0;
	}
	if (!a)
	{
		OrvaneLuaError(L, message, 2);
		return 0;
	}
	// The kit asserts that a joint's bodies differ. For a touch joint b is null and a is not, so
	// this never stops one.
	if (a == b)
	{
		OrvaneLuaError(L, "physics.newJoint() object1 and object2 cannot be the same object");
		return 0;
	}
	const Kind* kind = nullptr;
	for (const Kind& k : kKinds)
	{
		kind = Is(name, k.name) ? &k : kind;
	}
	if (!kind)
	{
		OrvaneLuaError(L, "physics.newJoint() unknown joint type '%s'", name);
		return 0;
	}
	PhysicsWorld& world = GetWorld(L);
	b2Joint* joint = Create(L, kind->kind, *world.GetWorld(), *a, b);
	if (!joint)
	{
		return 0;
	}
	// The record starts with a spring of zeros, and SetSpring then gives the kind's defaults:
	// frequency 2 for wheels, 5 for touch joints, both with a damping ratio of 0.7, and 0 for the
	// rest.
	auto* record = new PhysicsJoint(*joint, kind->kind, 0.0f, 0.0f);
	if (kind->kind == PhysicsJoint::kWheel)
	{
		record->SetSpring(2.0f, 0.7f);
	}
	else if (kind->kind == PhysicsJoint::kTouch)
	{
		record->SetSpring(5.0f, 0.7f);
	}
	else
	{
		record->SetSpring(0.0f, 0.0f);
	}
	// Wrapper and record point at each other: RecordAt goes from the proxy to the record,
	// PushProxy the other way. Collect cuts the link from the record's side.
	auto* wrapper = new LuaUserdataWrapper(LuaContext::GetRuntime(L)->GetLuaContext()->GetWeakStateHandle(), record,
		kMetatable);
	record->SetWrapper(wrapper);
	// One value is returned either way; if the proxy cannot be pushed it is nil, although the
	// joint is already in the world.
	if (!wrapper->Push())
	{
		lua_pushnil(L);
	}
	return 1;
}

} // namespace LuaLibPhysics

} // namespace Vyr

// The body keys and methods a display object with a body answers: pixels and degrees at the
// script's side, metres and radians in the kit.

#include "Physics/Vyr_PhysicsBodyAdapter.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Physics/Lua/Vyr_LuaLibPhysics.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Core/Vyr_String.h"
#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// The body of the display object at index 1, or null.
PhysicsBody* Self(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	DisplayObjectExtensions* record = object ? object->GetExtensions() : nullptr;
	return record ? static_cast<PhysicsBody*>(record->GetBody()) : nullptr;
}

float Scale(const PhysicsBody& body)
{
	return body.GetWorld().GetPixelsPerMeter();
}

// Numbers that are not finite, or so large that the kit's arithmetic overflows, would reach
// the body's position through the kit's solver.
bool CheckFinite(lua_State* L, bool finite, const char* name, bool modest = true)
{
	if (!finite)
	{
		OrvaneLuaWarning(L, "%s ignores numbers that are not finite", name);
	}
	else if (!modest)
	{
		OrvaneLuaWarning(L, "%s ignores numbers beyond %g, more than the physics kit can hold", name,
			double(PhysicsKit::kMaxMagnitude));
	}
	return finite && modest;
}

// A negative damping grows the speed every step, and divides by zero at minus the step rate.
bool NotNegative(lua_State* L, float number, const char* name)
{
	if (number < 0.0f)
	{
		OrvaneLuaWarning(L, "%s cannot be negative", name);
	}
	return number >= 0.0f;
}

bool CheckNumber(lua_State* L, float number, const char* name)
{
	return CheckFinite(L, std::isfinite(number), name, PhysicsKit::IsModest(number));
}

// Two numbers from index, divided by divisor.
bool ReadVector(lua_State* L, int index, float divisor, b2Vec2& out, const char* name)
{
	out.Set(float(lua_tonumber(L, index)) / divisor, float(lua_tonumber(L, index + 1)) / divisor);
	return CheckFinite(L, PhysicsKit::IsFinite(out), name, PhysicsKit::IsModest(out));
}

// Whether the impulse at point leaves the body's speeds within the kit's range (a light body
// takes a modest impulse to a speed that overflows).
bool CheckImpulse(lua_State* L, const b2Body& body, const b2Vec2& impulse, const b2Vec2& point)
{
	const float mass = body.GetMass();
	const b2Vec2 c = body.GetLocalCenter();
	const float inertia = body.GetInertia() - mass * b2Dot(c, c);
	const b2Vec2 v = body.GetLinearVelocity() + (mass > 0.0f ? 1.0f / mass : 0.0f) * impulse;
	const float w = body.GetAngularVelocity() +
		(inertia > 0.0f && !body.IsFixedRotation() ? b2Cross(point - body.GetWorldCenter(), impulse) / inertia : 0.0f);
	const bool modest = PhysicsKit::IsModest(v) && PhysicsKit::IsModest(w);
	if (!modest)
	{
		OrvaneLuaWarning(L, "applyLinearImpulse() ignores an impulse that would move the body faster than the physics "
							"kit can hold");
	}
	return modest;
}

int Push(lua_State* L, const b2Vec2& v, float factor)
{
	lua_pushnumber(L, v.x * factor);
	lua_pushnumber(L, v.y * factor);
	return 2;
}

bool IsDynamic(const b2Body& body)
{
	return body.GetType() == b2_dynamicBody;
}

int SetLinearVelocity(lua_State* L)
{
	PhysicsBody* self = Self(L);
	b2Vec2 v;
	if (self && ReadVector(L, 2, Scale(*self), v, "setLinearVelocity()") &&
		self->GetBody().GetType() != b2_staticBody)
	{
		self->GetBody().SetLinearVelocity(v);
	}
	return 0;
}

int GetLinearVelocity(lua_State* L)
{
	PhysicsBody* self = Self(L);
	return self ? Push(L, self->GetBody().GetLinearVelocity(), Scale(*self)) : 0;
}

int ApplyForce(lua_State* L)
{
	PhysicsBody* self = Self(L);
	b2Vec2 force;
	b2Vec2 point;
	if (self && IsDynamic(self->GetBody()) && ReadVector(L, 2, 1.0f, force, "applyForce()") &&
		ReadVector(L, 4, Scale(*self), point, "applyForce()"))
	{
		self->GetBody().ApplyForce(force, point, true);
	}
	return 0;
}

int ApplyTorque(lua_State* L)
{
	PhysicsBody* self = Self(L);
	float torque = float(lua_tonumber(L, 2));
	if (self && IsDynamic(self->GetBody()) && CheckNumber(L, torque, "applyTorque()"))
	{
		self->GetBody().ApplyTorque(torque, true);
	}
	return 0;
}

int ApplyLinearImpulse(lua_State* L)
{
	PhysicsBody* self = Self(L);
	b2Vec2 impulse;
	b2Vec2 point;
	if (self && IsDynamic(self->GetBody()) && ReadVector(L, 2, 1.0f, impulse, "applyLinearImpulse()") &&
		ReadVector(L, 4, Scale(*self), point, "applyLinearImpulse()") && CheckImpulse(L, self->GetBody(), impulse, point))
	{
		self->GetBody().ApplyLinearImpulse(impulse, point, true);
	}
	return 0;
}

// The kit works out the body's mass again when it turns dynamic, may turn or is asked to.
bool CheckMass(lua_State* L, b2Body& body, bool dynamic, bool fixedRotation, const char* name)
{
	bool safe = PhysicsKit::MassIsSafe(body, nullptr, 0.0f, dynamic, fixedRotation);
	if (!safe)
	{
		OrvaneLuaWarning(L, "%s is ignored: the body's shapes are too far from its origin for their size", name);
	}
	return safe;
}

int ResetMassData(lua_State* L)
{
	PhysicsBody* self = Self(L);
	if (self && CheckMass(L, self->GetBody(), self->GetBody().GetType() == b2_dynamicBody, self->GetBody().IsFixedRotation(), "resetMassData()"))
	{
		self->GetBody().ResetMassData();
	}
	return 0;
}

int GetMassWorldCenter(lua_State* L)
{
	PhysicsBody* self = Self(L);
	return self ? Push(L, self->GetBody().GetWorldCenter(), Scale(*self)) : 0;
}

int GetMassLocalCenter(lua_State* L)
{
	PhysicsBody* self = Self(L);
	return self ? Push(L, self->GetBody().GetLocalCenter(), Scale(*self)) : 0;
}

int GetWorldVector(lua_State* L)
{
	PhysicsBody* self = Self(L);
	b2Vec2 v;
	return self && ReadVector(L, 2, Scale(*self), v, "getWorldVector()") ? Push(L, self->GetBody().GetWorldVector(v), 1.0f) : 0;
}

int GetInertia(lua_State* L)
{
	PhysicsBody* self = Self(L);
	if (!self)
	{
		return 0;
	}
	lua_pushnumber(L, Scale(*self) * self->GetBody().GetInertia());
	return 1;
}

int GetLinearVelocityFromWorldPoint(lua_State* L)
{
	PhysicsBody* self = Self(L);
	b2Vec2 p;
	return self && ReadVector(L, 2, Scale(*self), p, "getLinearVelocityFromWorldPoint()")
		? Push(L, self->GetBody().GetLinearVelocityFromWorldPoint(p), 1.0f)
		: 0;
}

int GetLinearVelocityFromLocalPoint(lua_State* L)
{
	PhysicsBody* self = Self(L);
	b2Vec2 p;
	return self && ReadVector(L, 2, Scale(*self), p, "getLinearVelocityFromLocalPoint()")
		? Push(L, self->GetBody().GetLinearVelocityFromLocalPoint(p), 1.0f)
		: 0;
}

struct Method
{
	const char* name;
	lua_CFunction function;
};

const Method kMethods[] = {
	{"setLinearVelocity", SetLinearVelocity},
	{"getLinearVelocity", GetLinearVelocity},
	{"applyForce", ApplyForce},
	{"applyTorque", ApplyTorque},
	{"applyLinearImpulse", ApplyLinearImpulse},
	// The kit's angular impulse is pushed as a torque, as the older kit's binding did.
	{"applyAngularImpulse", ApplyTorque},
	{"resetMassData", ResetMassData},
	{"getMassWorldCenter", GetMassWorldCenter},
	{"getMassLocalCenter", GetMassLocalCenter},
	{"getWorldVector", GetWorldVector},
	{"getInertia", GetInertia},
	{"getLinearVelocityFromWorldPoint", GetLinearVelocityFromWorldPoint},
	{"getLinearVelocityFromLocalPoint", GetLinearVelocityFromLocalPoint},
};

const char* TypeName(b2BodyType type)
{
	return type == b2_staticBody ? "static" : type == b2_kinematicBody ? "kinematic"
																	   : "dynamic";
}

// The kit reports the contacts it ends at once; their listeners must not change the world.
template <class F>
void HoldingLock(PhysicsWorld& world, F change)
{
	bool wasLocked = world.IsLocked();
	world.SetLocked(true);
	change();
	world.SetLocked(wasLocked);
}

bool Is(const char* key, const char* name)
{
	return std::strcmp(key, name) == 0;
}

} // namespace

// The readable keys in the order of the "_properties" text.
const char* const kReadKeys[] = {"isAwake", "isBodyActive", "isBullet", "isSleepingAllowed", "isFixedRotation",
	"angularVelocity", "linearDamping", "angularDamping", "bodyType", "setLinearVelocity", "getLinearVelocity",
	"applyForce", "applyTorque", "applyLinearImpulse", "applyAngularImpulse", "resetMassData", "isSensor", "mass",
	"gravityScale", "getMassWorldCenter", "getMassLocalCenter", "getWorldVector", "getInertia",
	"getLinearVelocityFromWorldPoint", "getLinearVelocityFromLocalPoint"};

int PhysicsBody::ValueForKey(lua_State* L, const DisplayObject& object, const char* key) const
{
	const b2Body& body = fBody;
	if (Is(key, "_properties"))
	{
		const DisplayObjectExtensions* table = object.GetExtensions();
		String text(object.GetAllocator());
		if (table)
		{
			LuaProxyVTable::DumpProperties(*table, L, object, kReadKeys, int(sizeof(kReadKeys) / sizeof(kReadKeys[0])), text);
		}
		lua_pushstring(L, text.GetString() ? text.GetString() : "");
	}
	else if (Is(key, "isAwake"))
	{
		lua_pushboolean(L, body.IsAwake());
	}
	else if (Is(key, "isBodyActive"))
	{
		lua_pushboolean(L, body.IsEnabled());
	}
	else if (Is(key, "isBullet"))
	{
		lua_pushboolean(L, body.IsBullet());
	}
	else if (Is(key, "isSleepingAllowed"))
	{
		lua_pushboolean(L, body.IsSleepingAllowed());
	}
	else if (Is(key, "isFixedRotation"))
	{
		lua_pushboolean(L, body.IsFixedRotation());
	}
	else if (Is(key, "angularVelocity"))
	{
		lua_pushnumber(L, body.GetAngularVelocity() * 180.0 / M_PI);
	}
	else if (Is(key, "linearDamping"))
	{
		lua_pushnumber(L, body.GetLinearDamping());
	}
	else if (Is(key, "angularDamping"))
	{
		lua_pushnumber(L, body.GetAngularDamping());
	}
	else if (Is(key, "bodyType"))
	{
		lua_pushstring(L, TypeName(body.GetType()));
	}
	else if (Is(key, "isSensor"))
	{
		lua_pushnil(L);
	}
	else if (Is(key, "mass"))
	{
		lua_pushnumber(L, body.GetMass());
	}
	else if (Is(key, "gravityScale"))
	{
		lua_pushnumber(L, body.GetGravityScale());
	}
	else
	{
		for (const Method& method : kMethods)
		{
			if (Is(key, method.name))
			{
				lua_pushcfunction(L, method.function);
				return 1;
			}
		}
		return 0;
	}
	return 1;
}

bool PhysicsBody::SetValueForKey(lua_State* L, DisplayObject&, const char* key, int valueIndex)
{
	b2Body& body = fBody;
	const bool truth = lua_toboolean(L, valueIndex) != 0;
	const float number = float(lua_tonumber(L, valueIndex));
	auto finite = [L, key, number]
	{ return CheckNumber(L, number, key); };
	if (Is(key, "isAwake"))
	{
		body.SetAwake(truth);
	}
	else if (Is(key, "isBodyActive"))
	{
		// The kit asserts on a change while it steps or reports contacts.
		if (LuaLibPhysics::CheckWorld(L, "display object property isBodyActive cannot be set"))
		{
			HoldingLock(fWorld, [&]
				{ body.SetEnabled(truth); });
		}
	}
	else if (Is(key, "isBullet"))
	{
		body.SetBullet(truth);
	}
	else if (Is(key, "isSleepingAllowed"))
	{
		body.SetSleepingAllowed(truth);
	}
	else if (Is(key, "isFixedRotation"))
	{
		if (truth || CheckMass(L, body, body.GetType() == b2_dynamicBody, false, key))
		{
			body.SetFixedRotation(truth);
		}
	}
	else if (Is(key, "angularVelocity"))
	{
		if (body.GetType() != b2_staticBody && finite())
		{
			body.SetAngularVelocity(float(double(number) * M_PI / 180.0));
		}
	}
	else if (Is(key, "linearDamping"))
	{
		if (finite() && NotNegative(L, number, key))
		{
			body.SetLinearDamping(number);
		}
	}
	else if (Is(key, "angularDamping"))
	{
		if (finite() && NotNegative(L, number, key))
		{
			body.SetAngularDamping(number);
		}
	}
	else if (Is(key, "bodyType"))
	{
		// The older kit ignored a change during its step; this one asserts.
		if (lua_type(L, valueIndex) == LUA_TSTRING && !fWorld.IsLocked() && !body.GetWorld()->IsLocked())
		{
			const char* type = lua_tostring(L, valueIndex);
			b2BodyType kind = Is(type, "static") ? b2_staticBody : Is(type, "kinematic") ? b2_kinematicBody
																						 : b2_dynamicBody;
			if (CheckMass(L, body, kind == b2_dynamicBody, body.IsFixedRotation(), key))
			{
				HoldingLock(fWorld, [&]
					{ body.SetType(kind); });
			}
		}
	}
	else if (Is(key, "isSensor"))
	{
		for (b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
		{
			fixture->SetSensor(truth);
		}
		// Mid-step the kit has already found this step's contacts as they were (a sensor's
		// without points); solving one as the other would stop it. They sit this step out:
		// the kit enables every contact again when it next updates them.
		if (body.GetWorld()->IsLocked())
		{
			for (b2ContactEdge* edge = body.GetContactList(); edge; edge = edge->next)
			{
				edge->contact->SetEnabled(false);
			}
		}
	}
	else if (Is(key, "gravityScale"))
	{
		if (finite())
		{
			body.SetGravityScale(number);
		}
	}
	else
	{
		return false;
	}
	return true;
}

} // namespace Vyr

/*
 * Ties a record to a kit joint through the joint's user data pointer, so that Get can find it from
 * the joint alone. SetSpring turns a frequency and damping ratio into the kit's stiffness and
 * damping, and RefreshSprings repeats that for soft distance joints as their bodies move. A record
 * is freed by Forget, which cuts the script's proxy first and must run while the kit joint still
 * exists. Destruction takes gear joints ahead of the joints they are built on, and lists are
 * gathered before a joint is destroyed.
 */
#include "Physics/Vyr_PhysicsJoint.h"

#include "Lua/Vyr_Lua.h"
#include "Physics/Vyr_PhysicsKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vyr
{

namespace
{

// The limits a soft distance joint keeps: its spring works only between two limits.
void SetDistanceLimits(b2DistanceJoint& joint, bool soft)
{
	float length = joint.GetLength();
	// The kit clamps each limit against the other, so the minimum drops out of the way first.
	// Going from a rigid length of 2 to 3, setting the minimum first would clamp it to the old
	// maximum of 2.
	joint.SetMinLength(0.0f);
	joint.SetMaxLength(soft ? PhysicsKit::kMaxCoordinate : length);
	joint.SetMinLength(soft ? 0.0f : length);
}

// Inverse mass and inverse rotational inertia about the centre of mass; 0 for bodies that
// do not move under forces.
void InverseMass(const b2Body& body, float& invMass, float& invInertia)
{
	invMass = 0.0f;
	invInertia = 0.0f;
	// Written as a negated comparison so that a NaN mass also leaves both inverses at 0.
	if (body.GetType() != b2_dynamicBody || !(body.GetMass() > 0.0f))
	{
		return;
	}
	invMass = 1.0f / body.GetMass();
	const b2Vec2 c = body.GetLocalCenter();
	// The kit gives inertia about the body's origin, so the share due to the centre's offset is
	// taken off. With mass 2, a centre 3 away and inertia 20, 20 - 18 leaves 2, and the inverse is
	// 0.5.
	const float inertia = body.GetInertia() - body.GetMass() * b2Dot(c, c);
	invInertia = inertia > 0.0f ? 1.0f / inertia : 0.0f;
}

// The mass the joint's spring moves along its axis, rotation included: the frequency is that
// of this mass on the spring.
float EffectiveMass(b2DistanceJoint& joint)
{
	b2Body& a = *joint.GetBodyA();
	b2Body& b = *joint.GetBodyB();
	const b2Vec2 pa = joint.GetAnchorA();
	const b2Vec2 pb = joint.GetAnchorB();
	b2Vec2 u = pb - pa;
	// Anchors this close give no usable direction. A zero axis makes both cross products 0,
	// leaving just the linear masses.
	if (u.Normalize() < b2_linearSlop)
	{
		u.SetZero();
	}
	float ma, ia, mb, ib;
	InverseMass(a, ma, ia);
	InverseMass(b, mb, ib);
	const float ca = b2Cross(pa - a.GetWorldCenter(), u);
	const float cb = b2Cross(pb - b.GetWorldCenter(), u);
	// Two 2 kg bodies held at their centres give 0.5 + 0.5 = 1, an effective mass of 1 kg. When
	// neither body can move the sum is 0, and the mass is returned as 0 rather than dividing by
	// it.
	const float inverse = ma + ia * ca * ca + mb + ib * cb * cb;
	return inverse > 0.0f ? 1.0f / inverse : 0.0f;
}

void SetDistanceSpring(b2DistanceJoint& joint, float frequency, float dampingRatio)
{
	// For an effective mass of 1 kg, 1 Hz and a ratio of 0.5, omega is about 6.28, the stiffness
	// 39.5 and the damping 6.28. A result that overflows or is NaN is replaced by 0 before it
	// reaches the solver.
	const float mass = EffectiveMass(joint);
	const float omega = 2.0f * b2_pi * frequency;
	float stiffness = mass * omega * omega;
	float damping = 2.0f * mass * dampingRatio * omega;
	joint.SetStiffness(std::isfinite(stiffness) ? stiffness : 0.0f);
	joint.SetDamping(std::isfinite(damping) ? damping : 0.0f);
}

bool IsOver(const b2GearJoint& gear, const b2Joint& joint)
{
	return const_cast<b2GearJoint&>(gear).GetJoint1() == &joint || const_cast<b2GearJoint&>(gear).GetJoint2() == &joint;
}

// Clearing the pointer makes Get return null afterwards, so a second call does nothing. The kit
// joint itself is left alone.
void Forget(b2Joint& joint)
{
	PhysicsJoint* record = PhysicsJoint::Get(joint);
	if (record)
	{
		record->ForgetWrapper();
		joint.GetUserData().pointer = 0;
		delete record;
	}
}

void DestroyOne(b2World& world, b2Joint& joint)
{
	// The record goes first because the kit frees the joint, and DestroyJoint does not call the
	// destruction listener.
	Forget(joint);
	world.DestroyJoint(&joint);
}

// The gear joints over any of the joints, each once.
std::vector<b2Joint*> GearsOver(b2World& world, const std::vector<b2Joint*>& joints)
{
	std::vector<b2Joint*> gears;
	for (b2Joint* j = world.GetJointList(); j; j = j->GetNext())
	{
		if (j->GetType() != e_gearJoint)
		{
			continue;
		}
		for (b2Joint* joint : joints)
		{
			if (IsOver(*static_cast<b2GearJoint*>(j), *joint))
			{
				gears.push_back(j);
				// A gear over two of the listed joints must not be listed twice, since callers
				// destroy each entry.
				break;
			}
		}
	}
	return gears;
}

} // namespace

PhysicsJoint::PhysicsJoint(b2Joint& joint, Kind kind, float frequency, float dampingRatio) :
	fJoint(joint),
	fKind(kind),
	fFrequency(frequency),
	fDampingRatio(dampingRatio),
	fWrapper(nullptr),
	fRemoved(false)
{
	// The record belongs to the joint from here on, and Forget deletes it. A second record for the
	// same joint would overwrite this pointer and leak the first.
	joint.GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

PhysicsJoint* PhysicsJoint::Get(const b2Joint& joint)
{
	return reinterpret_cast<PhysicsJoint*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

// The values are stored for each kind, but a kind without a case below, such as a rope, gives
// nothing to the kit. The casts rely on the kind matching the kit joint's real type.
void PhysicsJoint::SetSpring(float frequency, float dampingRatio)
{
	fFrequency = frequency;
	fDampingRatio = dampingRatio;
	float stiffness = 0.0f;
	float damping = 0.0f;
	b2Body* a = fJoint.GetBodyA();
	b2Body* b = fJoint.GetBodyB();
	switch (fKind)
	{
	case kDistance:
	{
		auto& distance = static_cast<b2DistanceJoint&>(fJoint);
		SetDistanceSpring(distance, frequency, dampingRatio);
		// A frequency of 0 makes the joint a rigid rod, with both limits at its length.
		SetDistanceLimits(distance, frequency > 0.0f);
		break;
	}
	case kWeld:
		b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
		static_cast<b2WeldJoint&>(fJoint).SetStiffness(stiffness);
		static_cast<b2WeldJoint&>(fJoint).SetDamping(damping);
		break;
	case kWheel:
		// The kit's helper combines the two masses without regard to an axis: 1 kg and 3 kg count
		// as 0.75 kg.
		b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
		static_cast<b2WheelJoint&>(fJoint).SetStiffness(stiffness);
		static_cast<b2WheelJoint&>(fJoint).SetDamping(damping);
		break;
	case kTouch:
		b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
		static_cast<b2MouseJoint&>(fJoint).SetStiffness(stiffness);
		static_cast<b2MouseJoint&>(fJoint).SetDamping(damping);
		break;
	default:
		break;
	}
}

void PhysicsJoint::ForgetWrapper()
{
	if (fWrapper)
	{
		fWrapper->ForgetObject();
		fWrapper = nullptr;
	}
}

// The joint and its record stay in the world until DestroyRemoved finds the flag, but the proxy is
// cut at once.
void PhysicsJoint::Remove()
{
	fRemoved = true;
	ForgetWrapper();
}

// This list must match the cases of LocalAnchor below, which answers (0, 0) for a type it does not
// know.
bool PhysicsJoint::HasLocalAnchors(const b2Joint& joint)
{
	switch (const_cast<b2Joint&>(joint).GetType())
	{
	case e_revoluteJoint:
	case e_prismaticJoint:
	case e_distanceJoint:
	case e_wheelJoint:
	case e_weldJoint:
	case e_frictionJoint:
		return true;
	default:
		return false;
	}
}

namespace
{

// The base joint has no accessor for local anchors, so each type is cast to its own class.
b2Vec2 LocalAnchor(const b2Joint& joint, bool a)
{
	switch (const_cast<b2Joint&>(joint).GetType())
	{
	case e_revoluteJoint:
	{
		auto& j = static_cast<const b2RevoluteJoint&>(joint);
		return a ? j.GetLocalAnchorA() : j.GetLocalAnchorB();
	}
	case e_prismaticJoint:
	{
		auto& j = static_cast<const b2PrismaticJoint&>(joint);
		return a ? j.GetLocalAnchorA() : j.GetLocalAnchorB();
	}
	case e_distanceJoint:
	{
		auto& j = static_cast<const b2DistanceJoint&>(joint);
		return a ? j.GetLocalAnchorA() : j.GetLocalAnchorB();
	}
	case e_wheelJoint:
	{
		auto& j = static_cast<const b2WheelJoint&>(joint);
		return a ? j.GetLocalAnchorA() : j.GetLocalAnchorB();
	}
	case e_weldJoint:
	{
		auto& j = static_cast<const b2WeldJoint&>(joint);
		return a ? j.GetLocalAnchorA() : j.GetLocalAnchorB();
	}
	case e_frictionJoint:
	{
		auto& j = static_cast<const b2FrictionJoint&>(joint);
		return a ? j.GetLocalAnchorA() : j.GetLocalAnchorB();
	}
	default:
		return b2Vec2(0.0f, 0.0f);
	}
}

} // namespace

b2Vec2 PhysicsJoint::LocalAnchorA(const b2Joint& joint)
{
	return LocalAnchor(joint, true);
}

b2Vec2 PhysicsJoint::LocalAnchorB(const b2Joint& joint)
{
	return LocalAnchor(joint, false);
}

namespace PhysicsJoints
{

void WillDestroyBody(b2World& world, b2Body& body)
{
	std::vector<b2Joint*> joints;
	for (b2JointEdge* edge = body.GetJointList(); edge; edge = edge->next)
	{
		// Gears are not collected, as they are found through the joints they are built on, even
		// when a gear is reached from another body.
		if (edge->joint->GetType() != e_gearJoint)
		{
			joints.push_back(edge->joint);
		}
	}
	if (!joints.empty())
	{
		for (b2Joint* gear : GearsOver(world, joints))
		{
			DestroyOne(world, *gear);
		}
	}
}

void DestroyRemoved(b2World& world)
{
	std::vector<b2Joint*> removed;
	for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
	{
		PhysicsJoint* record = PhysicsJoint::Get(*joint);
		if (record && record->IsRemoved())
		{
			removed.push_back(joint);
		}
	}
	// Gears go first, whether removed themselves or over a removed joint.
	for (b2Joint* gear : GearsOver(world, removed))
	{
		// A gear the script removed may also be over a removed joint. Taking it off the list keeps
		// the second loop from destroying it again.
		removed.erase(std::remove(removed.begin(), removed.end(), gear), removed.end());
		DestroyOne(world, *gear);
	}
	for (b2Joint* joint : removed)
	{
		DestroyOne(world, *joint);
	}
}

// Deleting the world frees its joints without calling the destruction listener, so the records
// have to go here. The joints stay linked, which keeps the walk valid.
void ForgetAll(b2World& world)
{
	for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
	{
		Forget(*joint);
	}
}

void RefreshSprings(b2World& world)
{
	for (b2Joint* j = world.GetJointList(); j; j = j->GetNext())
	{
		// A rope is a distance joint to the kit too, so the kind is checked as well as the type.
		// Rigid joints are passed over.
		const PhysicsJoint* record = j->GetType() == e_distanceJoint ? PhysicsJoint::Get(*j) : nullptr;
		if (record && record->GetKind() == PhysicsJoint::kDistance && record->GetFrequency() > 0.0f)
		{
			SetDistanceSpring(static_cast<b2DistanceJoint&>(*j), record->GetFrequency(), record->GetDampingRatio());
		}
	}
}

} // namespace PhysicsJoints

// The kit calls this while destroying a body and frees the joint itself afterwards, so only the
// record is dropped here.
void PhysicsDestructionListener::SayGoodbye(b2Joint* joint)
{
	Forget(*joint);
}

} // namespace Vyr

// Vyr::PhysicsJoint: the engine's record of a kit joint, its user data from creation to
// destruction. It keeps what the kit does not: the kind as scripts named it (a rope is a
// distance joint here), the spring's frequency and damping ratio as written (the kit keeps
// stiffness and damping, which depend on the bodies' masses), and the script's proxy.
#pragma once

#include <box2d/box2d.h>

namespace Vyr
{

class LuaUserdataWrapper;

class PhysicsJoint
{
public:
	// The kinds scripts name, numbered as the older kit numbered its joints.
	enum Kind
	{
		kPivot = 1,
		kPiston = 2,
		kDistance = 3,
		kPulley = 4,
		kTouch = 5,
		kGear = 6,
		kWheel = 7,
		kWeld = 8,
		kFriction = 9,
		kRope = 10,
	};

	PhysicsJoint(b2Joint& joint, Kind kind, float frequency, float dampingRatio);

	// The record of a kit joint; null for a joint the engine did not make.
	static PhysicsJoint* Get(const b2Joint& joint);

	b2Joint& GetJoint() const { return fJoint; }
	Kind GetKind() const { return fKind; }

	float GetFrequency() const { return fFrequency; }
	float GetDampingRatio() const { return fDampingRatio; }
	// Stores both and gives the kit the stiffness and damping they mean for the bodies'
	// present masses (for a distance joint, the effective mass along its axis).
	void SetSpring(float frequency, float dampingRatio);

	// The script's proxy; null once collected or forgotten.
	LuaUserdataWrapper* GetWrapper() const { return fWrapper; }
	void SetWrapper(LuaUserdataWrapper* wrapper) { fWrapper = wrapper; }
	// The proxy no longer reaches the joint.
	void ForgetWrapper();

	// Removed by the script: it reads as gone and leaves the world after the next step.
	bool IsRemoved() const { return fRemoved; }
	void Remove();

	// Kinds whose kit joint keeps anchors in its bodies' frames, and those anchors (0, 0 for
	// the other kinds), in metres.
	static bool HasLocalAnchors(const b2Joint& joint);
	static b2Vec2 LocalAnchorA(const b2Joint& joint);
	static b2Vec2 LocalAnchorB(const b2Joint& joint);

private:
	b2Joint& fJoint;
	Kind fKind;
	float fFrequency;
	float fDampingRatio;
	LuaUserdataWrapper* fWrapper;
	bool fRemoved;
};

namespace PhysicsJoints
{

// A gear keeps pointers to its two joints and to their bodies, so it goes before either.
// Before the kit destroys a body (and with it its joints): the gear joints over those joints.
void WillDestroyBody(b2World& world, b2Body& body);
// The joints scripts removed, after a step, gears over them first.
void DestroyRemoved(b2World& world);
// Before the world is freed: every proxy forgets its joint, every record goes.
void ForgetAll(b2World& world);
// Before each step: soft distance joints take the stiffness their frequency means for the
// bodies' effective mass along the joint as it now lies.
void RefreshSprings(b2World& world);

} // namespace PhysicsJoints

// The kit's report of joints it destroys with one of their bodies.
class PhysicsDestructionListener final : public b2DestructionListener
{
public:
	void SayGoodbye(b2Joint* joint) override;
	void SayGoodbye(b2Fixture*) override {}
};

} // namespace Vyr

#include "Physics/Vyr_PhysicsBodyAdapter.h"

#include "Core/Vyr_Log.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"

namespace Vyr
{

PhysicsBody::PhysicsBody(PhysicsWorld& world, b2Body& body, DisplayObject& object) :
	fWorld(world),
	fBody(body),
	fObject(&object),
	fLastX(body.GetPosition().x),
	fLastY(body.GetPosition().y),
	fLastAngle(body.GetAngle()),
	fReportedRange(false)
{
}

void PhysicsBody::KeepInRange()
{
	const b2Vec2 p = fBody.GetPosition();
	const float angle = fBody.GetAngle();
	if (PhysicsKit::IsFinite(p) && PhysicsKit::IsFinite(angle) && PhysicsKit::IsFinite(fBody.GetLinearVelocity()) &&
		PhysicsKit::IsFinite(fBody.GetAngularVelocity()))
	{
		fLastX = p.x;
		fLastY = p.y;
		fLastAngle = angle;
		return;
	}
	if (!fReportedRange)
	{
		fReportedRange = true;
		Vyr_Log("WARNING: a physics body was driven beyond what the physics kit can hold; it is stopped where it last "
				"was\n");
	}
	fBody.SetTransform(b2Vec2(fLastX, fLastY), fLastAngle);
	fBody.SetLinearVelocity(b2Vec2_zero);
	fBody.SetAngularVelocity(0.0f);
}

void PhysicsBody::ClearDisplayObject()
{
	fObject = nullptr;
	// The world destroys the body after its next step; out of a step (the world's lock covers the
	// kit's) the body stops touching anything now, so that a removed object collides with nothing
	// meanwhile (and no pile of bodies made and removed in one frame meets in that step). With no
	// display object it reports nothing.
	if (!fWorld.IsLocked())
	{
		fBody.SetEnabled(false);
	}
}

float PhysicsBody::GetAngle() const
{
	return fBody.GetAngle();
}

void PhysicsBody::Wake()
{
	fBody.SetAwake(true);
}

void PhysicsBody::SetTransform(float x, float y, float angle)
{
	// An infinite position would trip the kit's checks of its bounding boxes.
	if (!PhysicsKit::IsFinite(b2Vec2(x, y)) || !PhysicsKit::IsFinite(angle))
	{
		Vyr_Log("WARNING: a physics body stays where it is when its object is given a position that is not "
				"finite\n");
		return;
	}
	fBody.SetTransform(b2Vec2(x, y), angle);
}

} // namespace Vyr

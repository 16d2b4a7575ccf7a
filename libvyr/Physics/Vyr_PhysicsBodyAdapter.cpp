#include "Physics/Vyr_PhysicsBodyAdapter.h"

#include "Core/Vyr_Log.h"
#include "Physics/Vyr_PhysicsKit.h"

namespace Vyr
{

PhysicsBody::PhysicsBody(PhysicsWorld& world, b2Body& body, DisplayObject& object) :
	fWorld(world),
	fBody(body),
	fObject(&object)
{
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

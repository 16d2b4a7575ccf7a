// Vyr::PhysicsContactListener: turns the kit's contact reports into "collision",
// "preCollision" and "postCollision" events, each made only while a listener for it exists.
#pragma once

#include <box2d/box2d.h>

namespace Vyr
{

class MRuntime;
class PhysicsWorld;

class PhysicsContactListener final : public b2ContactListener
{
public:
	PhysicsContactListener(MRuntime& runtime, PhysicsWorld& world);

	void BeginContact(b2Contact* contact) override;
	void EndContact(b2Contact* contact) override;
	void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
	void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
	enum Kind
	{
		kBegan,
		kEnded,
		kPre,
		kPost,
	};
	void Report(b2Contact& contact, Kind kind, const b2ContactImpulse* impulse);

	MRuntime& fRuntime;
	PhysicsWorld& fWorld;
};

} // namespace Vyr

// Vyr::PhysicsParticles: the particle systems of the running world. They are stepped after
// the world in the order they were made, their fixture contacts become "particleCollision"
// events, and they end with the world: each object is told, so that it neither draws from
// nor destroys a system that is gone.
#pragma once

#include "Physics/Vyr_MPhysicsDebugParticles.h"

#include <vector>

namespace Vyr
{

class MParticleSystem;
class MRuntime;
class ParticleSystemObject;
class PhysicsWorld;

class PhysicsParticles final : public MPhysicsDebugParticles
{
public:
	explicit PhysicsParticles(PhysicsWorld& world) :
		fWorld(world)
	{
	}

	void SetRuntime(MRuntime* runtime) { fRuntime = runtime; }
	void Add(ParticleSystemObject& object);
	// The object goes and its system with it; a system that is being stepped goes after the
	// step and reports nothing more.
	void Release(ParticleSystemObject& object, MParticleSystem* system);
	bool IsReleased(const MParticleSystem* system) const;
	void Step(float seconds);
	// Destroys every system, telling its object; before the world goes.
	void EndAll();
	const std::vector<ParticleSystemObject*>& GetObjects() const { return fObjects; }
	// Each live system's particles, where its object is in the content.
	void DrawDebug(PhysicsDebugDraw& draw) const override;

private:
	PhysicsWorld& fWorld;
	MRuntime* fRuntime = nullptr;
	std::vector<ParticleSystemObject*> fObjects;
	bool fStepping = false;
	std::vector<MParticleSystem*> fReleased;
};

} // namespace Vyr

// Vyr::MPhysicsDebugParticles: what the particle layer shows the debug drawer: each of its
// systems, in order, through PhysicsDebugDraw::DrawParticleSystem.
#pragma once

namespace Vyr
{

class PhysicsDebugDraw;

class MPhysicsDebugParticles
{
public:
	virtual ~MPhysicsDebugParticles() = default;
	virtual void DrawDebug(PhysicsDebugDraw& draw) const = 0;
};

} // namespace Vyr

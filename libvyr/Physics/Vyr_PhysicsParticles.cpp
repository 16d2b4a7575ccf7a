/*
 * Steps the registered particle systems and turns their fixture contacts into runtime events.
 * Listeners run in the middle of a step and may release objects, so the step walks a copy of the
 * list and puts off destroying systems until the walk is done. A system waiting to be destroyed
 * sends no more events and is not drawn. When the world ends, the remaining objects are told and
 * their systems destroyed.
 */
#include "Physics/Vyr_PhysicsParticles.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Lua/Vyr_MRuntime.h"
#include "Physics/Vyr_ParticleCollisionEvent.h"
#include "Physics/Vyr_ParticleSystemObject.h"
#include "Physics/Vyr_PhysicsDebugDraw.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"

#include <algorithm>

namespace Vyr
{

namespace
{

// Turns a system's contact reports into events while a "particleCollision" listener exists.
class ContactReporter final : public MParticleSystem::ContactListener
{
public:
	ContactReporter(MRuntime& runtime, PhysicsWorld& world, const PhysicsParticles& particles) :
		fRuntime(runtime),
		fWorld(world),
		fParticles(particles)
	{
	}

	void BeginContact(MParticleSystem& system, const MParticleSystem::BodyContact& contact) override
	{
		if (ShouldReport(system))
		{
			fRuntime.DispatchEvent(ParticleCollisionBeganEvent(BodyObject(*contact.fixture), Element(*contact.fixture),
				SystemObject(system, contact.index), Particle(system, contact.index), contact.normal.x, contact.normal.y));
		}
	}

	void EndContact(b2Fixture& fixture, MParticleSystem& system, int index) override
	{
		if (ShouldReport(system))
		{
			fRuntime.DispatchEvent(ParticleCollisionEndedEvent(
				BodyObject(fixture), Element(fixture), SystemObject(system, index), Particle(system, index)));
		}
	}

private:
	bool ShouldReport(const MParticleSystem& system) const
	{
		// The last test matters within a step: a listener may have released this system while the
		// system still has contacts to report.
		return fWorld.IsProperty(PhysicsWorld::kParticleCollisionListener) && fRuntime.L() && !fParticles.IsReleased(&system);
	}
	static DisplayObject* BodyObject(const b2Fixture& fixture)
	{
		const PhysicsBody* body = PhysicsKit::GetBody(*fixture.GetBody());
		// Null for the ground body, which has no record, and for a body whose record has no
		// display object.
		return body ? body->GetDisplayObject() : nullptr;
	}
	static int Element(const b2Fixture& fixture) { return PhysicsKit::GetElement(fixture); }
	static DisplayObject* SystemObject(const MParticleSystem& system, int index)
	{
		// Each particle's user data holds the object it belongs to, so the index must be valid in
		// the system's buffers.
		return static_cast<ParticleSystemObject*>(system.GetUserDataBuffer()[index]);
	}
	ParticleCollisionEvent::Particle Particle(const MParticleSystem& system, int index) const
	{
		// Positions are scaled from metres to content units but stay in the system's own frame: at
		// 30 pixels per metre, 2 m becomes 60.
		const float scale = fWorld.GetPixelsPerMeter();
		const MParticleSystem::Vector& p = system.GetPositionBuffer()[index];
		const MParticleSystem::Color& c = system.GetColorBuffer()[index];
		return ParticleCollisionEvent::Particle{p.x * scale, p.y * scale, c.r, c.g, c.b, c.a};
	}

	MRuntime& fRuntime;
	PhysicsWorld& fWorld;
	const PhysicsParticles& fParticles;
};

} // namespace

void PhysicsParticles::Add(ParticleSystemObject& object)
{
	// An object listed twice would have its system stepped twice in one pass.
	if (std::find(fObjects.begin(), fObjects.end(), &object) == fObjects.end())
	{
		fObjects.push_back(&object);
	}
}

// The object leaves the list at once, even in the middle of a step, and that is how Step notices
// it has gone. A null system needs nothing further.
void PhysicsParticles::Release(ParticleSystemObject& object, MParticleSystem* system)
{
	fObjects.erase(std::remove(fObjects.begin(), fObjects.end(), &object), fObjects.end());
	if (!system)
	{
		return;
	}
	if (fStepping)
	{
		// The system's own Step may be the caller further up the stack, so freeing it now would
		// pull memory from under it.
		fReleased.push_back(system);
	}
	else
	{
		system->Destroy();
	}
}

bool PhysicsParticles::IsReleased(const MParticleSystem* system) const
{
	return std::find(fReleased.begin(), fReleased.end(), system) != fReleased.end();
}

void PhysicsParticles::Step(float seconds)
{
	if (fObjects.empty() || !fRuntime)
	{
		return;
	}
	ContactReporter reporter(*fRuntime, fWorld, *this);
	// Set for the whole walk, so a release is put off even for a system that is not the one being
	// stepped.
	fStepping = true;
	// A listener may let go of a system (its object) while another one reports: walk a copy.
	const std::vector<ParticleSystemObject*> objects = fObjects;
	for (ParticleSystemObject* object : objects)
	{
		// The copy may hold an object that has been released and freed. Its address is looked up
		// in the live list before it is used. An object added by a listener is not in the copy and
		// waits for the next step.
		if (std::find(fObjects.begin(), fObjects.end(), object) == fObjects.end())
		{
			continue;
		}
		if (MParticleSystem* system = object->GetParticleSystem())
		{
			system->Step(seconds, &reporter);
		}
	}
	// No system is on the stack any more, so the ones put off can be destroyed.
	fStepping = false;
	for (MParticleSystem* system : fReleased)
	{
		system->Destroy();
	}
	fReleased.clear();
}

void PhysicsParticles::EndAll()
{
	std::vector<ParticleSystemObject*> objects;
	// The member list is emptied first, so a call to Release from WorldEnded cannot disturb this
	// walk.
	objects.swap(fObjects);
	for (ParticleSystemObject* object : objects)
	{
		// Read before the object is told, because the object may let go of its pointer while the
		// system must still be destroyed here.
		MParticleSystem* system = object->GetParticleSystem();
		object->WorldEnded();
		if (system)
		{
			system->Destroy();
		}
	}
}

void PhysicsParticles::DrawDebug(PhysicsDebugDraw& draw) const
{
	// One buffer serves all systems and is resized for each.
	std::vector<b2Vec2> positions;
	for (const ParticleSystemObject* object : fObjects)
	{
		const MParticleSystem* system = object->GetParticleSystem();
		if (!system || IsReleased(system))
		{
			continue;
		}
		const int count = system->GetParticleCount();
		const MParticleSystem::Vector* buffer = system->GetPositionBuffer();
		positions.resize(size_t(count));
		for (int i = 0; i < count; ++i)
		{
			positions[size_t(i)] = b2Vec2(buffer[i].x, buffer[i].y);
		}
		// Particles are drawn where their object is, so a moved group carries them.
		Vertex2 origin{0.0f, 0.0f};
		// Only the object's origin is taken from its matrix, so its rotation and scale do not
		// reach the dots.
		object->GetStageMatrix().Apply(origin);
		draw.DrawParticleSystem(positions.data(), count, system->GetRadius(), b2Vec2(origin.x, origin.y));
	}
}

} // namespace Vyr

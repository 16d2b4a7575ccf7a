// The "particleCollision" events: a particle touched a fixture or left it. They go to the
// body's display object, then to the particle system's, then to Runtime.
#pragma once

#include "Events/Vyr_Event.h"

#include <cstdint>

namespace Vyr
{

class DisplayObject;

class ParticleCollisionEvent : public MEvent
{
public:
	// The particle's position in content units and its colour bytes.
	struct Particle
	{
		float x;
		float y;
		uint8_t r, g, b, a;
	};

	ParticleCollisionEvent(DisplayObject* object, int element, DisplayObject* particleSystem, const Particle& particle) :
		fObject(object),
		fElement(element),
		fParticleSystem(particleSystem),
		fParticle(particle)
	{
	}
	const char* Name() const override { return "particleCollision"; }
	int Push(lua_State* L) const override;
	void Dispatch(lua_State* L, MRuntime& runtime) const override;

protected:
	virtual const char* Phase() const = 0;

private:
	DisplayObject* fObject;
	int fElement;
	DisplayObject* fParticleSystem;
	Particle fParticle;
};

class ParticleCollisionBeganEvent final : public ParticleCollisionEvent
{
public:
	ParticleCollisionBeganEvent(DisplayObject* object, int element, DisplayObject* particleSystem,
		const Particle& particle, float normalX, float normalY) :
		ParticleCollisionEvent(object, element, particleSystem, particle),
		fNormalX(normalX),
		fNormalY(normalY)
	{
	}
	int Push(lua_State* L) const override;

protected:
	const char* Phase() const override { return "began"; }

private:
	float fNormalX;
	float fNormalY;
};

class ParticleCollisionEndedEvent final : public ParticleCollisionEvent
{
public:
	using ParticleCollisionEvent::ParticleCollisionEvent;

protected:
	const char* Phase() const override { return "ended"; }
};

} // namespace Vyr

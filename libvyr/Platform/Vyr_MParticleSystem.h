// Vyr::MParticleSystem: the particle kit as the physics binding sees it: a fluid of equal
// circles that lives beside a rigid-body world, is stepped after it and pushes its bodies.
// The platform's kit defines Create; the world's shapes and bodies stay the rigid-body kit's.
#pragma once

#include <cstdint>

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;

namespace Vyr
{

class MParticleSystem
{
public:
	struct Vector
	{
		float x = 0.0f;
		float y = 0.0f;
	};
	struct Color
	{
		uint8_t r = 255;
		uint8_t g = 255;
		uint8_t b = 255;
		uint8_t a = 255;
	};

	enum ParticleFlags : uint32_t
	{
		kZombieParticle = 0x2, // destroyed at the next step
		kWallParticle = 0x4, // never moves
		kSpringParticle = 0x8, // keeps its distance to the neighbours it was made beside
		kElasticParticle = 0x10, // keeps the shape of the triangles it was made in
		kViscousParticle = 0x20,
		kPowderParticle = 0x40, // pushes off neighbours closer than the lattice
		kTensileParticle = 0x80, // surface tension
		kColorMixingParticle = 0x100,
		kDestructionListenerParticle = 0x200, // its destruction in a step is told
		kBarrierParticle = 0x400, // the segments between barrier neighbours stop other particles
		kStaticPressureParticle = 0x800, // pressure that holds a resting column up
		kReactiveParticle = 0x1000, // joins the springs of what it touches at its first step
		kRepulsiveParticle = 0x2000, // pushes off particles of other groups
		kFixtureContactListenerParticle = 0x4000, // its contacts with fixtures are told
		kParticleContactListenerParticle = 0x8000,
		kFixtureContactFilterParticle = 0x10000,
		kParticleContactFilterParticle = 0x20000,
	};

	enum GroupFlags : uint32_t
	{
		kSolidGroup = 0x1, // particles of other groups inside it are thrown out
		kRigidGroup = 0x2, // moves as one body
	};

	struct Definition
	{
		bool strictContactCheck = false;
		float density = 1.0f;
		float gravityScale = 1.0f;
		float radius = 1.0f;
		int maxCount = 0; // 0: no limit
		float pressureStrength = 0.05f;
		float dampingStrength = 1.0f;
		float elasticStrength = 0.25f;
		float springStrength = 0.25f;
		float viscousStrength = 0.25f;
		float surfaceTensionPressureStrength = 0.2f;
		float surfaceTensionNormalStrength = 0.2f;
		float repulsiveStrength = 1.0f;
		float powderStrength = 0.5f;
		float ejectionStrength = 0.5f;
		float staticPressureStrength = 0.2f;
		float staticPressureRelaxation = 0.2f;
		int staticPressureIterations = 8;
		float colorMixingStrength = 0.5f;
		bool destroyByAge = true;
		float lifetimeGranularity = 1.0f / 60.0f;
	};

	struct ParticleDefinition
	{
		uint32_t flags = 0;
		Vector position;
		Vector velocity;
		Color color;
		float lifetime = 0.0f; // seconds; 0 or less: lives until destroyed
		void* userData = nullptr;
	};

	// The shapes are filled with particles on a square lattice of the stride (0: three quarters
	// of a diameter), placed by the position and angle. Neighbours with the spring or barrier
	// flag are paired, elastic ones joined in triangles, as strong as the strength.
	struct GroupDefinition
	{
		uint32_t flags = 0;
		uint32_t groupFlags = 0;
		Vector position;
		float angle = 0.0f;
		Vector linearVelocity;
		float angularVelocity = 0.0f;
		Color color;
		float strength = 1.0f;
		float stride = 0.0f;
		float lifetime = 0.0f;
		void* userData = nullptr;
		const b2Shape* const* shapes = nullptr;
		int shapeCount = 0;
	};

	// Told of each particle with the destruction-listener flag that a step destroys (as a
	// zombie, by age or lost at infinity), before it goes.
	class DestructionListener
	{
	public:
		virtual void SayGoodbye(MParticleSystem& system, int index) = 0;

	protected:
		~DestructionListener() = default;
	};

	// A particle touching a fixture; the normal points from the particle to the fixture.
	struct BodyContact
	{
		int index;
		b2Body* body;
		b2Fixture* fixture;
		float weight;
		Vector normal;
		float mass;
	};

	// Told at the end of each step, began contacts first, each list in a fixed order; only
	// particles with the fixture-contact-listener flag are told.
	class ContactListener
	{
	public:
		virtual void BeginContact(MParticleSystem& system, const BodyContact& contact) = 0;
		virtual void EndContact(b2Fixture& fixture, MParticleSystem& system, int index) = 0;

	protected:
		~ContactListener() = default;
	};

	class RayCastCallback
	{
	public:
		// As the rigid-body kit's ray casts: 0 stops, a fraction clips the ray there, 1 goes on.
		virtual float ReportParticle(const MParticleSystem& system, int index, const Vector& point,
			const Vector& normal, float fraction) = 0;

	protected:
		~RayCastCallback() = default;
	};

	class QueryCallback
	{
	public:
		// False stops the query.
		virtual bool ReportParticle(const MParticleSystem& system, int index) = 0;

	protected:
		~QueryCallback() = default;
	};

	// A system in the world; the world must outlive it.
	static MParticleSystem* Create(b2World& world, const Definition& definition);
	virtual void Destroy() = 0;

	// After the world's step: ages, gravity, forces, pressure between neighbours, viscosity,
	// damping, collisions with fixtures, then motion; contacts that began or ended are told.
	virtual void Step(float seconds, ContactListener* listener) = 0;

	// -1 when the system is full, locked or the definition is not finite.
	virtual int CreateParticle(const ParticleDefinition& definition) = 0;
	// The number of particles made; 0 while locked or when the lattice would be too large.
	virtual int CreateParticleGroup(const GroupDefinition& definition) = 0;
	// The number destroyed; 0 while locked. Later particles move down to fill the gaps.
	virtual int DestroyParticlesInShape(const b2Shape& shape, const Vector& position, float angle) = 0;
	virtual void ParticleApplyForce(int index, const Vector& force) = 0;
	// The impulse is shared by the particles from first to last (excluded).
	virtual void ApplyLinearImpulse(int first, int last, const Vector& impulse) = 0;
	// Particles the ray from point1 to point2 enters, in index order.
	virtual void RayCast(RayCastCallback& callback, const Vector& point1, const Vector& point2) const = 0;
	// Particles whose centre is inside the box, in index order.
	virtual void QueryAABB(QueryCallback& callback, const Vector& lower, const Vector& upper) const = 0;

	virtual int GetParticleCount() const = 0;
	// Room in the buffers before they grow.
	virtual int GetParticleCapacity() const = 0;
	virtual Vector* GetPositionBuffer() = 0;
	virtual const Vector* GetPositionBuffer() const = 0;
	virtual Vector* GetVelocityBuffer() = 0;
	virtual const Color* GetColorBuffer() const = 0;
	virtual void* const* GetUserDataBuffer() const = 0;
	virtual const uint32_t* GetFlagsBuffer() const = 0;
	// Seconds left; 0 or less for particles that live until destroyed.
	virtual float GetParticleLifetime(int index) const = 0;

	virtual const Definition& GetDefinition() const = 0;
	// 0 or a value that is not finite stores 0 and a 0 inverse.
	virtual void SetDensity(float density) = 0;
	virtual float GetRadius() const = 0;
	virtual void SetRadius(float radius) = 0;
	virtual void SetDamping(float damping) = 0;
	virtual void SetStrictContactCheck(bool on) = 0;
	virtual void SetMaxParticleCount(int count) = 0;
	virtual void SetGravityScale(float scale) = 0;
	virtual void SetDestructionByAge(bool on) = 0;
	virtual bool IsPaused() const = 0;
	virtual void SetPaused(bool paused) = 0;
	virtual float GetParticleMass() const = 0;
	// Null: nobody is told.
	virtual void SetDestructionListener(DestructionListener* listener) = 0;

protected:
	~MParticleSystem() = default;
};

} // namespace Vyr

// Vyr::ParticleKitSystem: the kit's particle system. Particles are kept in parallel buffers
// in creation order; destroying some moves the later ones down, so the order stays.
#pragma once

#include "kits/particles/Vyr_ParticleGrid.h"
#include "Platform/Vyr_MParticleSystem.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
struct b2Vec2;
class b2World;

namespace Vyr {

class ParticleKitSystem final : public MParticleSystem {
public:
    // Beyond this the quads alone would fill the memory.
    static constexpr int kMaxParticles = 1 << 18;
    // A group's lattice is refused when its box holds more points than this.
    static constexpr int64_t kMaxLatticePoints = int64_t(4) << 20;

    ParticleKitSystem(b2World& world, const Definition& definition);

    void Destroy() override { delete this; }
    void Step(float seconds, ContactListener* listener) override;

    int CreateParticle(const ParticleDefinition& definition) override;
    int CreateParticleGroup(const GroupDefinition& definition) override;
    int DestroyParticlesInShape(const b2Shape& shape, const Vector& position, float angle) override;
    void ParticleApplyForce(int index, const Vector& force) override;
    void ApplyLinearImpulse(int first, int last, const Vector& impulse) override;
    void RayCast(RayCastCallback& callback, const Vector& point1, const Vector& point2) const override;
    void QueryAABB(QueryCallback& callback, const Vector& lower, const Vector& upper) const override;

    int GetParticleCount() const override { return fCount; }
    int GetParticleCapacity() const override { return int(fPositions.size()); }
    Vector* GetPositionBuffer() override { return fPositions.data(); }
    const Vector* GetPositionBuffer() const override { return fPositions.data(); }
    Vector* GetVelocityBuffer() override { return fVelocities.data(); }
    const Color* GetColorBuffer() const override { return fColors.data(); }
    void* const* GetUserDataBuffer() const override { return fUserData.data(); }
    const uint32_t* GetFlagsBuffer() const override { return fFlags.data(); }
    float GetParticleLifetime(int index) const override;

    const Definition& GetDefinition() const override { return fDefinition; }
    void SetDensity(float density) override;
    float GetRadius() const override { return fDiameter * 0.5f; }
    void SetRadius(float radius) override;
    void SetDamping(float damping) override { fDefinition.dampingStrength = damping; }
    void SetStrictContactCheck(bool on) override { fDefinition.strictContactCheck = on; }
    void SetMaxParticleCount(int count) override { fDefinition.maxCount = count; }
    void SetGravityScale(float scale) override { fDefinition.gravityScale = scale; }
    void SetDestructionByAge(bool on) override { fDefinition.destroyByAge = on; }
    bool IsPaused() const override { return fPaused; }
    void SetPaused(bool paused) override { fPaused = paused; }
    float GetParticleMass() const override;
    void SetDestructionListener(DestructionListener* listener) override { fDestructionListener = listener; }

    float GetInverseDensity() const { return fInverseDensity; }
    float GetInverseDiameter() const { return fInverseDiameter; }
    float GetSquaredDiameter() const { return fSquaredDiameter; }

private:
    struct FixtureContact {
        int index;
        b2Fixture* fixture;
        int order; // of the fixture in the step's query
        float weight;
        float separation; // between the surfaces; below 0 where they overlap
        Vector normal; // from the particle to the fixture
        Vector point;
    };

    // A group's record; its particles stay one run of indices, as destruction keeps the order.
    struct Group {
        uint32_t flags;
        float strength;
        int first; // -1 once it has no particles
        int count;
    };
    // Two neighbours held at their distance (spring) or forming a segment (barrier).
    struct Bond {
        int a;
        int b;
        uint32_t flags;
        float strength;
        float distance;
    };
    // Three neighbours that keep their triangle's shape; the offsets from its centre as made.
    struct Triad {
        int a;
        int b;
        int c;
        float strength;
        Vector offsetA;
        Vector offsetB;
        Vector offsetC;
    };

    ~ParticleKitSystem() = default;

    // While any step runs: this system's, or the world's, whose listeners may reach here.
    bool IsLocked() const;
    bool MakeRoom();
    // Removes the particles marked in fDead, keeping the order and renumbering the contacts,
    // bonds, triads and groups.
    void Compact();
    void UpdateAllFlags();
    // Only in a step: never while a group is being made.
    void PruneGroups();
    // Bonds and triads among the group's new particles, and the depth of a solid one.
    void ConnectGroup(int group);
    bool CanBeConnected(int index) const;
    float StrengthOf(int index) const;
    void AddBond(int a, int b);
    int64_t ExpirationFor(float lifetime) const;
    float InverseMass() const;

    // In Vyr_ParticleKitSolver.cpp.
    void RemoveSpentParticles();
    void FindFixtureContacts();
    void ComputeWeights();
    void MakeReactiveBonds();
    void SolveRepulsive(float seconds);
    void SolvePowder(float seconds);
    void SolveTensile(float seconds);
    void SolveSolid(float seconds);
    void SolveColorMixing();
    void SolveStaticPressure(float seconds);
    void SolvePressure(float seconds);
    void SolveDamping(float seconds);
    void SolveElastic(float seconds);
    void SolveSpring(float seconds);
    void SolveBarrier(float seconds);
    void SolveRigid(float seconds);
    void HoldRigidGroup(const Group& group, const Vector& centre, float inertia, Vector& velocity, float& spin,
        float seconds);
    void SolveViscous();
    void SolveFixtureContacts(float seconds);
    void SolveCollision(float seconds);
    void LimitVelocity(float seconds);
    void ReportContacts(ContactListener& listener);
    template <class Visit>
    void ForEachFixtureNear(float margin, Visit&& visit);
    void PushBody(b2Body& body, const b2Vec2& impulse, const b2Vec2& point, float seconds) const;

    b2World& fWorld;
    Definition fDefinition;
    float fDiameter;
    float fInverseDiameter;
    float fSquaredDiameter;
    float fInverseDensity;
    bool fPaused = false;
    // Changes are refused while a step runs and while it reports.
    bool fLocked = false;
    double fTime = 0.0;

    int fCount = 0;
    std::vector<Vector> fPositions;
    std::vector<Vector> fVelocities;
    std::vector<Vector> fForces;
    std::vector<Color> fColors;
    std::vector<void*> fUserData;
    std::vector<uint32_t> fFlags;
    std::vector<int64_t> fExpirations; // in lifetime granules; 0: none
    std::vector<int> fGroupOf; // -1: none
    std::vector<float> fDepths; // from the surface of a solid group, metres; 0 elsewhere
    std::vector<uint8_t> fDead;
    // Of every particle and every group with particles, so that a step skips what none has.
    uint32_t fAllFlags = 0;
    uint32_t fAllGroupFlags = 0;

    std::vector<Group> fGroups;
    std::vector<Bond> fBonds;
    std::vector<Triad> fTriads;
    DestructionListener* fDestructionListener = nullptr;

    ParticleGrid fGrid;
    std::vector<ParticlePair> fPairs;
    std::vector<float> fWeights;
    std::vector<float> fPressures;
    std::vector<float> fStaticPressures;
    std::vector<Vector> fTensileNormals;
    std::vector<FixtureContact> fContacts;
    std::vector<FixtureContact> fPreviousContacts;
    std::vector<b2Fixture*> fFixtures;
};

} // namespace Vyr

// One step of the particle system, after the world's: spent and zombie particles go, gravity
// and the applied forces act, then neighbours found on the grid push apart by their pressure
// and damp their approach (viscous particles also share velocity); the flags' own solvers
// (Vyr_ParticleKitFlags.cpp) act in between; fixtures in touch hold the particles off, and
// every path is cast so that none passes through one (dynamic bodies take the reactions);
// speeds are capped at a diameter a step, barriers stop what would cross them, rigid groups
// move as one, walls stay put, and the particles move. Contacts with fixtures that began or
// ended are told last. Every loop runs in index order, so a step repeats exactly.
#include "kits/particles/Vyr_ParticleKitSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Vyr {

namespace {

// Below this many neighbours' worth of weight a particle feels no pressure; above the most,
// no more.
constexpr float kMinWeight = 1.0f;
constexpr float kMaxWeight = 5.0f;
// The weight of two neighbours on a lattice of three quarters of a diameter, and the share of
// a closer pair's excess that repulsion undoes in a step.
constexpr float kLatticeWeight = 0.25f;
constexpr float kRepulsionShare = 0.1f;
// Of two particles' approach, damping removes at most this share from each in one step: half
// stops them, more would throw them apart.
constexpr float kMaxDampingShare = 0.5f;
constexpr uint32_t kStrongFlags = MParticleSystem::kSpringParticle | MParticleSystem::kElasticParticle
    | MParticleSystem::kPowderParticle | MParticleSystem::kTensileParticle | MParticleSystem::kRepulsiveParticle;

class FixtureCollector final : public b2QueryCallback {
public:
    explicit FixtureCollector(std::vector<b2Fixture*>& fixtures)
        : fFixtures(fixtures)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!fixture->IsSensor()) {
            fFixtures.push_back(fixture);
        }
        return true;
    }

private:
    std::vector<b2Fixture*>& fFixtures;
};

// The particle's circle against one child of the fixture; false when they do not touch.
bool Collide(const b2Fixture& fixture, int child, const b2CircleShape& circle, const b2Transform& at,
    b2WorldManifold& out, float& separation)
{
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    b2Manifold manifold;
    switch (shape->GetType()) {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), xf, &circle, at);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), xf, &circle, at);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), xf, &circle, at);
        break;
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        b2CollideEdgeAndCircle(&manifold, &edge, xf, &circle, at);
        break;
    }
    default:
        return false;
    }
    if (manifold.pointCount == 0) {
        return false;
    }
    out.Initialize(&manifold, xf, shape->m_radius, at, circle.m_radius);
    separation = out.separations[0];
    return true;
}

} // namespace

void ParticleKitSystem::PushBody(b2Body& body, const b2Vec2& impulse, const b2Vec2& point, float seconds) const
{
    // No particle's push changes a body's speed by more than a particle's fastest: a body of
    // next to no mass would otherwise be thrown past what its solver can hold.
    const float most = fDiameter / seconds;
    if (!impulse.IsValid() || !point.IsValid()) {
        return;
    }
    const float change = impulse.Length() * (body.GetMass() > 0.0f ? 1.0f / body.GetMass() : 0.0f);
    const float scale = change > most ? most / change : 1.0f;
    if (std::isfinite(change) && std::isfinite(scale)) {
        body.ApplyLinearImpulse(scale * impulse, point, true);
    }
}

template <class Visit>
void ParticleKitSystem::ForEachFixtureNear(float margin, Visit&& visit)
{
    b2AABB all;
    all.lowerBound = b2Vec2(fPositions[0].x, fPositions[0].y);
    all.upperBound = all.lowerBound;
    for (int i = 1; i < fCount; ++i) {
        all.lowerBound = b2Min(all.lowerBound, b2Vec2(fPositions[i].x, fPositions[i].y));
        all.upperBound = b2Max(all.upperBound, b2Vec2(fPositions[i].x, fPositions[i].y));
    }
    all.lowerBound -= b2Vec2(margin, margin);
    all.upperBound += b2Vec2(margin, margin);
    fFixtures.clear();
    FixtureCollector collector(fFixtures);
    fWorld.QueryAABB(&collector, all);
    for (size_t order = 0; order < fFixtures.size(); ++order) {
        b2Fixture* fixture = fFixtures[order];
        for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            b2AABB box = fixture->GetAABB(child);
            const Vector lower { box.lowerBound.x - margin, box.lowerBound.y - margin };
            const Vector upper { box.upperBound.x + margin, box.upperBound.y + margin };
            auto near = [&](int i) {
                const Vector& p = fPositions[i];
                if (p.x >= lower.x && p.x <= upper.x && p.y >= lower.y && p.y <= upper.y) {
                    visit(*fixture, int(order), child, i);
                }
            };
            if (!fGrid.ForEachInBox(lower, upper, near)) {
                for (int i = 0; i < fCount; ++i) {
                    near(i);
                }
            }
        }
    }
}

void ParticleKitSystem::Step(float seconds, ContactListener* listener)
{
    if (fPaused || !(seconds > 0.0f) || !std::isfinite(seconds)) {
        return;
    }
    fLocked = true;
    fTime += seconds;
    RemoveSpentParticles();
    PruneGroups();

    const b2Vec2 gravity = fDefinition.gravityScale * seconds * fWorld.GetGravity();
    const float inverseMass = InverseMass();
    for (int i = 0; i < fCount; ++i) {
        fVelocities[i].x += gravity.x + seconds * inverseMass * fForces[i].x;
        fVelocities[i].y += gravity.y + seconds * inverseMass * fForces[i].y;
        fForces[i] = Vector {};
    }

    fPairs.clear();
    fContacts.clear();
    if (fCount > 0 && fDiameter > 0.0f) {
        fGrid.Build(fPositions.data(), fCount, fDiameter);
        fGrid.FindPairs(fPositions.data(), fPairs);
        FindFixtureContacts();
        ComputeWeights();
        if (fAllFlags & kReactiveParticle) {
            MakeReactiveBonds();
        }
        if (fAllFlags & kRepulsiveParticle) {
            SolveRepulsive(seconds);
        }
        if (fAllFlags & kPowderParticle) {
            SolvePowder(seconds);
        }
        if (fAllFlags & kTensileParticle) {
            SolveTensile(seconds);
        }
        if (fAllGroupFlags & kSolidGroup) {
            SolveSolid(seconds);
        }
        if (fAllFlags & kColorMixingParticle) {
            SolveColorMixing();
        }
        SolvePressure(seconds);
        SolveDamping(seconds);
        if (fAllFlags & kViscousParticle) {
            SolveViscous();
        }
        if (fAllFlags & kElasticParticle) {
            SolveElastic(seconds);
        }
        if (fAllFlags & kSpringParticle) {
            SolveSpring(seconds);
        }
        // Strong flags can speed particles past anything a body should take from them.
        if ((fAllFlags & kStrongFlags) || (fAllGroupFlags & kSolidGroup)) {
            LimitVelocity(seconds);
        }
        SolveFixtureContacts(seconds);
        LimitVelocity(seconds);
        if (fAllFlags & kBarrierParticle) {
            SolveBarrier(seconds);
        }
        SolveCollision(seconds);
        if (fAllGroupFlags & kRigidGroup) {
            SolveRigid(seconds);
        }
    }
    for (int i = 0; i < fCount; ++i) {
        if (fFlags[i] & kWallParticle) {
            fVelocities[i] = Vector {};
        }
        fPositions[i].x += seconds * fVelocities[i].x;
        fPositions[i].y += seconds * fVelocities[i].y;
    }
    if (listener) {
        ReportContacts(*listener);
    }
    fPreviousContacts.swap(fContacts);
    fLocked = false;
}

void ParticleKitSystem::RemoveSpentParticles()
{
    const int64_t now = int64_t(std::floor(fTime / fDefinition.lifetimeGranularity));
    fDead.assign(fCount, 0);
    bool any = false;
    for (int i = 0; i < fCount; ++i) {
        // A particle pushed to infinity (or given a position that is not a number) is lost.
        const bool lost = !std::isfinite(fPositions[i].x) || !std::isfinite(fPositions[i].y)
            || !std::isfinite(fVelocities[i].x) || !std::isfinite(fVelocities[i].y);
        const bool expired = fExpirations[i] != 0 && fExpirations[i] <= now;
        if (lost || expired || (fFlags[i] & kZombieParticle)) {
            fDead[i] = 1;
            any = true;
        }
    }
    if (!any) {
        return;
    }
    if (fDestructionListener && (fAllFlags & kDestructionListenerParticle)) {
        for (int i = 0; i < fCount; ++i) {
            if (fDead[i] && (fFlags[i] & kDestructionListenerParticle)) {
                fDestructionListener->SayGoodbye(*this, i);
            }
        }
    }
    Compact();
}

void ParticleKitSystem::FindFixtureContacts()
{
    const float radius = GetRadius();
    // The loose check also counts particles a hair's breadth off the surface.
    const float reach = fDefinition.strictContactCheck ? 0.0f : b2_linearSlop;
    b2CircleShape circle;
    circle.m_radius = radius + reach;
    ForEachFixtureNear(radius + reach,
        [&](b2Fixture& fixture, int order, int child, int i) {
            const b2Transform at(b2Vec2(fPositions[i].x, fPositions[i].y), b2Rot(0.0f));
            b2WorldManifold manifold;
            float separation = 0.0f;
            if (!Collide(fixture, child, circle, at, manifold, separation)) {
                return;
            }
            separation += reach;
            const float weight = std::clamp(0.5f - separation * fInverseDiameter, 0.0f, 1.0f);
            const Vector normal { -manifold.normal.x, -manifold.normal.y };
            const Vector point { manifold.points[0].x, manifold.points[0].y };
            fContacts.push_back(FixtureContact { i, &fixture, order, weight, separation, normal, point });
        });
    // In particle order, then in the order the world listed the fixtures; a particle touching
    // two children of one chain counts once, at the nearer.
    std::stable_sort(fContacts.begin(), fContacts.end(),
        [](const FixtureContact& l, const FixtureContact& r) { return l.index != r.index ? l.index < r.index : l.order < r.order; });
    size_t out = 0;
    for (const FixtureContact& contact : fContacts) {
        if (out > 0 && fContacts[out - 1].index == contact.index && fContacts[out - 1].fixture == contact.fixture) {
            if (contact.weight > fContacts[out - 1].weight) {
                fContacts[out - 1] = contact;
            }
            continue;
        }
        fContacts[out++] = contact;
    }
    fContacts.resize(out);
}

void ParticleKitSystem::ComputeWeights()
{
    fWeights.assign(fCount, 0.0f);
    for (const ParticlePair& pair : fPairs) {
        fWeights[pair.a] += pair.weight;
        fWeights[pair.b] += pair.weight;
    }
    for (const FixtureContact& contact : fContacts) {
        fWeights[contact.index] += contact.weight;
    }
}

void ParticleKitSystem::SolvePressure(float seconds)
{
    const bool staticPressure = (fAllFlags & kStaticPressureParticle) != 0;
    if (staticPressure) {
        SolveStaticPressure(seconds);
    }
    // Pressure grows with the crowding past one neighbour; it is chosen so that the strongest
    // push moves a particle a diameter in a step at most.
    const float criticalVelocity = fDiameter / seconds;
    const float pressurePerWeight = fDefinition.pressureStrength * criticalVelocity * criticalVelocity;
    const float velocityPerPressure = seconds * fInverseDiameter;
    fPressures.resize(fCount);
    for (int i = 0; i < fCount; ++i) {
        fPressures[i] = pressurePerWeight * std::max(0.0f, std::min(fWeights[i], kMaxWeight) - kMinWeight);
    }
    if (staticPressure) {
        for (int i = 0; i < fCount; ++i) {
            fPressures[i] += fStaticPressures[i];
        }
    }
    // Pressure alone leaves a pair that has no other neighbours wherever it is, even on one
    // spot; closer than the lattice's stride, a pair also parts by a share of the excess.
    const float repulsionPerWeight = kRepulsionShare * 0.5f * criticalVelocity;
    for (const ParticlePair& pair : fPairs) {
        const float push = velocityPerPressure * pair.weight * (fPressures[pair.a] + fPressures[pair.b])
            + repulsionPerWeight * std::max(0.0f, pair.weight - kLatticeWeight);
        fVelocities[pair.a].x -= push * pair.normal.x;
        fVelocities[pair.a].y -= push * pair.normal.y;
        fVelocities[pair.b].x += push * pair.normal.x;
        fVelocities[pair.b].y += push * pair.normal.y;
    }
    const float mass = GetParticleMass();
    const float inverseMass = InverseMass();
    for (const FixtureContact& contact : fContacts) {
        const b2Vec2 impulse = velocityPerPressure * contact.weight * mass * fPressures[contact.index]
            * b2Vec2(contact.normal.x, contact.normal.y);
        fVelocities[contact.index].x -= inverseMass * impulse.x;
        fVelocities[contact.index].y -= inverseMass * impulse.y;
        b2Body* body = contact.fixture->GetBody();
        if (body->GetType() == b2_dynamicBody) {
            PushBody(*body, impulse, b2Vec2(contact.point.x, contact.point.y), seconds);
        }
    }
}

void ParticleKitSystem::SolveDamping(float seconds)
{
    const float linear = fDefinition.dampingStrength;
    const float quadratic = seconds * fInverseDiameter;
    for (const ParticlePair& pair : fPairs) {
        Vector& va = fVelocities[pair.a];
        Vector& vb = fVelocities[pair.b];
        const float approach = (vb.x - va.x) * pair.normal.x + (vb.y - va.y) * pair.normal.y;
        if (approach < 0.0f) {
            const float share = std::min(std::max(linear * pair.weight, -quadratic * approach), kMaxDampingShare);
            const float dx = share * approach * pair.normal.x, dy = share * approach * pair.normal.y;
            va.x += dx;
            va.y += dy;
            vb.x -= dx;
            vb.y -= dy;
        }
    }
}

void ParticleKitSystem::SolveViscous()
{
    const float strength = fDefinition.viscousStrength;
    for (const ParticlePair& pair : fPairs) {
        if (!((fFlags[pair.a] | fFlags[pair.b]) & kViscousParticle)) {
            continue;
        }
        Vector& va = fVelocities[pair.a];
        Vector& vb = fVelocities[pair.b];
        const float dx = strength * pair.weight * (vb.x - va.x), dy = strength * pair.weight * (vb.y - va.y);
        va.x += dx;
        va.y += dy;
        vb.x -= dx;
        vb.y -= dy;
    }
}

void ParticleKitSystem::SolveFixtureContacts(float seconds)
{
    // A particle may close the gap to a fixture within this step but no more, and one that
    // overlaps it is pushed out by a part of the overlap; the body takes the opposite impulse.
    constexpr float kPushOutShare = 0.2f;
    const float mass = GetParticleMass();
    const float inverseSeconds = 1.0f / seconds;
    for (const FixtureContact& contact : fContacts) {
        if (fFlags[contact.index] & kWallParticle) {
            continue;
        }
        b2Body* body = contact.fixture->GetBody();
        const b2Vec2 point(contact.point.x, contact.point.y);
        const b2Vec2 away(-contact.normal.x, -contact.normal.y);
        Vector& v = fVelocities[contact.index];
        const b2Vec2 relative = b2Vec2(v.x, v.y) - body->GetLinearVelocityFromWorldPoint(point);
        const float gap = contact.separation + b2_linearSlop;
        const float least = gap > 0.0f ? -gap * inverseSeconds : -kPushOutShare * gap * inverseSeconds;
        const float speed = b2Dot(relative, away);
        // The fixture's friction holds back sliding, the more the deeper the particle sits.
        const b2Vec2 sliding = relative - speed * away;
        b2Vec2 change = -std::min(1.0f, contact.fixture->GetFriction() * contact.weight) * sliding;
        if (speed < least) {
            change += (least - speed) * away;
        }
        v.x += change.x;
        v.y += change.y;
        if (body->GetType() == b2_dynamicBody) {
            PushBody(*body, -mass * change, point, seconds);
        }
    }
}

void ParticleKitSystem::SolveCollision(float seconds)
{
    // Each particle's path this step is cast against the fixtures near it; one that would cross
    // a surface stops just before it, and the body gets the momentum it took.
    float fastest = 0.0f;
    for (int i = 0; i < fCount; ++i) {
        fastest = std::max(fastest, std::abs(fVelocities[i].x) + std::abs(fVelocities[i].y));
    }
    const float margin = std::min(fastest, fDiameter / seconds) * seconds + b2_linearSlop;
    const float mass = GetParticleMass();
    const float inverseSeconds = 1.0f / seconds;
    ForEachFixtureNear(margin,
        [&](b2Fixture& fixture, int, int child, int i) {
            if (fFlags[i] & kWallParticle) {
                return;
            }
            const b2Vec2 from(fPositions[i].x, fPositions[i].y);
            const b2Vec2 velocity(fVelocities[i].x, fVelocities[i].y);
            b2RayCastInput input;
            input.p1 = from;
            input.p2 = from + seconds * velocity;
            input.maxFraction = 1.0f;
            b2RayCastOutput output;
            if (input.p1 == input.p2 || !fixture.RayCast(&output, input, child)) {
                return;
            }
            const b2Vec2 stop = (1.0f - output.fraction) * input.p1 + output.fraction * input.p2
                + b2_linearSlop * output.normal;
            const b2Vec2 changed = inverseSeconds * (stop - from);
            fVelocities[i] = Vector { changed.x, changed.y };
            b2Body* body = fixture.GetBody();
            if (body->GetType() == b2_dynamicBody) {
                PushBody(*body, mass * (velocity - changed), stop, seconds);
            }
        });
}

void ParticleKitSystem::LimitVelocity(float seconds)
{
    const float critical = fDiameter / seconds;
    const float criticalSquared = critical * critical;
    for (int i = 0; i < fCount; ++i) {
        Vector& v = fVelocities[i];
        const float speedSquared = v.x * v.x + v.y * v.y;
        if (!std::isfinite(speedSquared)) {
            // Lost to overflow: it stops rather than carry the overflow into a body.
            v = Vector {};
        } else if (speedSquared > criticalSquared) {
            const float scale = std::sqrt(criticalSquared / speedSquared);
            v.x *= scale;
            v.y *= scale;
        }
    }
}

void ParticleKitSystem::ReportContacts(ContactListener& listener)
{
    // Only particles that ask for them hear of their contacts.
    if (!(fAllFlags & kFixtureContactListenerParticle)) {
        return;
    }
    // Fixtures of bodies destroyed since the last step are gone: their contacts end unheard.
    std::unordered_set<const b2Fixture*> live;
    if (!fPreviousContacts.empty()) {
        for (b2Body* body = fWorld.GetBodyList(); body; body = body->GetNext()) {
            for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
                live.insert(fixture);
            }
        }
    }
    auto key = [](const FixtureContact& c) { return std::pair<int, const b2Fixture*>(c.index, c.fixture); };
    auto contains = [&](const std::vector<FixtureContact>& list, const FixtureContact& c) {
        return std::binary_search(list.begin(), list.end(), c,
            [&](const FixtureContact& l, const FixtureContact& r) { return key(l) < key(r); });
    };
    // Both lists are in particle order already; within a particle, by fixture address.
    auto byKey = [&](const FixtureContact& l, const FixtureContact& r) { return key(l) < key(r); };
    std::vector<FixtureContact> current = fContacts;
    std::vector<FixtureContact> previous = fPreviousContacts;
    std::sort(current.begin(), current.end(), byKey);
    std::sort(previous.begin(), previous.end(), byKey);
    const float mass = GetParticleMass();
    for (const FixtureContact& contact : fContacts) {
        if ((fFlags[contact.index] & kFixtureContactListenerParticle) && !contains(previous, contact)) {
            const BodyContact record { contact.index, contact.fixture->GetBody(), contact.fixture, contact.weight,
                contact.normal, mass };
            listener.BeginContact(*this, record);
        }
    }
    for (const FixtureContact& contact : fPreviousContacts) {
        if ((fFlags[contact.index] & kFixtureContactListenerParticle) && live.count(contact.fixture)
            && !contains(current, contact)) {
            listener.EndContact(*contact.fixture, *this, contact.index);
        }
    }
}

} // namespace Vyr

// What the particle flags and group kinds add to a step: bonds and triads made with a group
// (springs, barriers, elastic triangles) or by reactive particles, the depth of solid groups,
// and one solver for each flag. A step runs a solver only when some particle (or group) has
// its flag, so plain water pays nothing for them.
#include "kits/particles/Vyr_ParticleKitSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Vyr {

namespace {

constexpr uint32_t kBondFlags = MParticleSystem::kSpringParticle | MParticleSystem::kBarrierParticle;
// The lattice's stride in diameters: powder pushes off neighbours closer than it.
constexpr float kStride = 0.75f;
// Below this sum of its neighbours' weights a particle of a solid group is on its surface.
constexpr float kSurfaceWeight = 0.8f;
// The most a tensile pair's velocity changes in a step, in critical velocities.
constexpr float kMaxTensileChange = 0.5f;
// The most static pressure, in critical pressures; and the most relaxation passes a step.
constexpr float kMaxStaticPressure = 0.25f;
constexpr int kMaxStaticPressureIterations = 100;
// Closer than this share of a diameter, the direction between two particles is mostly rounding.
constexpr float kSameSpot = 1.0e-3f;

float Cross(const MParticleSystem::Vector& a, const MParticleSystem::Vector& b)
{
    return a.x * b.y - a.y * b.x;
}

float Dot(const MParticleSystem::Vector& a, const MParticleSystem::Vector& b)
{
    return a.x * b.x + a.y * b.y;
}

MParticleSystem::Vector Ahead(const MParticleSystem::Vector& p, const MParticleSystem::Vector& v, float seconds)
{
    return MParticleSystem::Vector { p.x + seconds * v.x, p.y + seconds * v.y };
}

uint64_t BondKey(int a, int b)
{
    return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
}

} // namespace

bool ParticleKitSystem::CanBeConnected(int index) const
{
    const int group = fGroupOf[index];
    return (fFlags[index] & (kWallParticle | kSpringParticle | kElasticParticle))
        || (group >= 0 && (fGroups[group].flags & kRigidGroup));
}

float ParticleKitSystem::StrengthOf(int index) const
{
    return fGroupOf[index] >= 0 ? fGroups[fGroupOf[index]].strength : 1.0f;
}

void ParticleKitSystem::AddBond(int a, int b)
{
    const float dx = fPositions[b].x - fPositions[a].x, dy = fPositions[b].y - fPositions[a].y;
    fBonds.push_back(Bond { a, b, fFlags[a] | fFlags[b], std::min(StrengthOf(a), StrengthOf(b)),
        std::sqrt(dx * dx + dy * dy) });
}

void ParticleKitSystem::ConnectGroup(int groupIndex)
{
    UpdateAllFlags();
    const Group group = fGroups[groupIndex];
    if (group.count == 0 || !(fDiameter > 0.0f)) {
        return;
    }
    const int first = group.first;
    const Vector* positions = fPositions.data() + first;
    uint32_t flags = 0;
    for (int i = first; i < first + group.count; ++i) {
        flags |= fFlags[i];
    }
    // Neighbours closer than a diameter: on the lattice, the four beside each particle.
    ParticleGrid grid;
    std::vector<ParticlePair> pairs;
    grid.Build(positions, group.count, fDiameter);
    grid.FindPairs(positions, pairs);
    if (flags & (kBondFlags | kElasticParticle)) {
        // Bonds and triangles reach a lattice square's diagonal, so that a spring group keeps
        // its shape and not only its sides; four triangles to a square.
        float reach = 0.0f;
        for (const ParticlePair& pair : pairs) {
            reach = std::max(reach, (1.0f - pair.weight) * fDiameter);
        }
        reach = std::max(reach, kStride * fDiameter) * 1.5f;
        std::vector<ParticlePair> near;
        grid.Build(positions, group.count, reach);
        grid.FindPairs(positions, near);
        std::vector<std::vector<int>> neighbours(group.count);
        for (const ParticlePair& pair : near) {
            const int a = first + pair.a, b = first + pair.b;
            if (((fFlags[a] | fFlags[b]) & kBondFlags) && CanBeConnected(a) && CanBeConnected(b)) {
                AddBond(a, b);
            }
            neighbours[pair.a].push_back(pair.b);
        }
        for (auto& list : neighbours) {
            std::sort(list.begin(), list.end());
        }
        for (int la = 0; la < group.count && (flags & kElasticParticle); ++la) {
            const std::vector<int>& around = neighbours[la];
            for (size_t j = 0; j < around.size(); ++j) {
                const int lb = around[j];
                for (size_t k = j + 1; k < around.size(); ++k) {
                    const int lc = around[k];
                    if (!std::binary_search(neighbours[lb].begin(), neighbours[lb].end(), lc)) {
                        continue;
                    }
                    const int a = first + la, b = first + lb, c = first + lc;
                    if (!((fFlags[a] | fFlags[b] | fFlags[c]) & kElasticParticle) || !CanBeConnected(a)
                        || !CanBeConnected(b) || !CanBeConnected(c)) {
                        continue;
                    }
                    const Vector centre { (fPositions[a].x + fPositions[b].x + fPositions[c].x) / 3.0f,
                        (fPositions[a].y + fPositions[b].y + fPositions[c].y) / 3.0f };
                    auto offset = [&](int i) { return Vector { fPositions[i].x - centre.x, fPositions[i].y - centre.y }; };
                    fTriads.push_back(Triad { a, b, c, std::min({ StrengthOf(a), StrengthOf(b), StrengthOf(c) }),
                        offset(a), offset(b), offset(c) });
                }
            }
        }
    }
    if (group.flags & kSolidGroup) {
        // Surface particles have depth 0; inside, the shortest path to the surface through
        // neighbours, each hop as long as the pair's distance.
        std::vector<float> weights(group.count, 0.0f);
        for (const ParticlePair& pair : pairs) {
            weights[pair.a] += pair.weight;
            weights[pair.b] += pair.weight;
        }
        std::vector<float> depth(group.count);
        for (int i = 0; i < group.count; ++i) {
            depth[i] = weights[i] < kSurfaceWeight ? 0.0f : HUGE_VALF;
        }
        for (int pass = 0; pass < group.count; ++pass) {
            bool changed = false;
            for (const ParticlePair& pair : pairs) {
                const float hop = 1.0f - pair.weight;
                if (depth[pair.b] + hop < depth[pair.a]) {
                    depth[pair.a] = depth[pair.b] + hop;
                    changed = true;
                }
                if (depth[pair.a] + hop < depth[pair.b]) {
                    depth[pair.b] = depth[pair.a] + hop;
                    changed = true;
                }
            }
            if (!changed) {
                break;
            }
        }
        for (int i = 0; i < group.count; ++i) {
            fDepths[first + i] = std::isfinite(depth[i]) ? depth[i] * fDiameter : 0.0f;
        }
    }
}

void ParticleKitSystem::MakeReactiveBonds()
{
    std::unordered_set<uint64_t> bonded;
    for (const Bond& bond : fBonds) {
        bonded.insert(BondKey(bond.a, bond.b));
    }
    for (const ParticlePair& pair : fPairs) {
        const uint32_t flags = fFlags[pair.a] | fFlags[pair.b];
        if ((flags & kReactiveParticle) && (flags & kBondFlags) && CanBeConnected(pair.a) && CanBeConnected(pair.b)
            && bonded.insert(BondKey(pair.a, pair.b)).second) {
            AddBond(pair.a, pair.b);
        }
    }
    // A particle reacts once, in the step after it is made.
    for (int i = 0; i < fCount; ++i) {
        fFlags[i] &= ~kReactiveParticle;
    }
    fAllFlags &= ~kReactiveParticle;
}

void ParticleKitSystem::SolveRepulsive(float seconds)
{
    const float strength = fDefinition.repulsiveStrength * fDiameter / seconds;
    for (const ParticlePair& pair : fPairs) {
        if (((fFlags[pair.a] | fFlags[pair.b]) & kRepulsiveParticle) && fGroupOf[pair.a] != fGroupOf[pair.b]) {
            const float push = strength * pair.weight;
            fVelocities[pair.a].x -= push * pair.normal.x;
            fVelocities[pair.a].y -= push * pair.normal.y;
            fVelocities[pair.b].x += push * pair.normal.x;
            fVelocities[pair.b].y += push * pair.normal.y;
        }
    }
}

void ParticleKitSystem::SolvePowder(float seconds)
{
    const float critical = fDiameter / seconds;
    const float strength = fDefinition.powderStrength * critical;
    const float least = 1.0f - kStride;
    const float mass = GetParticleMass();
    for (const FixtureContact& contact : fContacts) {
        if ((fFlags[contact.index] & kPowderParticle) && contact.weight > least) {
            // The body takes no more than a particle stopped from its fastest.
            const float push = std::clamp(strength * (contact.weight - least), -critical, critical);
            fVelocities[contact.index].x -= push * contact.normal.x;
            fVelocities[contact.index].y -= push * contact.normal.y;
            b2Body* body = contact.fixture->GetBody();
            if (body->GetType() == b2_dynamicBody) {
                PushBody(*body, mass * push * b2Vec2(contact.normal.x, contact.normal.y),
                    b2Vec2(contact.point.x, contact.point.y), seconds);
            }
        }
    }
    for (const ParticlePair& pair : fPairs) {
        if (((fFlags[pair.a] | fFlags[pair.b]) & kPowderParticle) && pair.weight > least) {
            const float push = strength * (pair.weight - least);
            fVelocities[pair.a].x -= push * pair.normal.x;
            fVelocities[pair.a].y -= push * pair.normal.y;
            fVelocities[pair.b].x += push * pair.normal.x;
            fVelocities[pair.b].y += push * pair.normal.y;
        }
    }
}

void ParticleKitSystem::SolveTensile(float seconds)
{
    // Each particle's lopsidedness: where its tensile neighbours are missing, this points
    // out of the surface.
    fTensileNormals.assign(fCount, Vector {});
    for (const ParticlePair& pair : fPairs) {
        if ((fFlags[pair.a] | fFlags[pair.b]) & kTensileParticle) {
            const float w = (1.0f - pair.weight) * pair.weight;
            fTensileNormals[pair.a].x -= w * pair.normal.x;
            fTensileNormals[pair.a].y -= w * pair.normal.y;
            fTensileNormals[pair.b].x += w * pair.normal.x;
            fTensileNormals[pair.b].y += w * pair.normal.y;
        }
    }
    const float critical = fDiameter / seconds;
    const float pressureStrength = fDefinition.surfaceTensionPressureStrength * critical;
    const float normalStrength = fDefinition.surfaceTensionNormalStrength * critical;
    const float most = kMaxTensileChange * critical;
    for (const ParticlePair& pair : fPairs) {
        if ((fFlags[pair.a] | fFlags[pair.b]) & kTensileParticle) {
            const float crowding = fWeights[pair.a] + fWeights[pair.b];
            const Vector s { fTensileNormals[pair.b].x - fTensileNormals[pair.a].x,
                fTensileNormals[pair.b].y - fTensileNormals[pair.a].y };
            const float push
                = std::min(pressureStrength * (crowding - 2.0f) + normalStrength * Dot(s, pair.normal), most) * pair.weight;
            fVelocities[pair.a].x -= push * pair.normal.x;
            fVelocities[pair.a].y -= push * pair.normal.y;
            fVelocities[pair.b].x += push * pair.normal.x;
            fVelocities[pair.b].y += push * pair.normal.y;
        }
    }
}

void ParticleKitSystem::SolveSolid(float seconds)
{
    // Particles of two groups that overlap are pushed apart by how deep they are inside a solid.
    const float strength = fDefinition.ejectionStrength / seconds;
    for (const ParticlePair& pair : fPairs) {
        if (fGroupOf[pair.a] != fGroupOf[pair.b]) {
            const float push = strength * (fDepths[pair.a] + fDepths[pair.b]) * pair.weight;
            fVelocities[pair.a].x -= push * pair.normal.x;
            fVelocities[pair.a].y -= push * pair.normal.y;
            fVelocities[pair.b].x += push * pair.normal.x;
            fVelocities[pair.b].y += push * pair.normal.y;
        }
    }
}

void ParticleKitSystem::SolveColorMixing()
{
    // Each step two touching mixers trade this share of every channel's difference, in
    // 256ths: half the strength, so that a strength of 1 makes them equal at once.
    const float strength = std::clamp(fDefinition.colorMixingStrength, 0.0f, 1.0f);
    const int share = int(128.0f * strength);
    if (share == 0) {
        return;
    }
    auto mix = [share](uint8_t& a, uint8_t& b) {
        const int change = (share * (int(b) - int(a))) / 256;
        a = uint8_t(int(a) + change);
        b = uint8_t(int(b) - change);
    };
    for (const ParticlePair& pair : fPairs) {
        if (fFlags[pair.a] & fFlags[pair.b] & kColorMixingParticle) {
            Color& a = fColors[pair.a];
            Color& b = fColors[pair.b];
            mix(a.r, b.r);
            mix(a.g, b.g);
            mix(a.b, b.b);
            mix(a.a, b.a);
        }
    }
}

void ParticleKitSystem::SolveStaticPressure(float seconds)
{
    // Relaxed towards the pressure that balances the neighbours', so that a resting column
    // holds up its own weight instead of packing down.
    const float critical = fDiameter / seconds;
    const float criticalPressure = critical * critical;
    const float pressurePerWeight = fDefinition.staticPressureStrength * criticalPressure;
    const float most = kMaxStaticPressure * criticalPressure;
    const float relaxation = fDefinition.staticPressureRelaxation;
    const int iterations = std::clamp(fDefinition.staticPressureIterations, 0, kMaxStaticPressureIterations);
    fStaticPressures.assign(fCount, 0.0f);
    std::vector<float>& sums = fPressures;
    for (int t = 0; t < iterations; ++t) {
        sums.assign(fCount, 0.0f);
        for (const ParticlePair& pair : fPairs) {
            if ((fFlags[pair.a] | fFlags[pair.b]) & kStaticPressureParticle) {
                sums[pair.a] += pair.weight * fStaticPressures[pair.b];
                sums[pair.b] += pair.weight * fStaticPressures[pair.a];
            }
        }
        for (int i = 0; i < fCount; ++i) {
            const float w = fWeights[i];
            const float denominator = w + relaxation;
            if ((fFlags[i] & kStaticPressureParticle) && denominator > 0.0f) {
                const float pressure = (sums[i] + pressurePerWeight * (w - 1.0f)) / denominator;
                fStaticPressures[i] = std::clamp(pressure, 0.0f, most);
            } else {
                fStaticPressures[i] = 0.0f;
            }
        }
    }
}

void ParticleKitSystem::SolveElastic(float seconds)
{
    // Each triangle is turned to fit where its corners are heading, and every corner is pulled
    // towards its place in the turned triangle of its first shape.
    const float strength = fDefinition.elasticStrength / seconds;
    for (const Triad& triad : fTriads) {
        Vector pa = Ahead(fPositions[triad.a], fVelocities[triad.a], seconds);
        Vector pb = Ahead(fPositions[triad.b], fVelocities[triad.b], seconds);
        Vector pc = Ahead(fPositions[triad.c], fVelocities[triad.c], seconds);
        const Vector centre { (pa.x + pb.x + pc.x) / 3.0f, (pa.y + pb.y + pc.y) / 3.0f };
        for (Vector* p : { &pa, &pb, &pc }) {
            p->x -= centre.x;
            p->y -= centre.y;
        }
        float sine = Cross(triad.offsetA, pa) + Cross(triad.offsetB, pb) + Cross(triad.offsetC, pc);
        float cosine = Dot(triad.offsetA, pa) + Dot(triad.offsetB, pb) + Dot(triad.offsetC, pc);
        const float length = std::sqrt(sine * sine + cosine * cosine);
        if (!(length > 0.0f) || !std::isfinite(length)) {
            continue;
        }
        sine /= length;
        cosine /= length;
        const float k = strength * triad.strength;
        auto pull = [&](int index, const Vector& offset, const Vector& p) {
            fVelocities[index].x += k * (cosine * offset.x - sine * offset.y - p.x);
            fVelocities[index].y += k * (sine * offset.x + cosine * offset.y - p.y);
        };
        pull(triad.a, triad.offsetA, pa);
        pull(triad.b, triad.offsetB, pb);
        pull(triad.c, triad.offsetC, pc);
    }
}

void ParticleKitSystem::SolveSpring(float seconds)
{
    const float strength = fDefinition.springStrength / seconds;
    for (const Bond& bond : fBonds) {
        if (!(bond.flags & kSpringParticle)) {
            continue;
        }
        const Vector pa = Ahead(fPositions[bond.a], fVelocities[bond.a], seconds);
        const Vector pb = Ahead(fPositions[bond.b], fVelocities[bond.b], seconds);
        const float dx = pb.x - pa.x, dy = pb.y - pa.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // On one spot the direction is only rounding: the pair waits until pressure parts it.
        if (!(length > kSameSpot * fDiameter)) {
            continue;
        }
        const float pull = strength * bond.strength * (bond.distance - length) / length;
        fVelocities[bond.a].x -= pull * dx;
        fVelocities[bond.a].y -= pull * dy;
        fVelocities[bond.b].x += pull * dx;
        fVelocities[bond.b].y += pull * dy;
    }
}

void ParticleKitSystem::SolveBarrier(float seconds)
{
    // A particle whose path this step would cross the moving segment between two barrier
    // neighbours takes the segment's velocity where it meets it; the segment's ends share the
    // push unless they are walls.
    for (const Bond& bond : fBonds) {
        if (!(bond.flags & kBarrierParticle)) {
            continue;
        }
        const int a = bond.a, b = bond.b;
        const Vector pa = fPositions[a], pb = fPositions[b];
        // Walls stay where they are whatever this step pushed them by.
        const Vector va = (fFlags[a] & kWallParticle) ? Vector {} : fVelocities[a];
        const Vector vb = (fFlags[b] & kWallParticle) ? Vector {} : fVelocities[b];
        const Vector pba { pb.x - pa.x, pb.y - pa.y };
        const Vector vba { vb.x - va.x, vb.y - va.y };
        const Vector ea = Ahead(pa, va, seconds), eb = Ahead(pb, vb, seconds);
        // The particles a step's fastest move away from the segment's sweep.
        const float reach = fDiameter + b2_linearSlop;
        const Vector lower { std::min({ pa.x, pb.x, ea.x, eb.x }) - reach, std::min({ pa.y, pb.y, ea.y, eb.y }) - reach };
        const Vector upper { std::max({ pa.x, pb.x, ea.x, eb.x }) + reach, std::max({ pa.y, pb.y, ea.y, eb.y }) + reach };
        auto check = [&](int c) {
            if (c == a || c == b || (fFlags[c] & kWallParticle) || (fGroupOf[c] >= 0 && fGroupOf[c] == fGroupOf[a])
                || (fGroupOf[c] >= 0 && fGroupOf[c] == fGroupOf[b])) {
                return;
            }
            const Vector pca { fPositions[c].x - pa.x, fPositions[c].y - pa.y };
            const Vector vca { fVelocities[c].x - va.x, fVelocities[c].y - va.y };
            // When c lies on the segment's line: cross(pba + t vba, pca + t vca) = 0.
            const float e2 = Cross(vba, vca);
            const float e1 = Cross(pba, vca) + Cross(vba, pca);
            const float e0 = Cross(pba, pca);
            float t = HUGE_VALF;
            auto consider = [&](float root) {
                if (root >= 0.0f && root <= seconds && root < t) {
                    t = root;
                }
            };
            if (std::fabs(e2) < 1.0e-12f) {
                if (e1 != 0.0f) {
                    consider(-e0 / e1);
                }
            } else {
                const float discriminant = e1 * e1 - 4.0f * e2 * e0;
                if (discriminant < 0.0f) {
                    return;
                }
                const float root = std::sqrt(discriminant);
                consider((-e1 - root) / (2.0f * e2));
                consider((-e1 + root) / (2.0f * e2));
            }
            if (!(t <= seconds)) {
                return;
            }
            const Vector qba { pba.x + t * vba.x, pba.y + t * vba.y };
            const Vector qca { pca.x + t * vca.x, pca.y + t * vca.y };
            const float lengthSquared = Dot(qba, qba);
            if (!(lengthSquared > 0.0f)) {
                return;
            }
            // A hair past either end still counts, so that nothing slips through where two
            // segments meet.
            const float margin = b2_linearSlop / std::sqrt(lengthSquared);
            const float along = Dot(qba, qca) / lengthSquared;
            if (!(along >= -margin && along <= 1.0f + margin)) {
                return;
            }
            const float s = std::clamp(along, 0.0f, 1.0f);
            const Vector change { va.x + s * vba.x - fVelocities[c].x, va.y + s * vba.y - fVelocities[c].y };
            fVelocities[c].x += change.x;
            fVelocities[c].y += change.y;
            if (!(fFlags[a] & kWallParticle)) {
                fVelocities[a].x -= (1.0f - s) * change.x;
                fVelocities[a].y -= (1.0f - s) * change.y;
            }
            if (!(fFlags[b] & kWallParticle)) {
                fVelocities[b].x -= s * change.x;
                fVelocities[b].y -= s * change.y;
            }
        };
        if (!fGrid.ForEachInBox(lower, upper, check)) {
            for (int c = 0; c < fCount; ++c) {
                check(c);
            }
        }
    }
}

void ParticleKitSystem::HoldRigidGroup(
    const Group& group, const Vector& centre, float inertia, Vector& velocity, float& spin, float seconds)
{
    // The fixtures a rigid group touches hold it as they would a body: a few passes of
    // impulses at its contacts on its velocity and spin, the fixtures' bodies taking the
    // reactions. Particle by particle, the mean would carry the group into what it rests on.
    constexpr int kPasses = 4;
    constexpr float kPushOutShare = 0.2f;
    auto byIndex = [](const FixtureContact& contact, int index) { return contact.index < index; };
    const auto begin = std::lower_bound(fContacts.begin(), fContacts.end(), group.first, byIndex);
    const auto end = std::lower_bound(begin, fContacts.end(), group.first + group.count, byIndex);
    if (begin == end) {
        return;
    }
    const float count = float(group.count);
    const float inverseInertia = inertia > 0.0f ? 1.0f / inertia : 0.0f;
    const float mass = GetParticleMass();
    for (int pass = 0; pass < kPasses; ++pass) {
        for (auto contact = begin; contact != end; ++contact) {
            const Vector r { fPositions[contact->index].x - centre.x, fPositions[contact->index].y - centre.y };
            const Vector away { -contact->normal.x, -contact->normal.y };
            const Vector tangent { -away.y, away.x };
            b2Body* body = contact->fixture->GetBody();
            const b2Vec2 point(contact->point.x, contact->point.y);
            const b2Vec2 other = body->GetLinearVelocityFromWorldPoint(point);
            const Vector relative { velocity.x - spin * r.y - other.x, velocity.y + spin * r.x - other.y };
            const float speed = Dot(relative, away);
            const float gap = contact->separation + b2_linearSlop;
            const float least = gap > 0.0f ? -gap / seconds : -kPushOutShare * gap / seconds;
            if (speed >= least) {
                continue;
            }
            const float normalArm = Cross(r, away);
            const float push = (least - speed) / (1.0f / count + normalArm * normalArm * inverseInertia);
            const float tangentArm = Cross(r, tangent);
            const float limit = contact->fixture->GetFriction() * push;
            const float slide = std::clamp(
                -Dot(relative, tangent) / (1.0f / count + tangentArm * tangentArm * inverseInertia), -limit, limit);
            velocity.x += (push * away.x + slide * tangent.x) / count;
            velocity.y += (push * away.y + slide * tangent.y) / count;
            spin += inverseInertia * (normalArm * push + tangentArm * slide);
            if (body->GetType() == b2_dynamicBody) {
                PushBody(*body, -mass * b2Vec2(push * away.x + slide * tangent.x, push * away.y + slide * tangent.y),
                    point, seconds);
            }
        }
    }
}

void ParticleKitSystem::SolveRigid(float seconds)
{
    // Each rigid group's particles take the motion of one body: the group's mean velocity and
    // the spin its particles' velocities give about its centre.
    for (const Group& group : fGroups) {
        if (!(group.flags & kRigidGroup) || group.count == 0) {
            continue;
        }
        const int first = group.first, last = group.first + group.count;
        double cx = 0.0, cy = 0.0, vx = 0.0, vy = 0.0;
        for (int i = first; i < last; ++i) {
            cx += fPositions[i].x;
            cy += fPositions[i].y;
            vx += fVelocities[i].x;
            vy += fVelocities[i].y;
        }
        const Vector centre { float(cx / group.count), float(cy / group.count) };
        Vector velocity { float(vx / group.count), float(vy / group.count) };
        double inertia = 0.0, momentum = 0.0;
        for (int i = first; i < last; ++i) {
            const Vector r { fPositions[i].x - centre.x, fPositions[i].y - centre.y };
            const Vector v { fVelocities[i].x - velocity.x, fVelocities[i].y - velocity.y };
            inertia += Dot(r, r);
            momentum += Cross(r, v);
        }
        float spin = inertia > 0.0 ? float(momentum / inertia) : 0.0f;
        HoldRigidGroup(group, centre, float(inertia), velocity, spin, seconds);
        const float sine = std::sin(seconds * spin), cosine = std::cos(seconds * spin);
        for (int i = first; i < last; ++i) {
            const Vector r { fPositions[i].x - centre.x, fPositions[i].y - centre.y };
            const Vector to { centre.x + seconds * velocity.x + cosine * r.x - sine * r.y,
                centre.y + seconds * velocity.y + sine * r.x + cosine * r.y };
            fVelocities[i] = Vector { (to.x - fPositions[i].x) / seconds, (to.y - fPositions[i].y) / seconds };
        }
    }
}

} // namespace Vyr

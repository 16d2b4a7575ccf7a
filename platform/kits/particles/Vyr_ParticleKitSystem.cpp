// The particle buffers, creation (single particles and lattice-filled groups), destruction,
// forces and the queries; the step is in Vyr_ParticleKitSolver.cpp.
#include "kits/particles/Vyr_ParticleKitSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace Vyr {

namespace {

// A step's lifetime granule when the definition gives none that works.
constexpr float kFallbackGranularity = 0.01f;

// Positions (metres) and speeds, forces and impulses beyond these overflow the solver's
// arithmetic, and through the contacts the bodies' too.
constexpr float kMaxPosition = 1.0e6f;
// The square of this limit is 1e30, which a float still holds, so a squared speed such as
// LimitVelocity computes stays finite for an input at the limit.
constexpr float kMaxMagnitude = 1.0e15f;
constexpr float kMaxStrength = 1.0e3f;

// The limit applies to each axis, not to the length. A component that is infinite or not a number
// fails its comparison, so callers need no separate check for finite values.
bool IsWithin(const MParticleSystem::Vector& v, float limit)
{
    return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit;
}

b2Vec2 ToB2(const MParticleSystem::Vector& v)
{
    return b2Vec2(v.x, v.y);
}

} // namespace

// The new system is handed back as a raw pointer and nothing here keeps hold of it, so releasing
// it falls to the caller.
MParticleSystem* MParticleSystem::Create(b2World& world, const Definition& definition)
{
    return new ParticleKitSystem(world, definition);
}

ParticleKitSystem::ParticleKitSystem(b2World& world, const Definition& definition)
    : fWorld(world)
    , fDefinition(definition)
{
    // The negated comparison also catches a value that is not a number. Both the expiry test and
    // ExpirationFor divide by the granularity, so it must be above zero before any particle is
    // made.
    if (!(fDefinition.lifetimeGranularity > 0.0f) || !std::isfinite(fDefinition.lifetimeGranularity)) {
        fDefinition.lifetimeGranularity = kFallbackGranularity;
    }
    // The flags' strengths scale velocity changes and the pushes bodies take: one that is not
    // a number keeps its default, and none goes past what the solver's arithmetic holds.
    const Definition defaults;
    // The finite test has to come first, because a clamp would let a value that is not a number
    // through. A strength of 5000 becomes 1000, while an infinite one takes the default, not the
    // limit.
    auto bound = [](float& strength, float fallback) {
        strength = std::isfinite(strength) ? std::clamp(strength, -kMaxStrength, kMaxStrength) : fallback;
    };
    bound(fDefinition.elasticStrength, defaults.elasticStrength);
    bound(fDefinition.springStrength, defaults.springStrength);
    bound(fDefinition.surfaceTensionPressureStrength, defaults.surfaceTensionPressureStrength);
    bound(fDefinition.surfaceTensionNormalStrength, defaults.surfaceTensionNormalStrength);
    bound(fDefinition.repulsiveStrength, defaults.repulsiveStrength);
    bound(fDefinition.powderStrength, defaults.powderStrength);
    bound(fDefinition.ejectionStrength, defaults.ejectionStrength);
    bound(fDefinition.staticPressureStrength, defaults.staticPressureStrength);
    bound(fDefinition.staticPressureRelaxation, defaults.staticPressureRelaxation);
    bound(fDefinition.colorMixingStrength, defaults.colorMixingStrength);
    // Density and radius go through their setters so that the inverses derived from them are
    // filled in too.
    SetDensity(definition.density);
    SetRadius(definition.radius);
}

// An unusable density becomes 0, which makes the mass and InverseMass 0 as well: forces and
// impulses then change no velocity, while gravity still does.
void ParticleKitSystem::SetDensity(float density)
{
    const bool usable = density > 0.0f && std::isfinite(density);
    fDefinition.density = usable ? density : 0.0f;
    fInverseDensity = usable ? 1.0f / density : 0.0f;
}

void ParticleKitSystem::SetRadius(float radius)
{
    // A radius of 0 makes points that touch nothing; the inverses stay finite.
    const bool usable = radius > 0.0f && std::isfinite(radius);
    fDiameter = usable ? 2.0f * radius : 0.0f;
    // A diameter so small that its inverse overflows keeps its value but gets an inverse of 0.
    fInverseDiameter = usable && std::isfinite(1.0f / fDiameter) ? 1.0f / fDiameter : 0.0f;
    fSquaredDiameter = fDiameter * fDiameter;
}

// Each particle weighs as much as one square cell of the default lattice, whatever stride its
// group was filled with. Radius 0.5 and density 1 give a stride of 0.75 and a mass of 0.5625.
float ParticleKitSystem::GetParticleMass() const
{
    const float stride = 0.75f * fDiameter;
    return fDefinition.density * stride * stride;
}

// Returns 0 for a mass of 0 or one whose inverse overflows, so callers can multiply by it without
// a check of their own.
float ParticleKitSystem::InverseMass() const
{
    const float mass = GetParticleMass();
    return mass > 0.0f && std::isfinite(1.0f / mass) ? 1.0f / mass : 0.0f;
}

// Turns a lifetime into the absolute granule at which the particle dies; 0 means it has no end.
// Rounding up here, against the rounding down in RemoveSpentParticles, keeps a particle from dying
// early. With granules of 0.5, a lifetime of 0.7 given at time 1 makes 3.4, so granule 4, and the
// particle goes once the time reaches 2.
int64_t ParticleKitSystem::ExpirationFor(float lifetime) const
{
    if (!(lifetime > 0.0f)) {
        return 0;
    }
    const double granules = std::ceil((fTime + double(lifetime)) / fDefinition.lifetimeGranularity);
    // The cap is tested before the conversion, since a double too large for the integer has no
    // defined result; an infinite lifetime ends up at the cap. The lower bound of 1 keeps a real
    // expiry apart from the 0 that means none.
    return granules < 1.0e15 ? std::max<int64_t>(1, int64_t(granules)) : int64_t(1.0e15);
}

// The time left runs to the end of the granule, so it can exceed the lifetime asked for by up to a
// granule. A result of 0 stands for a bad index as well as for a particle without a lifetime.
float ParticleKitSystem::GetParticleLifetime(int index) const
{
    if (index < 0 || index >= fCount || fExpirations[index] == 0) {
        return 0.0f;
    }
    return float(double(fExpirations[index]) * fDefinition.lifetimeGranularity - fTime);
}

// Creation and destruction refuse to run while this holds, as they would resize or renumber the
// arrays that a step is walking. Listeners called from within Step therefore cannot make or
// destroy particles.
bool ParticleKitSystem::IsLocked() const
{
    return fLocked || fWorld.IsLocked();
}

// Makes sure the slot at fCount is free and allocated. When it evicts a particle, the ones after
// it move down by one, so indices held from before no longer fit.
bool ParticleKitSystem::MakeRoom()
{
    const int limit = fDefinition.maxCount > 0 ? std::min(fDefinition.maxCount, kMaxParticles) : kMaxParticles;
    if (fCount >= limit) {
        if (!fDefinition.destroyByAge || fCount == 0) {
            return false;
        }
        // The particle that would die first goes; without lifetimes, the oldest made.
        int oldest = 0;
        // Any expiry beats none, and the earlier of two wins; ties stay with the lower index.
        // Expiries 0, 9, 4, 4 select index 2. If all are 0, index 0 stays chosen, and it is the
        // oldest because new particles are appended and Compact keeps their order.
        for (int i = 0; i < fCount; ++i) {
            if (fExpirations[i] != 0 && (fExpirations[oldest] == 0 || fExpirations[i] < fExpirations[oldest])) {
                oldest = i;
            }
        }
        fDead.assign(fCount, 0);
        fDead[oldest] = 1;
        Compact();
        return fCount < limit;
    }
    if (fCount == int(fPositions.size())) {
        // Capacity starts at 256 and doubles up to the limit: a limit of 1000 gives 256, 512,
        // 1000. Only the size of fPositions is tested, so all the per-particle arrays must grow
        // together; a new one also needs its line in CreateParticle and Compact.
        const size_t capacity = std::min<size_t>(std::max<size_t>(256, fPositions.size() * 2), size_t(limit));
        fPositions.resize(capacity);
        fVelocities.resize(capacity);
        fForces.resize(capacity);
        fColors.resize(capacity);
        fUserData.resize(capacity);
        fFlags.resize(capacity);
        fExpirations.resize(capacity);
        fGroupOf.resize(capacity);
        fDepths.resize(capacity);
    }
    return true;
}

int ParticleKitSystem::CreateParticle(const ParticleDefinition& definition)
{
    // MakeRoom is asked last because it may destroy a particle to make space, which must not
    // happen for a definition that is refused anyway.
    if (IsLocked() || !IsWithin(definition.position, kMaxPosition)
        || !IsWithin(definition.velocity, kMaxMagnitude) || !MakeRoom()) {
        return -1;
    }
    const int i = fCount++;
    fPositions[i] = definition.position;
    fVelocities[i] = definition.velocity;
    // Slots above fCount keep the values of particles removed earlier, so every field has to be
    // written here.
    fForces[i] = Vector {};
    fColors[i] = definition.color;
    fUserData[i] = definition.userData;
    fFlags[i] = definition.flags;
    fExpirations[i] = ExpirationFor(definition.lifetime);
    fGroupOf[i] = -1;
    fDepths[i] = 0.0f;
    // Adding flags needs no rescan; taking them away does, which is why Compact calls
    // UpdateAllFlags.
    fAllFlags |= definition.flags;
    return i;
}

// Fills each shape with the points of a square lattice and returns how many particles were made,
// not the group's number. Points are tested in the shape's own frame and then transformed, so the
// lattice turns with the group.
int ParticleKitSystem::CreateParticleGroup(const GroupDefinition& definition)
{
    const float stride = definition.stride > 0.0f ? definition.stride : 0.75f * fDiameter;
    if (IsLocked() || !(stride > 0.0f) || !std::isfinite(stride) || !IsWithin(definition.position, kMaxPosition)
        || !std::isfinite(definition.angle) || !IsWithin(definition.linearVelocity, kMaxMagnitude)
        || !(std::fabs(definition.angularVelocity) <= kMaxMagnitude)) {
        return 0;
    }
    const int group = int(fGroups.size());
    const float strength = std::isfinite(definition.strength) ? std::clamp(definition.strength, -kMaxStrength, kMaxStrength) : 1.0f;
    // The entry must exist before the first particle joins: an eviction in the middle of the fill
    // runs UpdateAllFlags, which looks up the group of every particle.
    fGroups.push_back(Group { definition.groupFlags, strength, -1, 0 });
    const b2Transform transform(ToB2(definition.position), b2Rot(definition.angle));
    const b2Transform identity = b2Transform(b2Vec2_zero, b2Rot(0.0f));
    int made = 0;
    for (int s = 0; s < definition.shapeCount; ++s) {
        const b2Shape& shape = *definition.shapes[s];
        for (int child = 0; child < shape.GetChildCount(); ++child) {
            b2AABB box;
            shape.ComputeAABB(&box, identity, child);
            // Counts the lattice lines from the one at or below the box's lower edge. A box from
            // -1 to 1 with stride 0.75 gives 1 + 2 + 1 = 4 columns, at -1.5, -0.75, 0 and 0.75;
            // the point test then drops the first.
            const double columns = std::floor(double(box.upperBound.x) / stride) - std::floor(double(box.lowerBound.x) / stride) + 1;
            const double rows = std::floor(double(box.upperBound.y) / stride) - std::floor(double(box.lowerBound.y) / stride) + 1;
            // A child with too many lattice points is skipped whole, and the others are still
            // filled. The test precedes the integer conversions and also fails for counts that are
            // not numbers.
            if (!(columns * rows <= double(kMaxLatticePoints))) {
                continue;
            }
            const int64_t firstColumn = int64_t(std::floor(double(box.lowerBound.x) / stride));
            const int64_t firstRow = int64_t(std::floor(double(box.lowerBound.y) / stride));
            for (int64_t row = 0; row < int64_t(rows); ++row) {
                for (int64_t column = 0; column < int64_t(columns); ++column) {
                    const b2Vec2 local(float(double(firstColumn + column) * stride), float(double(firstRow + row) * stride));
                    // Box2D's edge and chain shapes contain no points, so they add no particles.
                    if (!shape.TestPoint(identity, local)) {
                        continue;
                    }
                    const b2Vec2 p = b2Mul(transform, local);
                    // Each particle starts with the velocity of a turning body at its place: at an
                    // angular velocity of 2, one lying at (1, 0) from the group's position gets an
                    // extra (0, 2).
                    const b2Vec2 spin = b2Cross(definition.angularVelocity, p - transform.p);
                    ParticleDefinition particle;
                    particle.flags = definition.flags;
                    particle.position = Vector { p.x, p.y };
                    particle.velocity = Vector { definition.linearVelocity.x + spin.x, definition.linearVelocity.y + spin.y };
                    particle.color = definition.color;
                    particle.lifetime = definition.lifetime;
                    particle.userData = definition.userData;
                    const int index = CreateParticle(particle);
                    // One refusal ends the fill, but the particles already made stay and are
                    // connected as a group.
                    if (index < 0) {
                        ConnectGroup(group);
                        return made;
                    }
                    fGroupOf[index] = group;
                    ++made;
                }
            }
        }
    }
    ConnectGroup(group);
    return made;
}

// Particles are judged by their centres alone. They are marked first and removed in a single pass,
// so indices hold still during the loop.
int ParticleKitSystem::DestroyParticlesInShape(const b2Shape& shape, const Vector& position, float angle)
{
    if (IsLocked() || !IsWithin(position, kMaxPosition) || !std::isfinite(angle)) {
        return 0;
    }
    const b2Transform transform(ToB2(position), b2Rot(angle));
    fDead.assign(fCount, 0);
    int destroyed = 0;
    for (int i = 0; i < fCount; ++i) {
        if (shape.TestPoint(transform, ToB2(fPositions[i]))) {
            fDead[i] = 1;
            ++destroyed;
        }
    }
    if (destroyed > 0) {
        Compact();
    }
    return destroyed;
}

// Removes the particles marked in fDead, which must have an entry for each of the fCount
// particles, and keeps the rest in order. Marks 0, 1, 0, 1, 0 give the new numbers 0, -1, 1, -1,
// 2. A slot is never written before it is read, as kept cannot overtake i. Anything that stores
// particle indices across steps must be renumbered here.
void ParticleKitSystem::Compact()
{
    std::vector<int> renumbered(fCount, -1);
    int kept = 0;
    for (int i = 0; i < fCount; ++i) {
        if (fDead[i]) {
            continue;
        }
        renumbered[i] = kept;
        fPositions[kept] = fPositions[i];
        fVelocities[kept] = fVelocities[i];
        fForces[kept] = fForces[i];
        fColors[kept] = fColors[i];
        fUserData[kept] = fUserData[i];
        fFlags[kept] = fFlags[i];
        fExpirations[kept] = fExpirations[i];
        fGroupOf[kept] = fGroupOf[i];
        fDepths[kept] = fDepths[i];
        ++kept;
    }
    fCount = kept;
    // Bonds and triads lose their destroyed ends with them.
    size_t bonds = 0;
    for (Bond bond : fBonds) {
        if (renumbered[bond.a] >= 0 && renumbered[bond.b] >= 0) {
            bond.a = renumbered[bond.a];
            bond.b = renumbered[bond.b];
            fBonds[bonds++] = bond;
        }
    }
    fBonds.resize(bonds);
    size_t triads = 0;
    for (Triad triad : fTriads) {
        if (renumbered[triad.a] >= 0 && renumbered[triad.b] >= 0 && renumbered[triad.c] >= 0) {
            triad.a = renumbered[triad.a];
            triad.b = renumbered[triad.b];
            triad.c = renumbered[triad.c];
            fTriads[triads++] = triad;
        }
    }
    fTriads.resize(triads);
    // This reads the flags and group numbers of the first fCount slots, so it has to follow the
    // move and the new count.
    UpdateAllFlags();
    // A destroyed particle's contacts end without a report, as the particle is gone.
    size_t out = 0;
    // ReportContacts uses these indices to look up flags and to match contacts, so stale ones
    // would point at other particles. fContacts needs no such pass, since Step clears it before
    // filling it again.
    for (FixtureContact contact : fPreviousContacts) {
        if (renumbered[contact.index] >= 0) {
            contact.index = renumbered[contact.index];
            fPreviousContacts[out++] = contact;
        }
    }
    fPreviousContacts.resize(out);
}

// Rebuilds the combined flags and each group's range from the particles. A group's count is the
// span from its first member to its last: members at 3, 4 and 6 give first 3 and count 4.
void ParticleKitSystem::UpdateAllFlags()
{
    fAllFlags = 0;
    for (int i = 0; i < fCount; ++i) {
        fAllFlags |= fFlags[i];
    }
    for (Group& group : fGroups) {
        group.first = -1;
        group.count = 0;
    }
    for (int i = 0; i < fCount; ++i) {
        if (fGroupOf[i] >= 0) {
            Group& group = fGroups[fGroupOf[i]];
            if (group.first < 0) {
                group.first = i;
            }
            group.count = i - group.first + 1;
        }
    }
    fAllGroupFlags = 0;
    for (const Group& group : fGroups) {
        // An empty group's flags are left out, so Step no longer runs the solid or rigid solver on
        // its account.
        if (group.count > 0) {
            fAllGroupFlags |= group.flags;
        }
    }
}

void ParticleKitSystem::PruneGroups()
{
    // Groups whose particles are all gone are forgotten once they are most of the list, so
    // that a game making groups for ever keeps a short one.
    size_t empty = 0;
    for (const Group& group : fGroups) {
        empty += group.count == 0;
    }
    // With 40 groups, 16 empty ones are left alone, as 32 is below 40, while 20 are pruned. Fewer
    // than 16 are never worth the renumbering.
    if (empty < 16 || empty * 2 < fGroups.size()) {
        return;
    }
    std::vector<int> renumbered(fGroups.size(), -1);
    size_t kept = 0;
    for (size_t g = 0; g < fGroups.size(); ++g) {
        if (fGroups[g].count > 0) {
            renumbered[g] = int(kept);
            fGroups[kept++] = fGroups[g];
        }
    }
    fGroups.resize(kept);
    // The group counts must be current by now: a member of a group counted as empty would get -1
    // and fall out of it.
    for (int i = 0; i < fCount; ++i) {
        if (fGroupOf[i] >= 0) {
            fGroupOf[i] = renumbered[fGroupOf[i]];
        }
    }
}

// Forces add up until the next Step, which turns them into velocity and clears them. A paused step
// returns before that, so they go on adding up.
void ParticleKitSystem::ParticleApplyForce(int index, const Vector& force)
{
    if (index < 0 || index >= fCount || !IsWithin(force, kMaxMagnitude) || (force.x == 0.0f && force.y == 0.0f)
        || (fFlags[index] & kWallParticle)) {
        return;
    }
    fForces[index].x += force.x;
    fForces[index].y += force.y;
}

// Shares the impulse equally among the particles from first up to but not including last, and
// changes their velocities at once. An impulse of 6 over three particles of mass 0.5 adds a speed
// of 4 to each, which makes 6 in total again.
void ParticleKitSystem::ApplyLinearImpulse(int first, int last, const Vector& impulse)
{
    first = std::max(first, 0);
    last = std::min(last, fCount);
    // The floor of 1 keeps the division defined for an empty or reversed range, which is only
    // turned away below. The product is checked as well as the impulse, because a very light
    // particle multiplies it greatly.
    const float share = InverseMass() / float(std::max(last - first, 1));
    if (first >= last || !IsWithin(impulse, kMaxMagnitude) || !(std::fabs(impulse.x * share) <= kMaxMagnitude)
        || !(std::fabs(impulse.y * share) <= kMaxMagnitude)) {
        return;
    }
    for (int i = first; i < last; ++i) {
        fVelocities[i].x += impulse.x * share;
        fVelocities[i].y += impulse.y * share;
    }
}

// Hits are reported in index order, not by distance. The callback's return value shortens the ray:
// returning the hit's own fraction leaves the nearest as the last one reported, 1 lets every hit
// through, and 0 or less ends the cast.
void ParticleKitSystem::RayCast(RayCastCallback& callback, const Vector& point1, const Vector& point2) const
{
    if (!IsWithin(point1, kMaxPosition) || !IsWithin(point2, kMaxPosition)) {
        return;
    }
    const float radius = GetRadius();
    const float dx = point2.x - point1.x, dy = point2.y - point1.y;
    const float a = dx * dx + dy * dy;
    if (!(a > 0.0f) || !(radius > 0.0f)) {
        return;
    }
    float fraction = 1.0f;
    for (int i = 0; i < fCount; ++i) {
        // Where the ray enters the particle's circle: |p1 + t d − c|² = r².
        const float sx = point1.x - fPositions[i].x, sy = point1.y - fPositions[i].y;
        // This is half the usual linear coefficient, so the factors 4 and 2 drop out of the
        // formulas below. A ray from (0, 0) to (10, 0) at a circle of radius 1 around (4, 0) gives
        // a = 100, b = -40, c = 15, a discriminant of 100 and t = 0.3.
        const float b = sx * dx + sy * dy;
        const float c = sx * sx + sy * sy - radius * radius;
        const float discriminant = b * b - a * c;
        // Skips circles that the ray starts inside, misses or points away from.
        if (c < 0.0f || discriminant < 0.0f || b > 0.0f) {
            continue;
        }
        const float t = (-b - std::sqrt(discriminant)) / a;
        if (t < 0.0f || t >= fraction) {
            continue;
        }
        const Vector point { point1.x + t * dx, point1.y + t * dy };
        const float nx = point.x - fPositions[i].x, ny = point.y - fPositions[i].y;
        const float length = std::sqrt(nx * nx + ny * ny);
        const Vector normal = length > 0.0f ? Vector { nx / length, ny / length } : Vector {};
        fraction = std::min(fraction, callback.ReportParticle(*this, i, point, normal, t));
        if (fraction <= 0.0f) {
            return;
        }
    }
}

// Tests centres, edges included, in index order until the callback returns false. It reads the
// positions directly, as the grid dates from before the last step's move.
void ParticleKitSystem::QueryAABB(QueryCallback& callback, const Vector& lower, const Vector& upper) const
{
    for (int i = 0; i < fCount; ++i) {
        const Vector& p = fPositions[i];
        if (p.x >= lower.x && p.x <= upper.x && p.y >= lower.y && p.y <= upper.y && !callback.ReportParticle(*this, i)) {
            return;
        }
    }
}

} // namespace Vyr

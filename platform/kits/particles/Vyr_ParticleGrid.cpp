/*
 * Finds the pairs of particles closer than one diameter without comparing each with all others.
 * Build sorts the particle indices into hashed buckets of square cells, and FindPairs looks
 * through the nine cells around each particle. The cell size is also the diameter, so no touching
 * pair lies further apart than neighbouring cells. Build must come first, and FindPairs needs the
 * same positions. FindPairsAllPairs finds pairs by plain comparison through the same AddPair.
 */
#include "kits/particles/Vyr_ParticleGrid.h"

#include <cmath>

namespace Vyr {

namespace {

// Far enough out that neighbouring cells never wrap round.
constexpr float kCellLimit = 1.0e9f;

// Closer than this share of a diameter, the direction between two particles is mostly
// rounding.
constexpr float kSameSpot = 1.0e-3f;

void AddPair(const MParticleSystem::Vector* positions, int a, int b, float diameter, float diameterSquared,
    float inverseDiameter, std::vector<ParticlePair>& pairs)
{
    const float dx = positions[b].x - positions[a].x;
    const float dy = positions[b].y - positions[a].y;
    const float d2 = dx * dx + dy * dy;
    if (d2 >= diameterSquared) {
        return;
    }
    const float d = std::sqrt(d2);
    // Particles on one spot (two stopped at the same point of a wall) would push nowhere and
    // stay as one for ever: they are parted sideways, the earlier one to the left.
    const bool apart = d > kSameSpot * diameter;
    const MParticleSystem::Vector normal = apart ? MParticleSystem::Vector { dx / d, dy / d } : MParticleSystem::Vector { 1.0f, 0.0f };
    // The depth runs from 1 on the same spot to 0 at a full diameter: 1.5 apart with diameter 2
    // gives 0.25.
    pairs.push_back(ParticlePair { a, b, 1.0f - d * inverseDiameter, normal });
}

} // namespace

int ParticleGrid::CellOf(float coordinate) const
{
    const float cell = std::floor(coordinate * fInverseSize);
    // Written as a negation so that NaN, which fails every comparison, also lands here and is not
    // cast to int.
    if (!(cell > -kCellLimit)) {
        return int(-kCellLimit);
    }
    return cell < kCellLimit ? int(cell) : int(kCellLimit);
}

uint32_t ParticleGrid::Bucket(int cellX, int cellY) const
{
    return (uint32_t(cellX) * 73856093u ^ uint32_t(cellY) * 19349663u) & fMask;
}

void ParticleGrid::Build(const Vector* positions, int count, float cellSize)
{
    fInverseSize = 1.0f / cellSize;
    fCount = count;
    uint32_t size = 16;
    // The mask needs a power of two: 20 particles ask for at least 40 buckets and get 64.
    while (size < uint32_t(count) * 2) {
        size *= 2;
    }
    fMask = size - 1;
    fCellX.resize(count);
    fCellY.resize(count);
    fBucketOf.resize(count);
    fOrder.resize(count);
    fBucketStart.assign(size + 1, 0);
    for (int i = 0; i < count; ++i) {
        fCellX[i] = CellOf(positions[i].x);
        fCellY[i] = CellOf(positions[i].y);
        fBucketOf[i] = Bucket(fCellX[i], fCellY[i]);
        // Counted one slot ahead, so that the sums below turn counts into starts: 2, 0 and 3
        // become 0, 2, 2, 5.
        ++fBucketStart[fBucketOf[i] + 1];
    }
    for (uint32_t b = 0; b < size; ++b) {
        fBucketStart[b + 1] += fBucketStart[b];
    }
    // Filled in index order, so that every bucket keeps its particles ascending.
    fNext.assign(fBucketStart.begin(), fBucketStart.end() - 1);
    for (int i = 0; i < count; ++i) {
        fOrder[fNext[fBucketOf[i]]++] = i;
    }
}

void ParticleGrid::FindPairs(const Vector* positions, std::vector<ParticlePair>& pairs) const
{
    pairs.clear();
    const float diameter = 1.0f / fInverseSize;
    const float diameterSquared = diameter * diameter;
    for (int a = 0; a < fCount; ++a) {
        uint32_t seen[9];
        int seenCount = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const uint32_t bucket = Bucket(fCellX[a] + dx, fCellY[a] + dy);
                bool repeated = false;
                for (int s = 0; s < seenCount; ++s) {
                    // Two of the nine cells may hash to one bucket, and searching it twice would
                    // report its pairs twice.
                    repeated = repeated || seen[s] == bucket;
                }
                if (repeated) {
                    continue;
                }
                seen[seenCount++] = bucket;
                for (uint32_t k = fBucketStart[bucket]; k < fBucketStart[bucket + 1]; ++k) {
                    const int b = fOrder[k];
                    // Each pair is taken from its lower index, once. Particles of distant cells
                    // that share the bucket are dropped by the distance test.
                    if (b > a) {
                        AddPair(positions, a, b, diameter, diameterSquared, fInverseSize, pairs);
                    }
                }
            }
        }
    }
}

void FindPairsAllPairs(const MParticleSystem::Vector* positions, int count, float diameter,
    std::vector<ParticlePair>& pairs)
{
    pairs.clear();
    const float diameterSquared = diameter * diameter;
    const float inverse = 1.0f / diameter;
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            AddPair(positions, a, b, diameter, diameterSquared, inverse, pairs);
        }
    }
}

} // namespace Vyr

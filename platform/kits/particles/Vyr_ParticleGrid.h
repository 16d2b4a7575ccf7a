// Vyr::ParticleGrid: finds the pairs of particles closer than a diameter by sorting them into
// square cells of that size, so that each particle looks only at its own and the eight
// neighbouring cells. The cells are hashed into a table twice the particle count, filled by a
// counting sort: the whole search is linear in the count.
#pragma once

#include "Platform/Vyr_MParticleSystem.h"

#include <cstdint>
#include <vector>

namespace Vyr {

// Two particles a < b; the normal is the unit vector from a to b, the weight 1 − distance /
// diameter.
struct ParticlePair {
    int a;
    int b;
    float weight;
    MParticleSystem::Vector normal;
};

class ParticleGrid {
public:
    using Vector = MParticleSystem::Vector;

    // Sorts the particles into cells of the size (above 0); their positions must be finite.
    void Build(const Vector* positions, int count, float cellSize);
    // The pairs closer than the cell size, ordered by a, then by the cells' order round a.
    void FindPairs(const Vector* positions, std::vector<ParticlePair>& pairs) const;
    // Every particle whose cell the box touches, each once, in cell order; false (with nothing
    // visited) when the box spans more cells than there are particles, so that the caller
    // looks at all of them instead.
    template <class Visit>
    bool ForEachInBox(const Vector& lower, const Vector& upper, Visit&& visit) const;

    int CellOf(float coordinate) const;

private:
    uint32_t Bucket(int cellX, int cellY) const;

    float fInverseSize = 0.0f;
    int fCount = 0;
    uint32_t fMask = 0;
    std::vector<int> fCellX;
    std::vector<int> fCellY;
    std::vector<uint32_t> fBucketOf;
    std::vector<uint32_t> fBucketStart; // mask + 2 entries
    std::vector<int> fOrder; // particle indices by bucket, ascending within one
    std::vector<uint32_t> fNext;
};

// The same pairs by testing every pair: the yardstick the grid is measured against.
void FindPairsAllPairs(const MParticleSystem::Vector* positions, int count, float diameter,
    std::vector<ParticlePair>& pairs);

template <class Visit>
bool ParticleGrid::ForEachInBox(const Vector& lower, const Vector& upper, Visit&& visit) const
{
    const int x0 = CellOf(lower.x), x1 = CellOf(upper.x);
    const int y0 = CellOf(lower.y), y1 = CellOf(upper.y);
    if (x1 < x0 || y1 < y0) {
        return true;
    }
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > fCount) {
        return false;
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const uint32_t bucket = Bucket(x, y);
            for (uint32_t k = fBucketStart[bucket]; k < fBucketStart[bucket + 1]; ++k) {
                const int i = fOrder[k];
                // Other cells share the bucket: each particle is visited from its own cell only.
                if (fCellX[i] == x && fCellY[i] == y) {
                    visit(i);
                }
            }
        }
    }
    return true;
}

} // namespace Vyr

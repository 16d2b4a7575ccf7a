// Vyr::MParticleRandom: where particle emitters take their random terms from, and
// Vyr::ParticleRandom, the seedable generator they use unless a test gives another.
#pragma once

#include <cstdint>

namespace Vyr
{

class MParticleRandom
{
public:
	virtual ~MParticleRandom() = default;
	// Uniform in [-1, 1).
	virtual float NextSigned() = 0;
};

class ParticleRandom : public MParticleRandom
{
public:
	explicit ParticleRandom(uint32_t seed = 1) { Seed(seed); }

	// The generator emitters share; Seed makes their runs repeat.
	static ParticleRandom& Shared();

	void Seed(uint32_t seed);
	// 31 random bits, as rand() gives them.
	uint32_t Next();
	float NextSigned() override;

private:
	uint64_t fState;
};

} // namespace Vyr

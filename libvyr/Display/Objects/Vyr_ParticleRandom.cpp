#include "Display/Objects/Vyr_ParticleRandom.h"

namespace Vyr
{

ParticleRandom& ParticleRandom::Shared()
{
	static ParticleRandom sShared;
	return sShared;
}

void ParticleRandom::Seed(uint32_t seed)
{
	// A zero state would stay zero.
	fState = (uint64_t(seed) << 1) ^ 0x9E3779B97F4A7C15ull;
}

uint32_t ParticleRandom::Next()
{
	// xorshift64*: fast, and the same sequence on every platform for one seed.
	fState ^= fState >> 12;
	fState ^= fState << 25;
	fState ^= fState >> 27;
	return uint32_t((fState * 0x2545F4914F6CDD1Dull) >> 33);
}

float ParticleRandom::NextSigned()
{
	return float(double(Next()) * (1.0 / 1073741824.0) - 1.0);
}

} // namespace Vyr

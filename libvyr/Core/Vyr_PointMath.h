// Helpers over arrays of points (pairs of floats) and power-of-two integer arithmetic.
#pragma once

#include <cstdint>

void Vyr_TranslatePoints(float* points, int32_t count, float dx, float dy);
// Does nothing when both factors are 1.
void Vyr_ScalePoints(float* points, int32_t count, float sx, float sy);
// p = p * s + d.
void Vyr_ScaleAndTranslatePoints(float* points, int32_t count, float sx, float sy, float dx, float dy);
// Moves each of the quad's four points one unit away from its centre (the midpoint of points 0 and 2).
void Vyr_QuadOutset(float out[8], const float quad[8]);

// Smallest power of two >= n, for n >= 1.
uint32_t Vyr_NextPowerOf2(uint32_t n);
inline bool Vyr_IsPowerOf2(uint32_t n)
{
	return n != 0 && (n & (n - 1)) == 0;
}
// p is a power of two.
inline bool Vyr_IsAligned(uint32_t n, uint32_t p)
{
	return (n & (p - 1)) == 0;
}
inline uint32_t Vyr_AlignUp(uint32_t n, uint32_t p)
{
	return (n + p - 1) & (0u - p);
}

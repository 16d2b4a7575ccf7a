// 16.16 fixed-point numbers in a signed 32-bit integer; 0x7fffffff and 0x80000000 are the infinities.
#pragma once

#include <cstdint>

typedef int32_t Vyr_Fixed;

constexpr Vyr_Fixed kVyr_FixedOne = 0x10000;
constexpr Vyr_Fixed kVyr_FixedPositiveInfinity = 0x7fffffff;
constexpr Vyr_Fixed kVyr_FixedNegativeInfinity = INT32_MIN;

inline Vyr_Fixed Vyr_FixedFromInt(int32_t i)
{
	return Vyr_Fixed(uint32_t(i & 0xffff) << 16);
}
inline int32_t Vyr_FixedToInt(Vyr_Fixed f)
{
	return int32_t((int64_t(f) + 0x8000) >> 16);
}
// Truncates toward zero; values beyond the range give the infinity of their sign, NaN gives 0.
Vyr_Fixed Vyr_FixedFromReal(double x);
inline float Vyr_FixedToReal(Vyr_Fixed f)
{
	return float(f) * (1.0f / 65536.0f);
}
inline Vyr_Fixed Vyr_FixedAverage(Vyr_Fixed a, Vyr_Fixed b)
{
	return Vyr_Fixed((int64_t(a) + b) >> 1);
}
inline Vyr_Fixed Vyr_FixedDouble(Vyr_Fixed f)
{
	return Vyr_Fixed(uint32_t(f) << 1);
}
inline Vyr_Fixed Vyr_FixedHalve(Vyr_Fixed f)
{
	return f >> 1;
}
inline Vyr_Fixed Vyr_FixedQuarter(Vyr_Fixed f)
{
	return f >> 2;
}
inline Vyr_Fixed Vyr_FixedEighth(Vyr_Fixed f)
{
	return f >> 3;
}
inline Vyr_Fixed Vyr_FixedSixteenth(Vyr_Fixed f)
{
	return f >> 4;
}
inline Vyr_Fixed Vyr_FixedAbs(Vyr_Fixed f)
{
	return f < 0 ? Vyr_Fixed(0u - uint32_t(f)) : f;
}
inline Vyr_Fixed Vyr_FixedMin(Vyr_Fixed a, Vyr_Fixed b)
{
	return a < b ? a : b;
}
inline Vyr_Fixed Vyr_FixedMax(Vyr_Fixed a, Vyr_Fixed b)
{
	return a > b ? a : b;
}

Vyr_Fixed Vyr_FixedMul(Vyr_Fixed a, Vyr_Fixed b);
// b = 0 gives the infinity of a's sign (0 for a = 0).
Vyr_Fixed Vyr_FixedDiv(Vyr_Fixed a, Vyr_Fixed b);
Vyr_Fixed Vyr_FixedDivNoZeroTest(Vyr_Fixed a, Vyr_Fixed b);
// As Vyr_FixedDiv, but 0 for b = 0.
Vyr_Fixed Vyr_FixedDivOrZero(Vyr_Fixed a, Vyr_Fixed b);
Vyr_Fixed Vyr_FixedSqrt(Vyr_Fixed f);
Vyr_Fixed Vyr_FixedLog2(Vyr_Fixed f);
Vyr_Fixed Vyr_FixedCos(Vyr_Fixed f);
Vyr_Fixed Vyr_FixedSin(Vyr_Fixed f);
Vyr_Fixed Vyr_FixedTan(Vyr_Fixed f);

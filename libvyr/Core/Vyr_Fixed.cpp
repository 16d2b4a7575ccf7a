/*
 * Converts, multiplies and divides 16.16 numbers and runs maths library functions on them.
 * Multiplication uses 32-bit arithmetic and wraps on overflow, while division widens to 64 bits
 * and saturates. The function wrappers go through float and return by Vyr_FixedFromReal, so a NaN
 * such as the root of a negative number becomes 0.
 */
#include "Core/Vyr_Fixed.h"

#include <cmath>

namespace
{

bool IsInfinity(Vyr_Fixed f)
{
	return f == kVyr_FixedPositiveInfinity || f == kVyr_FixedNegativeInfinity;
}

// (a << 16) / b in 64 bits, saturated to the 32-bit range.
Vyr_Fixed Divide(Vyr_Fixed a, Vyr_Fixed b)
{
	// b must not be 0, which both callers rule out first. One divided by three is 65536 * 65536 /
	// 196608 = 21845, the fraction dropped.
	int64_t quotient = (int64_t(a) * 65536) / b;
	if (quotient > INT32_MAX)
	{
		return kVyr_FixedPositiveInfinity;
	}
	if (quotient < INT32_MIN)
	{
		return kVyr_FixedNegativeInfinity;
	}
	return Vyr_Fixed(quotient);
}

} // namespace

Vyr_Fixed Vyr_FixedFromReal(double x)
{
	if (std::isnan(x))
	{
		return 0;
	}
	double scaled = x * 65536.0;
	if (scaled >= 2147483647.0)
	{
		return kVyr_FixedPositiveInfinity;
	}
	if (scaled <= -2147483648.0)
	{
		return kVyr_FixedNegativeInfinity;
	}
	return Vyr_Fixed(scaled);
}

Vyr_Fixed Vyr_FixedMul(Vyr_Fixed a, Vyr_Fixed b)
{
	uint32_t aLow = uint32_t(a) & 0xffff;
	uint32_t bLow = uint32_t(b) & 0xffff;
	int32_t bHigh = b >> 16;
	// The low product is rounded to nearest, and unsigned terms wrap where signed ones would be
	// undefined. For 1.5 * 1.5 they are 0x8000 + 0x4000 + 0x18000 = 0x24000, which is 2.25.
	uint32_t result = bLow * uint32_t(a >> 16) + ((aLow * bLow + 0x8000) >> 16) + uint32_t(a) * uint32_t(bHigh);
	return Vyr_Fixed(result);
}

Vyr_Fixed Vyr_FixedDiv(Vyr_Fixed a, Vyr_Fixed b)
{
	if (a == 0 || IsInfinity(b))
	{
		return 0;
	}
	if (b == kVyr_FixedOne)
	{
		return a;
	}
	if (b == 0)
	{
		return a > 0 ? kVyr_FixedPositiveInfinity : kVyr_FixedNegativeInfinity;
	}
	return Divide(a, b);
}

Vyr_Fixed Vyr_FixedDivNoZeroTest(Vyr_Fixed a, Vyr_Fixed b)
{
	if (b == 0 || IsInfinity(b))
	{
		return 0;
	}
	if (b == kVyr_FixedOne)
	{
		return a;
	}
	return Divide(a, b);
}

Vyr_Fixed Vyr_FixedDivOrZero(Vyr_Fixed a, Vyr_Fixed b)
{
	return b == 0 ? 0 : Vyr_FixedDiv(a, b);
}

Vyr_Fixed Vyr_FixedSqrt(Vyr_Fixed f)
{
	return Vyr_FixedFromReal(std::sqrt(Vyr_FixedToReal(f)));
}

Vyr_Fixed Vyr_FixedLog2(Vyr_Fixed f)
{
	return Vyr_FixedFromReal(std::log2(Vyr_FixedToReal(f)));
}

Vyr_Fixed Vyr_FixedCos(Vyr_Fixed f)
{
	return Vyr_FixedFromReal(std::cos(Vyr_FixedToReal(f)));
}

Vyr_Fixed Vyr_FixedSin(Vyr_Fixed f)
{
	return Vyr_FixedFromReal(std::sin(Vyr_FixedToReal(f)));
}

Vyr_Fixed Vyr_FixedTan(Vyr_Fixed f)
{
	return Vyr_FixedFromReal(std::tan(Vyr_FixedToReal(f)));
}

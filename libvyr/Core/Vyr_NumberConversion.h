// Numbers from scripts and files made integers with a defined result for any double: a
// value outside the integer type, or NaN, gives the fallback (a plain cast would be
// undefined and give arbitrary numbers in an optimised build).
#pragma once

#include <limits>
#include <type_traits>

namespace Vyr
{

template <typename Integer>
constexpr bool FitsInteger(double value)
{
	static_assert(std::is_integral_v<Integer>);
	// A power of two, so exact as a double: one past the largest value.
	constexpr double kEnd = 2.0 * double(std::numeric_limits<Integer>::max() / 2 + 1);
	return std::is_signed_v<Integer> ? (value >= -kEnd && value < kEnd) : (value > -1.0 && value < kEnd);
}

template <typename Integer>
constexpr Integer IntegerOr(double value, Integer fallback)
{
	return FitsInteger<Integer>(value) ? Integer(value) : fallback;
}

// Truncated towards zero, or the type's nearest bound; NaN gives 0.
template <typename Integer>
constexpr Integer ClampedInteger(double value)
{
	if (FitsInteger<Integer>(value))
	{
		return Integer(value);
	}
	if (value != value)
	{
		return 0;
	}
	return value < 0 ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
}

} // namespace Vyr

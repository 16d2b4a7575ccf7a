/*
 * Converts a stored value to each of the other kinds and reports a failure where an integer target
 * cannot hold the number. The public integer methods share ToInteger and the two floating-point
 * ones share ToFloatingPoint, while text output goes through ToStringWithLocale. Failures carry
 * different messages for unreadable text, exceeded bounds and an unknown stored kind. ToValueType
 * and ToAcceptedType rest on these methods, so a changed limit here also changes which accepted
 * kind is chosen.
 */
#include "Preferences/Vyr_PreferenceValue.h"

#include "Preferences/Vyr_PreferenceValueMessages.h"
#include "Preferences/Vyr_PreferenceValueNumberText.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <strings.h>
#include <utility>

namespace Vyr
{

namespace
{

template <typename T>
TypedResult<T> Failed(const std::string& message)
{
	return TypedResult<T>::FailedWith(message.c_str());
}

// Rounds halves away from zero in the stored precision; the result must lie inside
// the target's true range (2^31, 2^32, 2^63 and 2^64 themselves do not).
template <typename T, typename F>
bool RoundInto(F value, T& out)
{
	// Rounding comes before the range test: for int8_t, 127.4 becomes 127 and fits, while 127.5
	// becomes 128 and does not.
	const F rounded = std::round(value);
	// digits leaves out the sign bit, giving 2^7 = 128 for int8_t and 2^8 = 256 for uint8_t. A
	// power of two is exact in float, whereas 2^31 - 1 would round up to 2^31 and admit a number
	// that is too large.
	const F upperExclusive = std::ldexp(F(1), std::numeric_limits<T>::digits);
	const F lowerInclusive = std::is_signed_v<T> ? -upperExclusive : F(0);
	// Phrased as "not inside" because NaN makes both comparisons false and is thereby refused.
	// Casting it, or a number out of range, to an integer would be undefined behaviour.
	if (!(rounded >= lowerInclusive && rounded < upperExclusive))
	{
		return false;
	}
	out = static_cast<T>(rounded);
	return true;
}

template <typename T, typename I>
bool FitInto(I value, T& out)
{
	// Compares by mathematical value across signs: -1 is refused for uint8_t, where a bare cast
	// would give 255.
	if (!std::in_range<T>(value))
	{
		return false;
	}
	out = static_cast<T>(value);
	return true;
}

template <typename I>
bool WithinMagnitude(I value, long long limit)
{
	// Unsigned numbers need their own branch: comparing a uint64_t with -limit would convert
	// -limit to a huge unsigned number, and small values would fail.
	if constexpr (std::is_signed_v<I>)
	{
		return value >= -limit && value <= limit;
	}
	else
	{
		return value <= static_cast<unsigned long long>(limit);
	}
}

// Six and fifteen decimal digits are what float and double are sure to preserve. Both limits lie
// below the point where whole numbers stop being exact, 2^24 for float and 2^53 for double.
constexpr long long kFloatIntegerLimit = 999'999;
constexpr long long kDoubleIntegerLimit = 999'999'999'999'999;

} // namespace

TypedResult<bool> PreferenceValue::ToBoolean() const
{
	using Result = TypedResult<bool>;
	bool nonZero = false;
	if (VisitInteger([&](auto stored)
			{ nonZero = stored != 0; }))
	{
		return Result::SucceededWith(nonZero);
	}
	switch (fType)
	{
	case kTypeBoolean:
		return Result::SucceededWith(fValue.fBoolean);
	case kTypeFloatSingle:
		// Numbers within epsilon of zero count as false, so 1e-8f is false and 0.5f is true. NaN
		// is false as well.
		return Result::SucceededWith(fValue.fFloat < -FLT_EPSILON || fValue.fFloat > FLT_EPSILON);
	case kTypeFloatDouble:
		return Result::SucceededWith(fValue.fDouble < -DBL_EPSILON || fValue.fDouble > DBL_EPSILON);
	case kTypeString:
	{
		const char* text = fText->c_str();
		const size_t length = fText->size();
		// Lengths must agree before the case-blind comparison, so "YES" matches but "tru" and
		// "true " do not. Empty text and digits match no word and fail.
		auto is = [&](const char* word)
		{
			return length == std::char_traits<char>::length(word) && strncasecmp(text, word, length) == 0;
		};
		if (is("true") || is("yes"))
		{
			return Result::SucceededWith(true);
		}
		if (is("false") || is("no"))
		{
			return Result::SucceededWith(false);
		}
		return Failed<bool>(PreferenceValueMessages::UnreadableText(kTypeBoolean));
	}
	default:
		break;
	}
	return Failed<bool>(PreferenceValueMessages::UnknownType(kTypeBoolean));
}

// T sets the bounds and target only words the failure message, so each caller must pass the pair
// that belongs together.
template <typename T>
TypedResult<T> PreferenceValue::ToInteger(Type target) const
{
	T value = 0;
	bool fits = false;
	// Two answers are in play: VisitInteger tells whether the stored kind is an integer, and fits
	// whether its number lies in T's range. The switch sees only the remaining kinds.
	if (!VisitInteger([&](auto stored)
			{ fits = FitInto(stored, value); }))
	{
		switch (fType)
		{
		case kTypeBoolean:
			return TypedResult<T>::SucceededWith(fValue.fBoolean ? 1 : 0);
		case kTypeFloatSingle:
			fits = RoundInto(fValue.fFloat, value);
			break;
		case kTypeFloatDouble:
			fits = RoundInto(fValue.fDouble, value);
			break;
		case kTypeString:
			// Empty text counts as 0 here, unlike in ToBoolean, where it is a failure.
			if (fText->empty())
			{
				return TypedResult<T>::SucceededWith(0);
			}
			// Whatever ReadInteger refuses is reported as unreadable text, not as exceeded bounds.
			if (!PreferenceValueNumberText::ReadInteger(*fText, value))
			{
				return Failed<T>(PreferenceValueMessages::UnreadableText(target));
			}
			return TypedResult<T>::SucceededWith(value);
		default:
			return Failed<T>(PreferenceValueMessages::UnknownType(target));
		}
	}
	// Common exit for integer and floating-point sources: 300 asked for as int8_t ends here,
	// whether stored as an integer or as 300.0.
	if (!fits)
	{
		return Failed<T>(PreferenceValueMessages::ExceedsBounds(target));
	}
	return TypedResult<T>::SucceededWith(value);
}

TypedResult<int8_t> PreferenceValue::ToSignedInt8() const
{
	return ToInteger<int8_t>(kTypeSignedInt8);
}
TypedResult<int16_t> PreferenceValue::ToSignedInt16() const
{
	return ToInteger<int16_t>(kTypeSignedInt16);
}
TypedResult<int32_t> PreferenceValue::ToSignedInt32() const
{
	return ToInteger<int32_t>(kTypeSignedInt32);
}
TypedResult<int64_t> PreferenceValue::ToSignedInt64() const
{
	return ToInteger<int64_t>(kTypeSignedInt64);
}
TypedResult<uint8_t> PreferenceValue::ToUnsignedInt8() const
{
	return ToInteger<uint8_t>(kTypeUnsignedInt8);
}
TypedResult<uint16_t> PreferenceValue::ToUnsignedInt16() const
{
	return ToInteger<uint16_t>(kTypeUnsignedInt16);
}
TypedResult<uint32_t> PreferenceValue::ToUnsignedInt32() const
{
	return ToInteger<uint32_t>(kTypeUnsignedInt32);
}
TypedResult<uint64_t> PreferenceValue::ToUnsignedInt64() const
{
	return ToInteger<uint64_t>(kTypeUnsignedInt64);
}

// Booleans and the 8- and 16-bit integers convert without a check, since float represents each of
// them exactly. Wider integers are checked according to the target.
template <typename T>
TypedResult<T> PreferenceValue::ToFloatingPoint(Type target) const
{
	// 32- and 64-bit integers convert only within a magnitude the target's digits hold.
	constexpr bool isFloat = std::is_same_v<T, float>;
	auto integer = [&](auto stored, long long limit)
	{
		if (!WithinMagnitude(stored, limit))
		{
			return Failed<T>(PreferenceValueMessages::ExceedsBounds(target));
		}
		return TypedResult<T>::SucceededWith(static_cast<T>(stored));
	};
	switch (fType)
	{
	case kTypeBoolean:
		return TypedResult<T>::SucceededWith(fValue.fBoolean ? T(1) : T(0));
	case kTypeSignedInt8:
		return TypedResult<T>::SucceededWith(fValue.fSignedInt8);
	case kTypeSignedInt16:
		return TypedResult<T>::SucceededWith(fValue.fSignedInt16);
	case kTypeUnsignedInt8:
		return TypedResult<T>::SucceededWith(fValue.fUnsignedInt8);
	case kTypeUnsignedInt16:
		return TypedResult<T>::SucceededWith(fValue.fUnsignedInt16);
	case kTypeSignedInt32:
		// Float has 24 significant bits and cannot hold every 32-bit integer, so the limit
		// applies: 999999 converts and 1000000 fails. Double has 53 and takes them all.
		if constexpr (isFloat)
		{
			return integer(fValue.fSignedInt32, kFloatIntegerLimit);
		}
		else
		{
			return TypedResult<T>::SucceededWith(fValue.fSignedInt32);
		}
	case kTypeUnsignedInt32:
		if constexpr (isFloat)
		{
			return integer(fValue.fUnsignedInt32, kFloatIntegerLimit);
		}
		else
		{
			return TypedResult<T>::SucceededWith(fValue.fUnsignedInt32);
		}
	case kTypeSignedInt64:
		// 64-bit integers are limited for both targets, as even double cannot hold all of them
		// exactly.
		return integer(fValue.fSignedInt64, isFloat ? kFloatIntegerLimit : kDoubleIntegerLimit);
	case kTypeUnsignedInt64:
		return integer(fValue.fUnsignedInt64, isFloat ? kFloatIntegerLimit : kDoubleIntegerLimit);
	case kTypeFloatSingle:
		// Widening to double is exact but does not restore decimal digits: 0.1f becomes roughly
		// 0.100000001, not 0.1.
		return TypedResult<T>::SucceededWith(static_cast<T>(fValue.fFloat));
	case kTypeFloatDouble:
		return TypedResult<T>::SucceededWith(static_cast<T>(fValue.fDouble));
	case kTypeString:
	{
		// Handled before the reader so that empty text is 0, the same as for the integer kinds.
		if (fText->empty())
		{
			return TypedResult<T>::SucceededWith(T(0));
		}
		T value = 0;
		if (!PreferenceValueNumberText::ReadFloatingPoint(*fText, value))
		{
			return Failed<T>(PreferenceValueMessages::UnreadableText(target));
		}
		return TypedResult<T>::SucceededWith(value);
	}
	}
	return Failed<T>(PreferenceValueMessages::UnknownType(target));
}

TypedResult<float> PreferenceValue::ToFloat() const
{
	return ToFloatingPoint<float>(kTypeFloatSingle);
}
TypedResult<double> PreferenceValue::ToDouble() const
{
	return ToFloatingPoint<double>(kTypeFloatDouble);
}

TypedResult<SharedPtr<std::string>> PreferenceValue::ToString() const
{
	// The classic locale fixes a '.' as decimal point and no digit grouping, so the text does not
	// vary with the user's region.
	return ToStringWithLocale(std::locale::classic());
}

TypedResult<SharedPtr<std::string>> PreferenceValue::ToStringWithLocale(const std::locale& locale) const
{
	using Result = TypedResult<SharedPtr<std::string>>;
	if (fType == kTypeString)
	{
		// Returns the stored string itself, shared and not duplicated, and the locale plays no
		// part.
		return Result::SucceededWith(fText);
	}
	if (fType == kTypeBoolean)
	{
		return Result::SucceededWith(SharedPtr<std::string>(new std::string(fValue.fBoolean ? "true" : "false")));
	}
	std::ostringstream stream;
	// Must precede the output: the locale supplies grouping and decimal point, so 1234567 may come
	// out as "1,234,567".
	stream.imbue(locale);
	// Unary + writes the 8-bit kinds as numbers, not as characters.
	if (!VisitInteger([&](auto stored)
			{ stream << +stored; }))
	{
		switch (fType)
		{
		case kTypeFloatSingle:
			// The stream's default precision is six significant digits, for double too: 0.1234567
			// is written as 0.123457 and 1234567.0 as 1.23457e+06.
			stream << fValue.fFloat;
			break;
		case kTypeFloatDouble:
			stream << fValue.fDouble;
			break;
		default:
			return Result::FailedWith(PreferenceValueMessages::UnknownType(kTypeString).c_str());
		}
	}
	return Result::SucceededWith(SharedPtr<std::string>(new std::string(stream.str())));
}

} // namespace Vyr

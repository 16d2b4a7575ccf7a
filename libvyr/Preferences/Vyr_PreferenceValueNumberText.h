// Reads one number from a preference's text by the classic "C" rules, whatever
// locale the process runs under.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

namespace Vyr
{
namespace PreferenceValueNumberText
{

inline bool IsClassicSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

// The index after the leading blanks and the optional sign; negative tells which sign it was.
inline size_t SkipBlanksAndSign(std::string_view text, bool& negative)
{
	size_t i = 0;
	while (i < text.size() && IsClassicSpace(text[i]))
	{
		++i;
	}
	negative = false;
	if (i < text.size() && (text[i] == '+' || text[i] == '-'))
	{
		negative = text[i] == '-';
		++i;
	}
	return i;
}

// Decimal digits after optional blanks and sign; the rest of the text is ignored.
// Unsigned targets accept "-": the magnitude is negated modulo 2^width.
template <typename T>
bool ReadInteger(std::string_view text, T& out)
{
	static_assert(std::is_integral_v<T>);
	bool negative = false;
	size_t i = SkipBlanksAndSign(text, negative);
	if (i >= text.size() || !IsDigit(text[i]))
	{
		return false;
	}
	using Unsigned = std::make_unsigned_t<T>;
	const Unsigned typeMax = std::numeric_limits<Unsigned>::max();
	const Unsigned limit =
		std::is_signed_v<T>
		? static_cast<Unsigned>(static_cast<Unsigned>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u))
		: typeMax;
	Unsigned magnitude = 0;
	for (; i < text.size() && IsDigit(text[i]); ++i)
	{
		const Unsigned digit = static_cast<Unsigned>(text[i] - '0');
		if (magnitude > (limit - digit) / 10u)
		{
			return false;
		}
		magnitude = static_cast<Unsigned>(magnitude * 10u + digit);
	}
	out = static_cast<T>(negative ? static_cast<Unsigned>(Unsigned(0) - magnitude) : magnitude);
	return true;
}

// Digits with one optional "." and an optional exponent, after optional blanks and
// sign. An exponent marker not followed by digits ends the number; so does any
// other character. Overflow and underflow fail.
template <typename T>
bool ReadFloatingPoint(std::string_view text, T& out)
{
	static_assert(std::is_floating_point_v<T>);
	bool negative = false;
	size_t i = SkipBlanksAndSign(text, negative);
	const size_t start = i;
	size_t digits = 0;
	for (; i < text.size() && IsDigit(text[i]); ++i)
	{
		++digits;
	}
	if (i < text.size() && text[i] == '.')
	{
		++i;
		for (; i < text.size() && IsDigit(text[i]); ++i)
		{
			++digits;
		}
	}
	if (digits == 0)
	{
		return false;
	}
	if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
	{
		size_t j = i + 1;
		if (j < text.size() && (text[j] == '+' || text[j] == '-'))
		{
			++j;
		}
		if (j < text.size() && IsDigit(text[j]))
		{
			while (j < text.size() && IsDigit(text[j]))
			{
				++j;
			}
			i = j;
		}
	}
	T magnitude = 0;
	const char* first = text.data() + start;
	const char* last = text.data() + i;
	const auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::general);
	if (error != std::errc() || end != last)
	{
		return false;
	}
	out = negative ? -magnitude : magnitude;
	return true;
}

} // namespace PreferenceValueNumberText
} // namespace Vyr

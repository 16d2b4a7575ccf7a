/*
 * Checks how a preference value turns into each other type, how it is constructed and copied, and
 * when two values are equal. Most conversions are rows of one table: Succeeds and Fails build the
 * rows, and a single test runs them through ToValueType and compares type, value or message. The
 * tests after it cover the typed methods such as ToFloat, the sharing of text and the cases that
 * do not fit the table.
 */
#include "PreferenceValuePrinting.h"
#include "Preferences/Vyr_PreferenceValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Vyr::PreferenceValue;
using Type = PreferenceValue::Type;
using P = PreferenceValue;

// Goes through a shared string, so text with embedded NUL bytes would keep its full length.
PreferenceValue Text(const std::string& text)
{
	return PreferenceValue(Vyr::SharedPtr<std::string>(new std::string(text)));
}

// The message for a number that does not fit the target type.
std::string Bounds(Type target)
{
	return std::string("Cannot convert to ") + PreferenceValue::GetTypeName(target) +
		". Preference value exceeds its bounds.";
}

// The message for text that gives no value of the target type, whatever the reason.
std::string Unreadable(Type target)
{
	return std::string("Preference's string value cannot be converted to ") + PreferenceValue::GetTypeName(target) +
		".";
}

// Which message a failing row expects. The source decides it: numbers report bounds, while text is
// unreadable even when it holds a number that is merely too large, such as "200" for int8.
enum Failure
{
	kBounds,
	kUnreadable,
};

// One row of the table. The target is kept apart from the expected value because a failing row has
// no value of that type to take it from.
struct Conversion
{
	const char* name;
	PreferenceValue source;
	Type target;
	// Either the expected value or the expected failure message.
	PreferenceValue expected;
	// Empty means that the conversion must succeed.
	std::string failure;
};

// The target type is taken from the expected value, so writing P(int8_t(1)) also asks for a
// conversion to int8.
Conversion Succeeds(const char* name, PreferenceValue source, PreferenceValue expected)
{
	return {name, source, expected.GetType(), expected, ""};
}

// The expected value is left at its default and the message is built for the target type.
Conversion Fails(const char* name, PreferenceValue source, Type target, Failure failure)
{
	return {name, source, target, PreferenceValue(), failure == kBounds ? Bounds(target) : Unreadable(target)};
}

// Powers of two are exact in floating point. Each is the first whole number past the top of an
// integer type: 2^31 for int32, 2^32 for uint32, 2^63 for int64 and 2^64 for uint64. The largest
// 64-bit integers themselves have no exact double.
const double kTwoTo31 = std::ldexp(1.0, 31);
const double kTwoTo32 = std::ldexp(1.0, 32);
const double kTwoTo63 = std::ldexp(1.0, 63);
const double kTwoTo64 = std::ldexp(1.0, 64);
const float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
const double kDoubleInfinity = std::numeric_limits<double>::infinity();

// Numbers are rounded first, halves away from zero, and then checked: 127.5 becomes 128, which
// fails for int8 and fits uint8. Integers reach float below 10^6 in magnitude and double below
// 10^15, so 999999 passes and 1000000 fails. Floating point values very close to zero, and NaN,
// become false.
std::vector<Conversion> ConversionTable()
{
	// Text is read from its start, after blanks, up to the first character that does not belong:
	// "12abc" gives 12 and "0x10" gives 0. Empty text is 0 for numbers, but blanks alone fail.
	// Negative text wraps for unsigned types while its magnitude fits, so "-255" gives 1 as uint8
	// and "-256" fails. Text too large or too small for a floating point type fails instead of
	// becoming infinity or zero. Floating point values are written with six significant digits.
	return {
		// Booleans.
		Succeeds("true to int8", P(true), P(int8_t(1))),
		Succeeds("true to uint64", P(true), P(uint64_t(1))),
		Succeeds("true to float", P(true), P(1.0f)),
		Succeeds("false to double", P(false), P(0.0)),
		Succeeds("true to text", P(true), Text("true")),
		Succeeds("int to boolean", P(int64_t(-3)), P(true)),
		Succeeds("tiny float is false", P(1e-8f), P(false)),
		Succeeds("small float is true", P(-1e-6f), P(true)),
		Succeeds("float NaN is false", P(kFloatNaN), P(false)),
		Succeeds("tiny double is false", P(1e-17), P(false)),
		Succeeds("small double is true", P(1e-15), P(true)),

		// Integers between widths and signedness.
		Fails("int16 -1 to uint8", P(int16_t(-1)), P::kTypeUnsignedInt8, kBounds),
		Fails("int16 -1 to uint16", P(int16_t(-1)), P::kTypeUnsignedInt16, kBounds),
		Fails("int16 -1 to uint32", P(int16_t(-1)), P::kTypeUnsignedInt32, kBounds),
		Fails("int16 -1 to uint64", P(int16_t(-1)), P::kTypeUnsignedInt64, kBounds),
		Fails("int16 300 to int8", P(int16_t(300)), P::kTypeSignedInt8, kBounds),
		Fails("int16 300 to uint8", P(int16_t(300)), P::kTypeUnsignedInt8, kBounds),
		Succeeds("int16 300 to uint16", P(int16_t(300)), P(uint16_t(300))),
		Fails("uint64 max to int64", P(std::numeric_limits<uint64_t>::max()), P::kTypeSignedInt64, kBounds),
		Succeeds("int64 min stays", P(std::numeric_limits<int64_t>::min()), P(std::numeric_limits<int64_t>::min())),
		Succeeds("uint32 max to int64", P(std::numeric_limits<uint32_t>::max()), P(int64_t(4294967295LL))),

		// Rounding floating point to integers.
		Fails("float 127.5 to int8", P(127.5f), P::kTypeSignedInt8, kBounds),
		Succeeds("float 127.5 to uint8", P(127.5f), P(uint8_t(128))),
		Succeeds("float -0.5 to int32", P(-0.5f), P(int32_t(-1))),
		Succeeds("double 2.5 rounds away from zero", P(2.5), P(int32_t(3))),
		Succeeds("double -2.5 rounds away from zero", P(-2.5), P(int32_t(-3))),
		Fails("float NaN to int32", P(kFloatNaN), P::kTypeSignedInt32, kBounds),
		Fails("double infinity to int64", P(kDoubleInfinity), P::kTypeSignedInt64, kBounds),
		Fails("negative double to uint8", P(-0.6), P::kTypeUnsignedInt8, kBounds),
		Succeeds("double 2147483647.4 to int32", P(2147483647.4), P(int32_t(2147483647))),
		Fails("double 2147483647.5 to int32", P(2147483647.5), P::kTypeSignedInt32, kBounds),
		Fails("double 2^31 to int32", P(kTwoTo31), P::kTypeSignedInt32, kBounds),
		Fails("float 2^31 to int32", P(float(kTwoTo31)), P::kTypeSignedInt32, kBounds),
		Succeeds("double -2^31 to int32", P(-kTwoTo31), P(std::numeric_limits<int32_t>::min())),
		Succeeds("double 2^31 to uint32", P(kTwoTo31), P(uint32_t(2147483648u))),
		Fails("double 2^32 to uint32", P(kTwoTo32), P::kTypeUnsignedInt32, kBounds),
		Fails("double 2^63 to int64", P(kTwoTo63), P::kTypeSignedInt64, kBounds),
		Succeeds("double -2^63 to int64", P(-kTwoTo63), P(std::numeric_limits<int64_t>::min())),
		Succeeds("double 2^63 to uint64", P(kTwoTo63), P(uint64_t(1) << 63)),
		Fails("double 2^64 to uint64", P(kTwoTo64), P::kTypeUnsignedInt64, kBounds),
		Fails("float 2^64 to uint64", P(float(kTwoTo64)), P::kTypeUnsignedInt64, kBounds),

		// Integers to floating point.
		Fails("int32 1000000 to float", P(int32_t(1000000)), P::kTypeFloatSingle, kBounds),
		Succeeds("int32 1000000 to double", P(int32_t(1000000)), P(1000000.0)),
		Succeeds("int32 999999 to float", P(int32_t(999999)), P(999999.0f)),
		Succeeds("int32 -999999 to float", P(int32_t(-999999)), P(-999999.0f)),
		Fails("int64 -1000000 to float", P(int64_t(-1000000)), P::kTypeFloatSingle, kBounds),
		Succeeds("uint32 999999 to float", P(uint32_t(999999)), P(999999.0f)),
		Fails("uint32 1000000 to float", P(uint32_t(1000000)), P::kTypeFloatSingle, kBounds),
		Succeeds("uint32 max to double", P(std::numeric_limits<uint32_t>::max()), P(4294967295.0)),
		Succeeds("int64 999999999999999 to double", P(int64_t(999999999999999LL)), P(999999999999999.0)),
		Fails("int64 10^15 to double", P(int64_t(1000000000000000LL)), P::kTypeFloatDouble, kBounds),
		Fails("uint64 max to double", P(std::numeric_limits<uint64_t>::max()), P::kTypeFloatDouble, kBounds),
		Succeeds("int16 min to float", P(std::numeric_limits<int16_t>::min()), P(-32768.0f)),

		// Text to booleans.
		Succeeds("Yes", Text("Yes"), P(true)),
		Succeeds("NO", Text("NO"), P(false)),
		Succeeds("TRUE", Text("TRUE"), P(true)),
		Succeeds("false", Text("false"), P(false)),
		Fails("leading blank", Text(" true"), P::kTypeBoolean, kUnreadable),
		Fails("text 1", Text("1"), P::kTypeBoolean, kUnreadable),
		Fails("empty text to boolean", Text(""), P::kTypeBoolean, kUnreadable),

		// Text to integers.
		Succeeds("empty text to int8", Text(""), P(int8_t(0))),
		Succeeds("empty text to uint64", Text(""), P(uint64_t(0))),
		Succeeds("  42xyz", Text("  42xyz"), P(int32_t(42))),
		Fails("x42", Text("x42"), P::kTypeSignedInt32, kUnreadable),
		Succeeds("12abc", Text("12abc"), P(int64_t(12))),
		Succeeds("0x10 reads 0", Text("0x10"), P(int32_t(0))),
		Succeeds("+7", Text("+7"), P(int16_t(7))),
		Fails("sign alone", Text("-"), P::kTypeSignedInt32, kUnreadable),
		Fails("blanks only", Text("   "), P::kTypeSignedInt32, kUnreadable),
		Succeeds("-1 to uint8", Text("-1"), P(uint8_t(255))),
		Succeeds("-1 to uint32", Text("-1"), P(uint32_t(4294967295u))),
		Succeeds("-1 to uint64", Text("-1"), P(std::numeric_limits<uint64_t>::max())),
		Succeeds("-255 to uint8", Text("-255"), P(uint8_t(1))),
		Fails("-256 to uint8", Text("-256"), P::kTypeUnsignedInt8, kUnreadable),
		Succeeds("100 to int8", Text("100"), P(int8_t(100))),
		Fails("200 to int8", Text("200"), P::kTypeSignedInt8, kUnreadable),
		Succeeds("200 to uint8", Text("200"), P(uint8_t(200))),
		Succeeds("-128 to int8", Text("-128"), P(int8_t(-128))),
		Fails("-129 to int8", Text("-129"), P::kTypeSignedInt8, kUnreadable),
		Succeeds("int64 min text", Text("-9223372036854775808"), P(std::numeric_limits<int64_t>::min())),
		Fails("2^63 to int64", Text("9223372036854775808"), P::kTypeSignedInt64, kUnreadable),
		Succeeds("uint64 max text", Text("18446744073709551615"), P(std::numeric_limits<uint64_t>::max())),
		Fails("2^64 to uint64", Text("18446744073709551616"), P::kTypeUnsignedInt64, kUnreadable),
		Succeeds("2^31 to int64", Text("2147483648"), P(int64_t(2147483648LL))),
		Fails("2^31 to int32", Text("2147483648"), P::kTypeSignedInt32, kUnreadable),

		// Text to floating point.
		Succeeds("empty text to double", Text(""), P(0.0)),
		Succeeds("2.5 kg", Text("2.5 kg"), P(2.5)),
		Succeeds("exponent", Text("-2.5e-1"), P(-0.25f)),
		Succeeds("leading point", Text(".5"), P(0.5)),
		Succeeds("trailing point", Text("5."), P(5.0)),
		Succeeds("blanks and plus", Text(" +3.25"), P(3.25)),
		Succeeds("exponent marker without digits", Text("1e"), P(1.0)),
		Fails("no number", Text("abc"), P::kTypeFloatDouble, kUnreadable),
		Fails("inf is not a number", Text("inf"), P::kTypeFloatDouble, kUnreadable),
		Succeeds("hexadecimal float reads its leading zero", Text("0x1p3"), P(0.0)),
		Fails("double overflow", Text("1e400"), P::kTypeFloatDouble, kUnreadable),
		Fails("float overflow", Text("1e39"), P::kTypeFloatSingle, kUnreadable),
		Fails("double underflow", Text("1e-400"), P::kTypeFloatDouble, kUnreadable),

		// Values to text.
		Succeeds("double 0.1", P(0.1), Text("0.1")),
		Succeeds("double 1234567", P(1234567.0), Text("1.23457e+06")),
		Succeeds("double 1e20", P(1e20), Text("1e+20")),
		Succeeds("float 2.5", P(2.5f), Text("2.5")),
		Succeeds("int8 -5", P(int8_t(-5)), Text("-5")),
		Succeeds("uint8 200 is a number", P(uint8_t(200)), Text("200")),
		Succeeds("int64 min", P(std::numeric_limits<int64_t>::min()), Text("-9223372036854775808")),
		Succeeds("uint64 max", P(std::numeric_limits<uint64_t>::max()), Text("18446744073709551615")),
		Succeeds("false", P(false), Text("false")),
	};
}

TEST(PreferenceValueConversionTest, Table)
{
	for (const Conversion& conversion : ConversionTable())
	{
		// Adds the row's name to any failure, as the rows share the same checks.
		SCOPED_TRACE(conversion.name);
		const auto result = conversion.source.ToValueType(conversion.target);
		// The failure text tells the two kinds of row apart.
		if (conversion.failure.empty())
		{
			ASSERT_TRUE(result.HasSucceeded()) << result.GetMessage();
			// Checked before the value so that a result of the wrong width is reported by its
			// type.
			EXPECT_EQ(result.GetValue().GetType(), conversion.target);
			EXPECT_EQ(result.GetValue(), conversion.expected);
		}
		else
		{
			// If the conversion succeeds against expectation, the value it gave is printed.
			ASSERT_TRUE(result.HasFailed()) << ::testing::PrintToString(result.GetValue());
			EXPECT_EQ(result.GetMessage(), conversion.failure);
			// A failed result holds the default value and not a partly converted one.
			EXPECT_EQ(result.GetValue(), PreferenceValue());
		}
	}
}

TEST(PreferenceValueConversionTest, FailedConversionsHoldZero)
{
	const auto narrow = PreferenceValue(int16_t(300)).ToSignedInt8();
	EXPECT_TRUE(narrow.HasFailed());
	EXPECT_EQ(narrow.GetValue(), 0);
	// 2^40 is about 1.1 × 10^12, far above the 10^6 limit for integers going to float.
	const auto floating = PreferenceValue(int64_t(1) << 40).ToFloat();
	EXPECT_TRUE(floating.HasFailed());
	EXPECT_EQ(floating.GetValue(), 0.0f);
	const auto boolean = Text("maybe").ToBoolean();
	EXPECT_TRUE(boolean.HasFailed());
	EXPECT_FALSE(boolean.GetValue());
}

TEST(PreferenceValueConversionTest, DoubleNarrowsToFloatWithoutBounds)
{
	// Unlike integers or text, a double too large for float is no failure and becomes infinity.
	// The text "1e39" fails in the table for the same target.
	const auto result = PreferenceValue(1e300).ToFloat();
	ASSERT_TRUE(result.HasSucceeded());
	EXPECT_TRUE(std::isinf(result.GetValue()));
	// The double 0.1 is rounded to the nearest float, so it equals the float literal exactly.
	EXPECT_EQ(PreferenceValue(0.1).ToFloat().GetValue(), 0.1f);
}

TEST(PreferenceValueConversionTest, IntegerWidthsRoundTripThroughTheirOwnConversion)
{
	EXPECT_EQ(PreferenceValue(int8_t(-128)).ToSignedInt8().GetValue(), -128);
	EXPECT_EQ(PreferenceValue(uint16_t(65535)).ToUnsignedInt16().GetValue(), 65535);
	EXPECT_EQ(PreferenceValue(int32_t(-7)).ToSignedInt32().GetValue(), -7);
	// The value must widen as 255; treating the byte as signed would give -1.
	EXPECT_EQ(PreferenceValue(uint8_t(255)).ToSignedInt16().GetValue(), 255);
	// Rounds to the nearest whole number: -2.4 gives -2 here, and 1.5 on the next line gives 2.
	EXPECT_EQ(PreferenceValue(-2.4f).ToSignedInt64().GetValue(), -2);
	EXPECT_EQ(PreferenceValue(1.5).ToUnsignedInt32().GetValue(), 2u);
}

TEST(PreferenceValueConversionTest, TextConversionSharesTheStoredString)
{
	const PreferenceValue text = Text("abc");
	const auto asText = text.ToValueType(P::kTypeString);
	ASSERT_TRUE(asText.HasSucceeded());
	// The same address on both sides shows that text converted to text is shared and not copied.
	EXPECT_EQ(asText.GetValue().ToString().GetValue().Get(), text.ToString().GetValue().Get());
}

TEST(PreferenceValueConversionTest, UnknownTargetType)
{
	// The cast makes a code that ToValueType does not know. It must come back as a failed result
	// with its own message.
	const auto result = PreferenceValue(1.0).ToValueType(static_cast<PreferenceValue::Type>(12));
	EXPECT_TRUE(result.HasFailed());
	EXPECT_STREQ(result.GetMessage(), "PreferenceValue::ToValueType() method was given an unknown type to convert to.");
}

TEST(PreferenceValueConversionTest, TextKeepsEmbeddedNulBytes)
{
	// The explicit length of 3 is needed, because a string built from the literal alone would end
	// at the NUL.
	const std::string bytes("a\0b", 3);
	const PreferenceValue text(Vyr::SharedPtr<std::string>(new std::string(bytes)));
	EXPECT_EQ(*text.ToString().GetValue(), bytes);
	// A comparison that stopped at the NUL would call these two equal.
	EXPECT_NE(text, Text("a"));
}

TEST(PreferenceValueConstructionTest, NullTextsBecomeEmptyStrings)
{
	const PreferenceValue fromNullPointer(static_cast<const char*>(nullptr));
	// Braces are used because parentheses would make this the declaration of a function.
	const PreferenceValue fromEmptyShared{Vyr::SharedPtr<std::string>()};
	for (const PreferenceValue* value : {&fromNullPointer, &fromEmptyShared})
	{
		EXPECT_EQ(value->GetType(), P::kTypeString);
		// The pointer is checked before it is followed: a missing text must become a real empty
		// string, not a null one.
		ASSERT_TRUE(value->ToString().GetValue().IsValid());
		EXPECT_EQ(*value->ToString().GetValue(), "");
	}
	// A value without arguments is the boolean false, which is also what the failed results above
	// are compared with.
	EXPECT_EQ(PreferenceValue().GetType(), P::kTypeBoolean);
	EXPECT_FALSE(PreferenceValue().ToBoolean().GetValue());
}

TEST(PreferenceValueConstructionTest, CopiesShareTheText)
{
	const PreferenceValue original = Text("shared");
	// The target starts as a boolean, so the assignment has to change its type as well as take on
	// the shared string.
	PreferenceValue copy(true);
	copy = original;
	EXPECT_EQ(copy.ToString().GetValue().Get(), original.ToString().GetValue().Get());
}

TEST(PreferenceValueEqualityTest, Table)
{
	struct Case
	{
		const char* name;
		PreferenceValue left, right;
		bool equal;
	};
	// The type has to match before the number counts, so 1 in int8 and 1 in int16 differ, and so
	// do an int64 of -1 and the largest uint64 although their bits agree. Floating point values
	// may differ by the epsilon of their type: next to 1.0 a double may be off by 2^-52, while
	// 2^-51 is too much.
	const Case cases[] = {
		{"doubles within epsilon", PreferenceValue(1.0), PreferenceValue(1.0 + std::ldexp(1.0, -52)), true},
		{"doubles beyond epsilon", PreferenceValue(1.0), PreferenceValue(1.0 + std::ldexp(1.0, -51)), false},
		{"floats within epsilon", PreferenceValue(1.0f), PreferenceValue(1.0f + std::ldexp(1.0f, -23)), true},
		{"float and double", PreferenceValue(1.0f), PreferenceValue(1.0), false},
		{"same number in two widths", PreferenceValue(int8_t(1)), PreferenceValue(int16_t(1)), false},
		{"equal integers", PreferenceValue(uint64_t(7)), PreferenceValue(uint64_t(7)), true},
		{"different integers", PreferenceValue(int32_t(7)), PreferenceValue(int32_t(8)), false},
		{"equal negative 8-bit integers", PreferenceValue(int8_t(-3)), PreferenceValue(int8_t(-3)), true},
		{"16-bit integers one apart at the top", PreferenceValue(uint16_t(65535)), PreferenceValue(uint16_t(65534)), false},
		{"-1 and the largest unsigned of its width", PreferenceValue(int64_t(-1)), PreferenceValue(uint64_t(~0ull)), false},
		{"booleans", PreferenceValue(true), PreferenceValue(true), true},
		{"equal texts", Text("abc"), Text("abc"), true},
		{"different texts", Text("abc"), Text("abd"), false},
		{"text and prefix", Text("abc"), Text("ab"), false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The method, its opposite and the operator have to agree on each pair.
		EXPECT_EQ(c.left.Equals(c.right), c.equal);
		EXPECT_EQ(c.left.NotEquals(c.right), !c.equal);
		EXPECT_EQ(c.left == c.right, c.equal);
	}
	const PreferenceValue nan(std::numeric_limits<double>::quiet_NaN());
	// A NaN value equals itself here, unlike a plain floating point comparison. A test of the
	// difference against epsilon alone would give false.
	EXPECT_TRUE(nan.Equals(nan));
}

} // namespace

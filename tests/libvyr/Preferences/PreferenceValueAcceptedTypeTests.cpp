/*
 * Checks the set of value types a caller accepts and the choice ToAcceptedType makes from it. The
 * set keeps its codes distinct and sorted; the conversion keeps a value whose type is accepted and
 * otherwise looks for an accepted type that can hold it. The tables give a source, a set and the
 * result expected, including failures.
 */
#include "PreferenceValuePrinting.h"
#include "Preferences/Vyr_PreferenceValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace
{

using Vyr::PreferenceValue;
using Type = PreferenceValue::Type;

PreferenceValue Text(const char* text)
{
	return PreferenceValue(text);
}

// Builds a set from raw type codes, cast without a check. Judging by the cases below, 0 is
// boolean, 1 to 4 are the signed integers from 8 to 64 bits, 5 and 6 the unsigned 8 and 16 bit
// ones, 9 float, 10 double and 11 text.
PreferenceValue::TypeSet SetOf(std::initializer_list<int> codes)
{
	PreferenceValue::TypeSet set;
	for (int code : codes)
	{
		set.Add(static_cast<Type>(code));
	}
	return set;
}

TEST(PreferenceValueTypeSetTest, KeepsDistinctCodesInAscendingOrder)
{
	PreferenceValue::TypeSet set = SetOf({10, 3, 5, 3});
	ASSERT_EQ(set.GetCount(), 3);
	EXPECT_EQ(set.GetByIndex(0).GetValue(), 3);
	EXPECT_EQ(set.GetByIndex(1).GetValue(), 5);
	EXPECT_EQ(set.GetByIndex(2).GetValue(), 10);
	EXPECT_TRUE(set.HasIntegerType());
	EXPECT_TRUE(set.HasFloatingPointType());
	set.Remove(PreferenceValue::kTypeFloatDouble);
	// The second removal finds nothing to remove and must leave the other codes alone.
	set.Remove(PreferenceValue::kTypeFloatDouble);
	EXPECT_FALSE(set.HasFloatingPointType());
	EXPECT_TRUE(set.Contains(PreferenceValue::kTypeUnsignedInt8));
	set.Clear();
	EXPECT_EQ(set.GetCount(), 0);
	EXPECT_FALSE(set.HasIntegerType());
	// Boolean and text do not count as integer types.
	EXPECT_FALSE(SetOf({0, 11}).HasIntegerType());
}

TEST(PreferenceValueTypeSetTest, IndexOutOfRange)
{
	const PreferenceValue::TypeSet set = SetOf({4, 7});
	// The set holds two codes, so -1 and 2 are the nearest positions outside it.
	for (int index : {-1, 2})
	{
		const auto result = set.GetByIndex(index);
		EXPECT_TRUE(result.HasFailed());
		EXPECT_STREQ(result.GetMessage(), "Index out of range.");
		EXPECT_EQ(result.GetValue(), 0);
	}
}

TEST(PreferenceValueAcceptedTypeTest, Table)
{
	struct Case
	{
		const char* name;
		PreferenceValue source;
		PreferenceValue::TypeSet accepted;
		PreferenceValue expected;
	};
	// Text "300" passes over both 8-bit types and lands in int16. Negative text must skip unsigned
	// types, as reading "-5" as uint8 would wrap to 251. An int16 of 300 prefers uint16, its own
	// width, while -1 fits no unsigned type and goes on to int64. True becomes int8 although the
	// set was given as 2, 1, because the set is sorted.
	const Case cases[] = {
		{"own kind accepted", PreferenceValue(int32_t(5)), SetOf({3, 11}), PreferenceValue(int32_t(5))},
		{"text 300 to the narrowest that fits", Text("300"), SetOf({1, 5, 2}), PreferenceValue(int16_t(300))},
		{"negative text skips unsigned", Text("-5"), SetOf({5, 3}), PreferenceValue(int32_t(-5))},
		{"negative text to double", Text("-7"), SetOf({5, 10}), PreferenceValue(-7.0)},
		{"exponent text through a double", Text("2.5e1"), SetOf({3}), PreferenceValue(int32_t(25))},
		{"decimal text rounds", Text("3.7"), SetOf({3}), PreferenceValue(int32_t(4))},
		{"decimal text, not a boolean", Text("1.5"), SetOf({0, 3}), PreferenceValue(int32_t(2))},
		{"integer text to float", Text("12"), SetOf({9}), PreferenceValue(12.0f)},
		{"text to boolean first", Text("yes"), SetOf({0, 3}), PreferenceValue(true)},
		{"int32 to double", PreferenceValue(int32_t(7)), SetOf({10}), PreferenceValue(7.0)},
		{"same width, unsigned", PreferenceValue(int16_t(300)), SetOf({1, 5, 6}), PreferenceValue(uint16_t(300))},
		{"wider when the same width fails", PreferenceValue(int16_t(-1)), SetOf({5, 6, 4}),
			PreferenceValue(int64_t(-1))},
		{"double to float", PreferenceValue(1.5), SetOf({9}), PreferenceValue(1.5f)},
		{"float to text", PreferenceValue(1.5f), SetOf({11}), Text("1.5")},
		{"boolean to text", PreferenceValue(true), SetOf({11}), Text("true")},
		{"boolean to first integer in order", PreferenceValue(true), SetOf({2, 1}), PreferenceValue(int8_t(1))},
		{"boolean to double", PreferenceValue(true), SetOf({10}), PreferenceValue(1.0)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const auto result = c.source.ToAcceptedType(c.accepted);
		ASSERT_TRUE(result.HasSucceeded()) << result.GetMessage();
		// The type is compared on its own first, so a wrong choice shows up as a type code in the
		// output.
		EXPECT_EQ(result.GetValue().GetType(), c.expected.GetType());
		EXPECT_EQ(result.GetValue(), c.expected);
	}
}

TEST(PreferenceValueAcceptedTypeTest, Failures)
{
	struct Case
	{
		const char* name;
		PreferenceValue source;
		PreferenceValue::TypeSet accepted;
		const char* message;
	};
	const char* const kFailed = "Failed to convert preference value to an accepted type.";
	// "yes" contains an e, which must not pass for an exponent. The largest uint64 is also too
	// large for the accepted float, since integers convert to float within limits.
	const Case cases[] = {
		{"empty set", PreferenceValue(1.0), SetOf({}), "Given an empty type set."},
		{"text that is no number", Text("abc"), SetOf({3}), kFailed},
		{"text with an e that is no number", Text("yes"), SetOf({3}), kFailed},
		{"too large for every accepted kind", PreferenceValue(std::numeric_limits<uint64_t>::max()), SetOf({1, 3, 9}),
			kFailed},
		{"NaN to an integer", PreferenceValue(std::numeric_limits<double>::quiet_NaN()), SetOf({3}), kFailed},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const auto result = c.source.ToAcceptedType(c.accepted);
		EXPECT_TRUE(result.HasFailed());
		EXPECT_STREQ(result.GetMessage(), c.message);
		EXPECT_EQ(result.GetValue(), PreferenceValue());
	}
}

} // namespace

/*
 * Builds, compares and re-types tagged values. Each constructor sets fType together with the one
 * matching union member, or fText for text, and later reads must go by fType. Equals works only
 * within one kind, while ToValueType turns a run-time kind into a call of the matching converter
 * and wraps its answer as a new value.
 */
#include "Preferences/Vyr_PreferenceValue.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace Vyr
{

namespace
{

// Guarantees that a text value has a string behind it, because Equals and the conversions
// dereference fText unchecked.
SharedPtr<std::string> TextOrEmpty(const SharedPtr<std::string>& text)
{
	return text.IsValid() ? text : SharedPtr<std::string>(new std::string());
}

} // namespace

// A value made from nothing is the boolean false, not a separate empty kind.
PreferenceValue::PreferenceValue() :
	fType(kTypeBoolean),
	fValue{}
{
	fValue.fBoolean = false;
}

// These constructors are implicit, and the argument's static type alone fixes the stored kind:
// true gives a boolean, 5.0 a double and 5.0f a float.
PreferenceValue::PreferenceValue(bool value) :
	fType(kTypeBoolean),
	fValue{}
{
	fValue.fBoolean = value;
}

PreferenceValue::PreferenceValue(int8_t value) :
	fType(kTypeSignedInt8),
	fValue{}
{
	fValue.fSignedInt8 = value;
}

PreferenceValue::PreferenceValue(int16_t value) :
	fType(kTypeSignedInt16),
	fValue{}
{
	fValue.fSignedInt16 = value;
}

PreferenceValue::PreferenceValue(int32_t value) :
	fType(kTypeSignedInt32),
	fValue{}
{
	fValue.fSignedInt32 = value;
}

PreferenceValue::PreferenceValue(int64_t value) :
	fType(kTypeSignedInt64),
	fValue{}
{
	fValue.fSignedInt64 = value;
}

PreferenceValue::PreferenceValue(uint8_t value) :
	fType(kTypeUnsignedInt8),
	fValue{}
{
	fValue.fUnsignedInt8 = value;
}

PreferenceValue::PreferenceValue(uint16_t value) :
	fType(kTypeUnsignedInt16),
	fValue{}
{
	fValue.fUnsignedInt16 = value;
}

PreferenceValue::PreferenceValue(uint32_t value) :
	fType(kTypeUnsignedInt32),
	fValue{}
{
	fValue.fUnsignedInt32 = value;
}

PreferenceValue::PreferenceValue(uint64_t value) :
	fType(kTypeUnsignedInt64),
	fValue{}
{
	fValue.fUnsignedInt64 = value;
}

PreferenceValue::PreferenceValue(float value) :
	fType(kTypeFloatSingle),
	fValue{}
{
	fValue.fFloat = value;
}

PreferenceValue::PreferenceValue(double value) :
	fType(kTypeFloatDouble),
	fValue{}
{
	fValue.fDouble = value;
}

// Null becomes an empty text, so it cannot be told from "" afterwards.
PreferenceValue::PreferenceValue(const char* text) :
	fType(kTypeString),
	fValue{},
	fText(new std::string(text ? text : ""))
{
}

// Shares the caller's string when it is valid, so a change made through another holder shows here
// too.
PreferenceValue::PreferenceValue(const SharedPtr<std::string>& text) :
	fType(kTypeString),
	fValue{},
	fText(TextOrEmpty(text))
{
}

PreferenceValue::PreferenceValue(const PreferenceValue& other) = default;

PreferenceValue& PreferenceValue::operator=(const PreferenceValue& other) = default;

PreferenceValue::~PreferenceValue() = default;

const char* PreferenceValue::GetTypeName(Type type)
{
	switch (type)
	{
	case kTypeBoolean:
		return "boolean";
	case kTypeSignedInt8:
		return "8-bit signed integer";
	case kTypeSignedInt16:
		return "16-bit signed integer";
	case kTypeSignedInt32:
		return "32-bit signed integer";
	case kTypeSignedInt64:
		return "64-bit signed integer";
	case kTypeUnsignedInt8:
		return "8-bit unsigned integer";
	case kTypeUnsignedInt16:
		return "16-bit unsigned integer";
	case kTypeUnsignedInt32:
		return "32-bit unsigned integer";
	case kTypeUnsignedInt64:
		return "64-bit unsigned integer";
	case kTypeFloatSingle:
		return "single precision float";
	case kTypeFloatDouble:
		return "double precision float";
	case kTypeString:
		return "string";
	}
	// Reached only by a number outside the enumerators, for example one cast to Type.
	return "type";
}

// Kinds must match before values count: a 32-bit 5 and a 64-bit 5 are unequal. Use ToValueType
// first to compare across kinds.
bool PreferenceValue::Equals(const PreferenceValue& other) const
{
	if (this == &other)
	{
		return true;
	}
	if (fType != other.fType)
	{
		return false;
	}
	bool equal = false;
	// VisitInteger's answer says only that this is an integer kind, so the outcome travels in
	// equal. The nested lambdas are compiled for every pair of integer types, mixed signs
	// included, which is why std::cmp_equal is used, though at run time both sides have the same
	// type here.
	if (VisitInteger([&](auto mine)
			{ other.VisitInteger([&](auto theirs)
				  { equal = std::cmp_equal(mine, theirs); }); }))
	{
		return equal;
	}
	switch (fType)
	{
	case kTypeBoolean:
		return fValue.fBoolean == other.fValue.fBoolean;
	case kTypeFloatSingle:
	{
		// The tolerance is absolute, about 1.19e-7. Neighbouring floats between 1 and 2 are that
		// far apart and count as equal; from 2 upwards the gap is larger, so only identical
		// numbers pass. NaN fails both comparisons.
		const float difference = fValue.fFloat - other.fValue.fFloat;
		return difference >= -FLT_EPSILON && difference <= FLT_EPSILON;
	}
	case kTypeFloatDouble:
	{
		const double difference = fValue.fDouble - other.fValue.fDouble;
		return difference >= -DBL_EPSILON && difference <= DBL_EPSILON;
	}
	case kTypeString:
		// Texts that share one string are settled by the pointer test; others are compared
		// character by character, with case.
		return fText.Get() == other.fText.Get() || *fText == *other.fText;
	default:
		return false;
	}
}

TypedResult<PreferenceValue> PreferenceValue::ToValueType(Type type) const
{
	using Result = TypedResult<PreferenceValue>;
	// The type of the converted result selects the PreferenceValue constructor, so the new value
	// carries the requested kind. A failure keeps the converter's own message.
	auto wrap = [](const auto& converted)
	{
		return converted.HasSucceeded() ? Result::SucceededWith(PreferenceValue(converted.GetValue()))
										: Result::FailedWith(converted.GetMessageString());
	};
	switch (type)
	{
	case kTypeBoolean:
		return wrap(ToBoolean());
	case kTypeSignedInt8:
		return wrap(ToSignedInt8());
	case kTypeSignedInt16:
		return wrap(ToSignedInt16());
	case kTypeSignedInt32:
		return wrap(ToSignedInt32());
	case kTypeSignedInt64:
		return wrap(ToSignedInt64());
	case kTypeUnsignedInt8:
		return wrap(ToUnsignedInt8());
	case kTypeUnsignedInt16:
		return wrap(ToUnsignedInt16());
	case kTypeUnsignedInt32:
		return wrap(ToUnsignedInt32());
	case kTypeUnsignedInt64:
		return wrap(ToUnsignedInt64());
	case kTypeFloatSingle:
		return wrap(ToFloat());
	case kTypeFloatDouble:
		return wrap(ToDouble());
	case kTypeString:
		return wrap(ToString());
	}
	return Result::FailedWith("PreferenceValue::ToValueType() method was given an unknown type to convert to.");
}

} // namespace Vyr

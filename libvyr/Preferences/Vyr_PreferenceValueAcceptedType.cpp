/*
 * Picks the kind to hand to a receiver that accepts only some kinds. A value whose own kind is
 * accepted passes through unchanged; otherwise candidates are tried in an order that depends on
 * the stored kind, and the first conversion that succeeds wins. If none does, text is the next
 * choice and the floating-point kinds the last. The range checks behind ToValueType are what rule
 * out kinds too narrow for the number.
 */
#include "Preferences/Vyr_PreferenceValue.h"

namespace Vyr
{

namespace
{

using Type = PreferenceValue::Type;
using Result = TypedResult<PreferenceValue>;

// Integer kinds from narrow to wide, signed before unsigned of each width.
constexpr Type kIntegerOrder[] = {
	PreferenceValue::kTypeSignedInt8,
	PreferenceValue::kTypeUnsignedInt8,
	PreferenceValue::kTypeSignedInt16,
	PreferenceValue::kTypeUnsignedInt16,
	PreferenceValue::kTypeSignedInt32,
	PreferenceValue::kTypeUnsignedInt32,
	PreferenceValue::kTypeSignedInt64,
	PreferenceValue::kTypeUnsignedInt64,
};

// Relies on Type listing the unsigned kinds side by side, from 8 to 64 bits.
bool IsUnsigned(Type type)
{
	return type >= PreferenceValue::kTypeUnsignedInt8 && type <= PreferenceValue::kTypeUnsignedInt64;
}

// Replaces a failed result by the conversion to type when the set accepts it.
class Attempt
{
public:
	// Starts as a failure so that the first Try can run. Source and set are held by reference and
	// must outlive the attempt.
	Attempt(const PreferenceValue& source, const PreferenceValue::TypeSet& accepted) :
		fSource(source),
		fAccepted(accepted),
		fResult(Result::FailedWith(static_cast<const char*>(nullptr)))
	{
	}

	void Try(Type type) { TryFrom(fSource, type); }

	void TryFrom(const PreferenceValue& source, Type type)
	{
		// Once a conversion has succeeded later tries do nothing, so the order of the calls is the
		// order of preference.
		if (fResult.HasFailed() && fAccepted.Contains(type))
		{
			fResult = source.ToValueType(type);
		}
	}

	// Finds the narrowest accepted kind that holds the number: 300 with 8-, 16- and 32-bit signed
	// accepted fails the first and stops at 16 bits.
	void TryIntegers(const PreferenceValue& source, bool skipUnsigned)
	{
		for (Type type : kIntegerOrder)
		{
			if (!(skipUnsigned && IsUnsigned(type)))
			{
				TryFrom(source, type);
			}
		}
	}

	bool Succeeded() const { return fResult.HasSucceeded(); }
	const Result& Get() const { return fResult; }

private:
	const PreferenceValue& fSource;
	const PreferenceValue::TypeSet& fAccepted;
	Result fResult;
};

} // namespace

TypedResult<PreferenceValue> PreferenceValue::ToAcceptedType(const TypeSet& acceptedTypes) const
{
	if (acceptedTypes.GetCount() < 1)
	{
		return Result::FailedWith("Given an empty type set.");
	}
	if (acceptedTypes.Contains(fType))
	{
		return Result::SucceededWith(*this);
	}

	Attempt attempt(*this, acceptedTypes);
	switch (fType)
	{
	case kTypeBoolean:
		for (Type type : kIntegerOrder)
		{
			// Each integer kind can hold 0 and 1, so the first accepted one is enough.
			if (acceptedTypes.Contains(type))
			{
				attempt.Try(type);
				break;
			}
		}
		break;
	case kTypeSignedInt8:
	case kTypeUnsignedInt8:
		attempt.Try(kTypeSignedInt8);
		attempt.Try(kTypeUnsignedInt8);
		attempt.TryIntegers(*this, false);
		break;
	case kTypeSignedInt16:
	case kTypeUnsignedInt16:
		attempt.Try(kTypeSignedInt16);
		attempt.Try(kTypeUnsignedInt16);
		attempt.TryIntegers(*this, false);
		break;
	case kTypeSignedInt32:
	case kTypeUnsignedInt32:
		// The same width with the other sign goes before narrower kinds: a signed 32-bit 200
		// becomes unsigned 32-bit even if unsigned 8-bit is accepted too. A value of -5 fails
		// there and moves on to the full list.
		attempt.Try(kTypeSignedInt32);
		attempt.Try(kTypeUnsignedInt32);
		attempt.TryIntegers(*this, false);
		break;
	case kTypeSignedInt64:
	case kTypeUnsignedInt64:
		attempt.Try(kTypeSignedInt64);
		attempt.Try(kTypeUnsignedInt64);
		attempt.TryIntegers(*this, false);
		break;
	case kTypeFloatSingle:
	case kTypeFloatDouble:
		// Only double comes before text. A double offered float and string therefore becomes a
		// string, and float is reached in the last fallback. Integer kinds are not tried for
		// floating-point values.
		attempt.Try(kTypeFloatDouble);
		break;
	case kTypeString:
	{
		// Words such as "yes" become booleans before any number is tried; "1" is not such a word
		// and goes on.
		attempt.Try(kTypeBoolean);
		if (attempt.Succeeded())
		{
			break;
		}
		const std::string& text = *fText;
		if (text.find_first_of(".eE") == std::string::npos)
		{
			// A minus sign rules out the unsigned kinds, so "-5" is tried against signed ones
			// only.
			attempt.TryIntegers(*this, text.find('-') != std::string::npos);
			attempt.Try(kTypeFloatSingle);
			attempt.Try(kTypeFloatDouble);
			break;
		}
		attempt.Try(kTypeFloatSingle);
		attempt.Try(kTypeFloatDouble);
		if (!attempt.Succeeded())
		{
			// Reached when no accepted floating-point kind took the text. Going through a double
			// lets integer kinds take it: 3.7 rounds to 4, and 1000.0 skips 8 bits for 16.
			const Result asDouble = ToValueType(kTypeFloatDouble);
			if (asDouble.HasSucceeded())
			{
				const PreferenceValue number = asDouble.GetValue();
				attempt.TryIntegers(number, false);
			}
		}
		break;
	}
	}

	if (attempt.Succeeded())
	{
		return attempt.Get();
	}
	// Comes before the floating-point kinds, so true offered string and double becomes "true", not
	// 1.0.
	if (acceptedTypes.Contains(kTypeString))
	{
		return ToValueType(kTypeString);
	}
	// Float goes first, but an integer such as 1234567 is over its limit and falls to double.
	attempt.Try(kTypeFloatSingle);
	attempt.Try(kTypeFloatDouble);
	if (attempt.Succeeded())
	{
		return attempt.Get();
	}
	return Result::FailedWith("Failed to convert preference value to an accepted type.");
}

} // namespace Vyr

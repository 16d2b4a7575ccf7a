// The fixed failure messages of preference-value conversions.
#pragma once

#include "Preferences/Vyr_PreferenceValue.h"

#include <string>

namespace Vyr
{
namespace PreferenceValueMessages
{

inline std::string UnknownType(PreferenceValue::Type target)
{
	// Starting from a std::string makes each + a concatenation, even if the type name comes back
	// as a plain character pointer.
	return std::string("Cannot convert to ") + PreferenceValue::GetTypeName(target) +
		". Preference value type is unknown.";
}

inline std::string ExceedsBounds(PreferenceValue::Type target)
{
	return std::string("Cannot convert to ") + PreferenceValue::GetTypeName(target) +
		". Preference value exceeds its bounds.";
}

inline std::string UnreadableText(PreferenceValue::Type target)
{
	// Only the target's name goes into the message; the text that could not be read is left out.
	return std::string("Preference's string value cannot be converted to ") + PreferenceValue::GetTypeName(target) +
		".";
}

} // namespace PreferenceValueMessages
} // namespace Vyr

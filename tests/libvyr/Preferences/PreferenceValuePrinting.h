// Lets GoogleTest print preference values in failure messages.
#pragma once

#include "Preferences/Vyr_PreferenceValue.h"

#include <ostream>

namespace Vyr
{

inline void PrintTo(const PreferenceValue& value, std::ostream* out)
{
	*out << PreferenceValue::GetTypeName(value.GetType()) << " " << *value.ToString().GetValue();
}

} // namespace Vyr

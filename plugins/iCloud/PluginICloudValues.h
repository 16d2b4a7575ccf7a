// The key-value store's typed values to and from the engine's native values.
#pragma once

#include "orvane/OrvaneValue.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace PluginICloudValues
{

// Absent for what the store cannot hold: a dictionary key that is not a string is left out, a
// number that is not finite makes the whole value unstorable.
std::optional<nlohmann::json> ToTyped(const OrvaneValue* value);
// Null for a value that is not in the typed form. The caller releases the result.
OrvaneValue* FromTyped(const nlohmann::json& value);

} // namespace PluginICloudValues

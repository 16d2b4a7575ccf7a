// The notifications' values between Lua and JSON: a Lua table (as the plug-in interface makes
// it a dictionary) to a JSON object, and JSON back to Lua values.
#pragma once

#include "orvane/OrvaneLua.h"

#include <nlohmann/json.hpp>

namespace Orvane
{

// The table at index as a JSON object; null when it is no table.
nlohmann::json TableToJSON(lua_State* L, int index);
// Pushes an object or array as a table, a string, number or boolean as itself; pushes nothing
// for null (and answers false).
bool PushJSON(lua_State* L, const nlohmann::json& value);

} // namespace Orvane

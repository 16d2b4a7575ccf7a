/*
 * Translates Lua arguments into PathExtension calls, and their status codes into warnings. The
 * methods hold no state: the geometry does the work, and the caller says at which stack index the
 * arguments start. Numbers are brought into integer range before the call, because converting NaN
 * or an oversized double to an integer is undefined in C++.
 */
#include "Display/Lua/Vyr_PathExtensionLua.h"

#include "Display/Geometry/Vyr_PathExtension.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>

namespace Vyr
{

int PathExtensionLua::GetAttributeDetails(lua_State* L, Geometry& geometry, int nameIndex)
{
	const char* name = lua_tostring(L, nameIndex);
	PathExtension::AttributeDetails details;
	switch (PathExtension::GetAttributeDetails(geometry, name, details))
	{
	case PathExtension::kOk:
		break;
	case PathExtension::kNoExtension:
		OrvaneLuaWarning(L, "No extension bound.");
		lua_pushnil(L);
		return 1;
	// Any other status is reported as a missing attribute; a name that isn't a string or number
	// arrives as null and is printed as "(nil)".
	default:
		OrvaneLuaWarning(L, "No attribute named %s.", name ? name : "(nil)");
		lua_pushnil(L);
		return 1;
	}
	lua_createtable(L, 0, 4);
	lua_pushstring(L, details.isFloat ? "float" : "byte");
	lua_setfield(L, -2, "type");
	lua_pushinteger(L, (lua_Integer)details.components);
	lua_setfield(L, -2, "components");
	lua_pushinteger(L, (lua_Integer)details.offset);
	lua_setfield(L, -2, "offset");
	// Set only when true; otherwise the field is absent and reads as nil, which Lua treats as
	// false.
	if (details.normalized)
	{
		lua_pushboolean(L, 1);
		lua_setfield(L, -2, "normalized");
	}
	return 1;
}

int PathExtensionLua::SetAttributeValue(lua_State* L, Geometry& geometry, DisplayObject* object, int firstIndex)
{
	const lua_Number number = lua_tonumber(L, firstIndex);
	// NaN and huge indexes are as unusable as non-positive ones.
	const long long index = std::isfinite(number) && number < 4294967296.0 ? (long long)number : 0;
	const char* name = lua_tostring(L, firstIndex + 1);
	double values[3];
	bool given[3];
	for (int k = 0; k < 3; k++)
	{
		const int argument = firstIndex + 2 + k;
		// The first value always counts as given, and reads as 0 when it is missing. Second and
		// third values that are nil or absent are marked as not given: for (nil, 0.5) the flags
		// are true, true, false and the values 0, 0.5, 0.
		given[k] = 0 == k || !lua_isnoneornil(L, argument);
		values[k] = given[k] ? (double)lua_tonumber(L, argument) : 0.0;
	}
	switch (PathExtension::SetAttributeValue(geometry, object, index, name, values, given))
	{
	case PathExtension::kNoExtension:
		OrvaneLuaWarning(L, "No extension bound.");
		break;
	case PathExtension::kNonPositiveIndex:
		OrvaneLuaWarning(L, "Index is non-positive");
		break;
	case PathExtension::kNoAttribute:
		OrvaneLuaWarning(L, "No attribute named %s.", name ? name : "(nil)");
		break;
	case PathExtension::kInstanceOutOfBounds:
		OrvaneLuaWarning(L, "Index is out of bounds");
		break;
	case PathExtension::kVertexOutOfBounds:
		OrvaneLuaWarning(L, "Index %i is out of bounds.", (int)index);
		break;
	default:
		break;
	}
	// The Lua function returns no values, whether or not it warned.
	return 0;
}

int PathExtensionLua::PushInstances(lua_State* L, const Geometry& geometry)
{
	lua_pushinteger(L, (lua_Integer)PathExtension::GetInstances(geometry));
	return 1;
}

void PathExtensionLua::SetInstances(lua_State* L, Geometry& geometry, DisplayObject* object, int valueIndex)
{
	const lua_Number number = lua_tonumber(L, valueIndex);
	// Unusable numbers become -1 and so take the path of a negative count. Fractions are cut
	// towards zero: 2.9 gives 2. A value that isn't a number reads as 0.
	const long long count = std::isfinite(number) && std::fabs(number) < 4294967296.0 ? (long long)number : -1;
	switch (PathExtension::SetInstances(geometry, object, count))
	{
	case PathExtension::kNoExtensionForInstances:
		OrvaneLuaWarning(L, "Unable to assign instances without extension.");
		break;
	case PathExtension::kNegativeInstanceCount:
		OrvaneLuaWarning(L, "Negative instance count");
		break;
	case PathExtension::kNoInstanceMembers:
		OrvaneLuaWarning(L, "Extension has no instance-rate members.");
		break;
	default:
		break;
	}
}

} // namespace Vyr

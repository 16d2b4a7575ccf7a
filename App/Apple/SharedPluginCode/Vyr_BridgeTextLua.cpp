/*
 * Reads a Lua argument by its actual type, so a number is formatted here and its stack slot is not
 * converted to a string.
 */
#include "Vyr_BridgeText.h"

#include "lua.h"

#include <cstdio>

namespace Vyr
{

std::string BridgeArgumentText(lua_State* L, int index)
{
	switch (lua_type(L, index))
	{
	case LUA_TNUMBER:
	{
		char text[64];
		// Six significant digits: 1234567 becomes "1.23457e+06".
		std::snprintf(text, sizeof(text), "%g", static_cast<double>(lua_tonumber(L, index)));
		return text;
	}
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		// The explicit length keeps zero bytes inside the string.
		return std::string(text, length);
	}
	default:
		return std::string();
	}
}

} // namespace Vyr

// Empty strings made from a null pointer, as f:read(0) makes them: the core takes no bytes from
// the pointer, and the string is the one empty string.
#include <gtest/gtest.h>

#include <string>

#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;

TEST(EmptyStrings, FromANullPointerBeforeAndAfterTheEmptyStringExists)
{
	// A bare state, so that the first one is made from the null pointer.
	lua_State* L = lua_open();
	lua_pushlstring(L, nullptr, 0);
	lua_pushlstring(L, nullptr, 0);
	lua_pushliteral(L, "");
	EXPECT_TRUE(lua_rawequal(L, -1, -2));
	EXPECT_TRUE(lua_rawequal(L, -2, -3));
	size_t length = 1;
	EXPECT_STREQ("", lua_tolstring(L, -3, &length));
	EXPECT_EQ(0u, length);
	lua_close(L);
}

TEST(EmptyStrings, ReadingNoBytesFromAFile)
{
	LuaTestState L;
	const auto result = RunLua(L,
		"local f = io.tmpfile()\n"
		"f:write('ab') f:seek('set')\n"
		"local none = f:read(0)\n"
		"local both = f:read('*a')\n"
		"local past = f:read(0)\n"
		"f:close()\n"
		"return table.concat({type(none), '[' .. tostring(none) .. ']', both, tostring(past), tostring(none == '')}, ' ')");
	EXPECT_EQ(0, result.status) << result.text;
	EXPECT_EQ("string [] ab nil true", result.text);
}

} // namespace

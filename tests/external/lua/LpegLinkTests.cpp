// Debian's LPeg (a C library built against stock Lua 5.1 headers) linked
// against vyr_lua: the API has C linkage, and Lua errors raised inside LPeg's
// C code unwind through its frames into protected calls.
#include <gtest/gtest.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

extern "C" int luaopen_lpeg(lua_State* L);

namespace
{

class LpegTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		luaL_openlibs(L);
		lua_pushcfunction(L, luaopen_lpeg);
		lua_pushstring(L, "lpeg");
		ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
		lua_setglobal(L, "lpeg");
	}
	void TearDown() override { lua_close(L); }

	std::string RunLua(const char* code)
	{
		EXPECT_EQ(luaL_loadstring(L, code), 0);
		int status = lua_pcall(L, 0, 1, 0);
		std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
		lua_pop(L, 1);
		return status == 0 ? text : "error: " + text;
	}

	lua_State* L = luaL_newstate();
};

TEST_F(LpegTest, MatchesAPattern)
{
	EXPECT_EQ(RunLua("return lpeg.match(lpeg.C(lpeg.P'a'^1), 'aaab')"), "aaa");
	EXPECT_EQ(RunLua("local digits = lpeg.R'09'^1 / tonumber return lpeg.match(digits * ',' * digits / "
					 "function(a, b) return a + b end, '12,30')"),
		"42");
}

TEST_F(LpegTest, ErrorsRaisedInItsCCodeAreCaught)
{
	EXPECT_EQ(RunLua("local ok, message = pcall(lpeg.match, {}, 'x') return tostring(ok) .. ' ' .. message"),
		"false grammar has no initial rule");
	EXPECT_EQ(RunLua("return lpeg.match(lpeg.P(function() error('from a match-time capture', 0) end), 'x')"),
		"error: from a match-time capture");
}

} // namespace

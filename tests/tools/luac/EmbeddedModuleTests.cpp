// Modules compiled into this test by vyr_embed_lua: loaded by
// name from their byte arrays, with line information and no local names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VyrTestEmbeddedModules.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{

class EmbeddedModuleTest : public ::testing::Test
{
protected:
	void SetUp() override { luaL_openlibs(L); }
	void TearDown() override { lua_close(L); }
	lua_State* L = luaL_newstate();
};

TEST_F(EmbeddedModuleTest, TheBytesAreAnEngineChunk)
{
	size_t length = 0;
	const unsigned char* bytes = OrvanePluginLuaBytes_greeting(&length);
	ASSERT_GT(length, 12u);
	EXPECT_EQ(std::memcmp(bytes, "\x1bLua\x51\x00\x01\x04\x04\x04\x08\x00", 12), 0);
}

TEST_F(EmbeddedModuleTest, TheLoaderLeavesTheChunkToCall)
{
	ASSERT_EQ(OrvanePluginLuaLoad_greeting(L), 0);
	lua_pushstring(L, "greeting");
	ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
	lua_getfield(L, -1, "greet");
	lua_pushstring(L, "orvane");
	ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
	EXPECT_STREQ(lua_tostring(L, -1), "hello, orvane!");
	lua_pop(L, 1);
	lua_getfield(L, -1, "suffixName");
	EXPECT_STREQ(lua_tostring(L, -1), "suffix"); // upvalue names are kept
	lua_pop(L, 1);
	lua_getfield(L, -1, "firstLocalName");
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
	EXPECT_STREQ(lua_tostring(L, -1), "(*temporary)"); // local-variable names are not
}

TEST_F(EmbeddedModuleTest, ErrorsReadTheModuleNameAndLine)
{
	ASSERT_EQ(OrvanePluginLuaLoad_failing_module(L), 0);
	EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_ERRRUN);
	EXPECT_STREQ(lua_tostring(L, -1), "[string \"failing_module\"]:3: failing module: not today");
}

} // namespace

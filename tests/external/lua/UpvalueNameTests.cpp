// Upvalue names: functions whose names were stripped from a
// precompiled chunk report "(*no name*)"; C functions report "".
#include <gtest/gtest.h>

#include <string>

#include "ChunkDump.h"
#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;

// The returned function has one upvalue, count, which starts at 41; a call adds 1 and returns the
// sum.
constexpr const char* kCounter = "local count = 41 return function() count = count + 1 return count end";

// Leaves the counter closure made by the (possibly stripped) chunk on the stack.
void PushCounter(lua_State* L, bool strip)
{
	// A failed ASSERT leaves only this helper, not the test that called it.
	ASSERT_EQ(luaL_loadstring(L, kCounter), 0);
	std::string chunk = VyrTest::DumpTop(L, strip);
	lua_pop(L, 1);
	// The dumped bytes are loaded in place of the source function, so names missing from the dump
	// are missing from the closure too.
	ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "=counter"), 0);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
}

TEST(UpvalueNames, AStrippedFunctionReportsNoName)
{
	LuaTestState L;
	PushCounter(L, true);
	EXPECT_STREQ(lua_getupvalue(L, -1, 1), "(*no name*)");
	EXPECT_EQ(lua_tointeger(L, -1), 41);
	lua_pop(L, 1);
	// Upvalues count from 1, so 0 and 2 are out of range. Nothing is pushed for them, and the
	// closure stays on top for the steps below.
	EXPECT_EQ(lua_getupvalue(L, -1, 2), nullptr);
	EXPECT_EQ(lua_getupvalue(L, -1, 0), nullptr);

	lua_pushinteger(L, 99);
	// The closure is at -2 because the new value lies above it. The call pops that value, and the
	// counter then returns 99 + 1 = 100.
	EXPECT_STREQ(lua_setupvalue(L, -2, 1), "(*no name*)");
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
	EXPECT_EQ(lua_tointeger(L, -1), 100);
}

TEST(UpvalueNames, DebugGetupvalueOnAStrippedFunction)
{
	LuaTestState L;
	PushCounter(L, true);
	lua_setglobal(L, "counter");
	EXPECT_EQ(RunLua(L, "local name, value = debug.getupvalue(counter, 1) return name .. '=' .. value").text,
		"(*no name*)=41");
}

TEST(UpvalueNames, UnstrippedFunctionsKeepTheirNames)
{
	LuaTestState L;
	PushCounter(L, false);
	EXPECT_STREQ(lua_getupvalue(L, -1, 1), "count");
}

TEST(UpvalueNames, CFunctionsReportAnEmptyName)
{
	LuaTestState L;
	lua_pushinteger(L, 5);
	lua_pushcclosure(
		L, [](lua_State*)
		{ return 0; },
		1);
	// An empty name means the upvalue exists but has no name; null, as for index 2 below, means
	// there is no such upvalue.
	EXPECT_STREQ(lua_getupvalue(L, -1, 1), "");
	lua_pop(L, 1);
	EXPECT_EQ(lua_getupvalue(L, -1, 2), nullptr);
}

} // namespace

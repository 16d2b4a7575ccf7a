// Count and line hooks as the interpreter's loop checks them before each instruction,
// and a coroutine yielded from its count hook.
#include <gtest/gtest.h>

#include "LuaTestState.h"

#include "lauxlib.h"

namespace
{

int sCounts = 0;

void CountHook(lua_State*, lua_Debug*)
{
	++sCounts;
}

// Yields the running coroutine from inside its count hook, as the C API allows.
void YieldingHook(lua_State* L, lua_Debug* ar)
{
	if (ar->event == LUA_HOOKCOUNT)
	{
		lua_yield(L, 0);
	}
}

} // namespace

TEST(Hooks, ACountHookFiresOncePerItsCountOfInstructions)
{
	VyrTest::LuaTestState L;
	struct Case
	{
		const char* code;
		int count;
		int expected;
	};
	// FORLOOP and ADD per step: 200,000 instructions, plus the few around the loop.
	const Case cases[] = {
		{"local s = 0 for i = 1, 100000 do s = s + i end", 100, 2000},
		{"local s = 0 for i = 1, 100000 do s = s + i end", 1, 200005},
		{"local t = {} for i = 1, 1000 do t[i] = i * 2 end", 10, 300},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.code);
		sCounts = 0;
		lua_sethook(L, CountHook, LUA_MASKCOUNT, c.count);
		const VyrTest::RunResult result = VyrTest::RunLua(L, c.code);
		lua_sethook(L, nullptr, 0, 0);
		ASSERT_EQ(0, result.status) << result.text;
		EXPECT_NEAR(c.expected, sCounts, 3);
	}
}

TEST(Hooks, LineHooksAndAnErrorFromAHookStopTheRightInstruction)
{
	VyrTest::LuaTestState L;
	const VyrTest::RunResult lines = VyrTest::RunLua(L,
		"local seen = {} debug.sethook(function(_, l) seen[#seen + 1] = l end, 'l')\n"
		"local a = 1\n"
		"local b = a + 1\n"
		"debug.sethook() return table.concat(seen, ',')");
	ASSERT_EQ(0, lines.status) << lines.text;
	EXPECT_EQ("2,3,4", lines.text);

	const VyrTest::RunResult stopped = VyrTest::RunLua(L,
		"local n = 0 local ok, err = pcall(function()\n"
		"  debug.sethook(function() error('stop') end, '', 10)\n"
		"  for i = 1, 1000 do n = n + 1 end end)\n"
		"debug.sethook() assert(not ok and err:find('stop')) return tostring(n)");
	ASSERT_EQ(0, stopped.status) << stopped.text;
	EXPECT_LT(std::stoi(stopped.text), 10);
}

TEST(Hooks, ACoroutineYieldedByItsCountHookResumesWhereItStopped)
{
	VyrTest::LuaTestState L;
	lua_State* co = lua_newthread(L);
	ASSERT_EQ(0, luaL_loadstring(co, "local s = 0 for i = 1, 1000 do s = s + i end return s"));
	lua_sethook(co, YieldingHook, LUA_MASKCOUNT, 50);
	int yields = 0;
	int status = LUA_YIELD;
	while (status == LUA_YIELD && yields < 1000)
	{
		status = lua_resume(co, 0);
		yields += status == LUA_YIELD ? 1 : 0;
	}
	ASSERT_EQ(0, status) << lua_tostring(co, -1);
	EXPECT_EQ(500500, lua_tointeger(co, -1));
	EXPECT_NEAR(2000 / 50, yields, 2);
}

// Writes through __newindex: a nil slot goes to the metamethod without the key being
// inserted first; what scripts see stays stock Lua 5.1's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;

// Status 0 means the code returned; the error cases expect 2, which is LUA_ERRRUN.
struct Case
{
	const char* name;
	const char* code;
	int status;
	const char* text; // the result, or a part of the error
};

// In the second case the first write calls the metamethod, which stores 4; the key then exists, so
// 5 is stored directly and calls stays 1, giving "5 1".
const Case kCases[] = {
	{"absent keys reach the metamethod and stay absent",
		"local seen = {} "
		"local t = setmetatable({}, {__newindex = function(t, k, v) seen[#seen + 1] = k .. '=' .. v end}) "
		"t.a = 1 t.b = 2 t[3] = 4 "
		"return table.concat(seen, ',') .. ' ' .. tostring(next(t))",
		0, "a=1,b=2,3=4 nil"},
	{"a metamethod that stores makes later writes plain",
		"local calls = 0 "
		"local t = setmetatable({}, {__newindex = function(t, k, v) calls = calls + 1 rawset(t, k, v * 2) end}) "
		"t.a = 2 t.a = 5 "
		"return t.a .. ' ' .. calls",
		0, "5 1"},
	{"a key set to nil goes to the metamethod again",
		"local t = setmetatable({x = 1}, {__newindex = function(t, k, v) rawset(t, k, 'via') end}) "
		"t.x = nil t.x = 2 return t.x",
		0, "via"},
	{"a table as the metamethod receives the write",
		"local store = {} local t = setmetatable({}, {__newindex = store}) "
		"t.x = 3 return tostring(rawget(t, 'x')) .. ' ' .. store.x",
		0, "nil 3"},
	{"tables without the metamethod store as before",
		"local t = setmetatable({}, {}) t.a = 1 t.a = nil t.b = 2 "
		"local plain = {} for i = 1, 100 do plain['k' .. i] = i end "
		"return tostring(t.a) .. ' ' .. t.b .. ' ' .. plain.k77",
		0, "nil 2 77"},
	{"a nil key still raises its error",
		"local t = setmetatable({}, {__newindex = function() end}) t[nil] = 1",
		2, "table index is nil"},
	{"a NaN key still raises its error",
		"local t = setmetatable({}, {__newindex = function() end}) t[0 / 0] = 1",
		2, "table index is NaN"},
};

TEST(NewIndex, WritesSeeStockSemantics)
{
	for (const Case& c : kCases)
	{
		SCOPED_TRACE(c.name);
		// A state for each case, so that none sees what another left behind.
		LuaTestState L;
		VyrTest::RunResult result = RunLua(L, c.code);
		EXPECT_EQ(result.status, c.status);
		// A substring search, because an error message also carries the chunk name and line.
		EXPECT_NE(result.text.find(c.text), std::string::npos) << result.text;
	}
}

// The C API's writes take the same path.
TEST(NewIndex, SetfieldCallsTheMetamethodForAnAbsentKey)
{
	LuaTestState L;
	ASSERT_EQ(RunLua(L, "seen = '' proxy = setmetatable({}, {__newindex = function(t, k, v) seen = seen .. k .. v end})").status, 0);
	lua_getglobal(L, "proxy");
	for (int i = 0; i < 3; i++)
	{
		lua_pushinteger(L, i);
		// lua_setfield pops the value, so proxy is back on top for the next round. The key stays
		// absent, so each of the three writes reaches the metamethod.
		lua_setfield(L, -2, "x");
	}
	lua_pop(L, 1);
	EXPECT_EQ(RunLua(L, "return seen .. ' ' .. tostring(rawget(proxy, 'x'))").text, "x0x1x2 nil");
}

size_t gGrowths = 0;

// A new block comes with oldSize 0, so gGrowths counts fresh allocations as well as enlarged ones.
void* CountingAlloc(void*, void* block, size_t oldSize, size_t newSize)
{
	if (newSize == 0)
	{
		std::free(block);
		return nullptr;
	}
	if (newSize > oldSize)
	{
		gGrowths++;
	}
	return std::realloc(block, newSize);
}

// An object table with raw fields of its own, written every frame through its
// metamethod: the writes must not rehash the table.
TEST(NewIndex, MetamethodWritesDoNotGrowTheTable)
{
	lua_State* L = lua_newstate(CountingAlloc, nullptr);
	ASSERT_NE(L, nullptr);
	luaL_openlibs(L);
	// frame(10) runs ahead so that whatever the first calls allocate, such as stack space, is
	// there before counting starts.
	const char* setup =
		"local sink = 0 "
		"object = setmetatable({_proxy = true, _class = true}, {__newindex = function(t, k, v) sink = v end}) "
		"function frame(n) for i = 1, n do object.x = i object.y = i object.rotation = i object.alpha = i end end "
		"frame(10)";
	ASSERT_EQ(luaL_dostring(L, setup), 0) << lua_tostring(L, -1);
	// With the collector stopped, it cannot shrink anything that the measured call would have to
	// grow again.
	lua_gc(L, LUA_GCSTOP, 0);
	lua_getglobal(L, "frame");
	lua_pushinteger(L, 1000);
	// Reset after the function and its argument are pushed, so the count covers only the call with
	// its 4 x 1000 writes, which pass numbers and so need no memory of their own.
	gGrowths = 0;
	ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
	EXPECT_EQ(gGrowths, 0u);
	lua_close(L);
}

} // namespace

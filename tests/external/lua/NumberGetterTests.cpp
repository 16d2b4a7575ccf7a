// A C __index with a number getter: reads under string keys of tables that hold the userdata
// reach the getter without the call, everything else reaches the closure, and what the
// script reads is the same either way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;

// What the getter and the closure saw, as "g:key" and "c:key" entries.
std::string gLog;
const char kMeta[] = "numbergetter.box";

// "x" reads 7 times the boxed number, "n" is declined; the closure answers 7 times the boxed
// number for "x" as well, so that a script cannot tell the two apart.
int Getter(lua_State* L, void* block, const char* key, unsigned char* /*tag*/, lua_Number* value)
{
	gLog += "g:" + std::string(key) + " ";
	if (std::strcmp(key, "x") != 0)
	{
		return 0;
	}
	*value = 7 * *static_cast<int*>(block);
	return 1;
}

int Closure(lua_State* L)
{
	const char* key = lua_tostring(L, 2);
	gLog += "c:" + std::string(key ? key : "?") + " ";
	if (key && std::strcmp(key, "x") == 0)
	{
		lua_pushnumber(L, 7 * *static_cast<int*>(lua_touserdata(L, lua_upvalueindex(3))));
		return 1;
	}
	lua_pushliteral(L, "other");
	return 1;
}

// Globals: box (a userdata holding 6), other (a userdata with another metatable) and meta,
// whose __index is the closure with the getter.
void Open(lua_State* L)
{
	gLog.clear();
	lua_pushliteral(L, "_box");
	luaL_newmetatable(L, kMeta);
	*static_cast<int*>(lua_newuserdata(L, sizeof(int))) = 6;
	luaL_getmetatable(L, kMeta);
	lua_setmetatable(L, -2);
	lua_pushvalue(L, -1);
	lua_setglobal(L, "box");
	lua_pushcclosure(L, Closure, 3);
	ASSERT_EQ(lua_setnumbergetter(L, -1, Getter, 1, 2), 1);
	lua_setglobal(L, "index");
	*static_cast<int*>(lua_newuserdata(L, sizeof(int))) = 8;
	lua_newtable(L);
	lua_setmetatable(L, -2);
	lua_setglobal(L, "other");
	ASSERT_EQ(RunLua(L, "meta = {__index = index}").status, 0);
}

struct Case
{
	const char* name;
	const char* code;
	const char* log;
};

const Case kCases[] = {
	{"a string key goes to the getter, however the read is written",
		"local t = setmetatable({_box = box}, meta) assert(t.x == 42) assert(t['x'] + 1 == 43) "
		"local k = 'x' assert(t[k] == 42)",
		"g:x g:x g:x "},
	{"a declined read goes on to the closure", "local t = setmetatable({_box = box}, meta) assert(t.n == 'other')",
		"g:n c:n "},
	{"a number key goes to the closure", "local t = setmetatable({_box = box}, meta) assert(t[1] == 'other')", "c:1 "},
	{"a raw field is read raw", "local t = setmetatable({_box = box, x = 1}, meta) assert(t.x == 1)", ""},
	{"a table without the userdata, or with another kind, goes to the closure",
		"assert(setmetatable({}, meta).n == 'other') assert(setmetatable({_box = other}, meta).n == 'other') "
		"assert(setmetatable({_box = 7}, meta).n == 'other')",
		"c:n c:n c:n "},
	{"a table used as __index hands the read to its own metamethod",
		"local store = setmetatable({_box = box}, meta) assert(setmetatable({}, {__index = store}).x == 42)", "g:x "},
	{"a call hook sees the closure called",
		"local calls = 0 debug.sethook(function() calls = calls + 1 end, 'c') "
		"local v = setmetatable({_box = box}, meta).x debug.sethook() assert(calls > 0 and v == 42)",
		"c:x "},
	{"the read may land in the register of its own table",
		"local t = setmetatable({_box = box}, meta) t = t.x assert(t == 42)", "g:x "},
};

TEST(NumberGetter, ReadsReachTheGetterOnlyWhereTheClosureWouldGiveTheSame)
{
	for (const Case& c : kCases)
	{
		SCOPED_TRACE(c.name);
		LuaTestState L;
		Open(L);
		VyrTest::RunResult result = RunLua(L, c.code);
		ASSERT_EQ(result.status, 0) << result.text;
		EXPECT_EQ(gLog, c.log);
	}
}

TEST(NumberGetter, OnlyCClosuresWithThoseUpvaluesTakeAGetter)
{
	LuaTestState L;
	lua_pushcfunction(L, Closure);
	EXPECT_EQ(lua_setnumbergetter(L, -1, Getter, 1, 1), 0);
	lua_pushliteral(L, "k");
	lua_pushcclosure(L, Closure, 1);
	EXPECT_EQ(lua_setnumbergetter(L, -1, Getter, 1, 2), 0);
	EXPECT_EQ(lua_setnumbergetter(L, -1, Getter, 1, 1), 1);
	ASSERT_EQ(luaL_loadstring(L, "return 1"), 0);
	EXPECT_EQ(lua_setnumbergetter(L, -1, Getter, 1, 1), 0);
	lua_settop(L, 0);
}

} // namespace

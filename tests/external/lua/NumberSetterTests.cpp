// A C __newindex with a number setter: number writes under string keys to tables that hold
// the userdata reach the setter without the call, everything else reaches the closure, and
// what the script sees is the same either way.
#include <gtest/gtest.h>

#include <string>

#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;

// What the setter and the closure saw, as "s:key=value@line" and "c:key" entries.
std::string gLog;
// The setter's answer; 0 hands the write on to the closure.
int gAnswer = 1;
// The tag bytes the setter found, each then set to 42.
std::string gTags;
const char kMeta[] = "numbersetter.box";

int Setter(lua_State* L, void* block, const char* key, unsigned char* tag, lua_Number value, const void* caller, int line)
{
	// The writer and line given are the ones the stack shows.
	int stackLine = 0;
	const void* stackCaller = lua_getcallerline(L, 0, &stackLine);
	if (caller != stackCaller || line != (stackCaller ? stackLine : 0))
	{
		gLog += "wrong writer ";
	}
	gTags += std::to_string(*tag) + " ";
	*tag = 42;
	gLog += "s:" + std::string(key) + "=" + std::to_string(int(value)) + "@" + std::to_string(line) + ":" +
		std::to_string(*static_cast<int*>(block)) + " ";
	return gAnswer;
}

int Closure(lua_State* L)
{
	gLog += "c:" + std::string(luaL_checkstring(L, 2)) + " ";
	return 0;
}

// Globals: newindex (the closure), box (a userdata holding 7, with the checked metatable),
// other (a userdata with another metatable) and meta, a metatable using newindex.
void Open(lua_State* L)
{
	gLog.clear();
	gTags.clear();
	gAnswer = 1;
	lua_pushliteral(L, "_box");
	luaL_newmetatable(L, kMeta);
	lua_pushcclosure(L, Closure, 2);
	ASSERT_EQ(lua_setnumbersetter(L, -1, Setter, 1, 2), 1);
	lua_setglobal(L, "newindex");
	*static_cast<int*>(lua_newuserdata(L, sizeof(int))) = 7;
	luaL_getmetatable(L, kMeta);
	lua_setmetatable(L, -2);
	lua_setglobal(L, "box");
	*static_cast<int*>(lua_newuserdata(L, sizeof(int))) = 8;
	lua_newtable(L);
	lua_setmetatable(L, -2);
	lua_setglobal(L, "other");
	ASSERT_EQ(RunLua(L, "meta = {__newindex = newindex}").status, 0);
}

struct Case
{
	const char* name;
	const char* code;
	const char* log;
};

const Case kCases[] = {
	{"a number under a string key goes to the setter, in the writing line",
		"local t = setmetatable({_box = box}, meta)\nt.x = 3\nt['y'] = 4.5", "s:x=3@2:7 s:y=4@3:7 "},
	{"other values and keys go to the closure",
		"local t = setmetatable({_box = box}, meta) t.x = '3' t.y = true t[1] = 2 t.z = nil", "c:x c:y c:1 c:z "},
	{"a raw field is written raw", "local t = setmetatable({_box = box, x = 1}, meta) t.x = 2 assert(rawget(t, 'x') == 2)",
		""},
	{"a table without the userdata, or with another kind, goes to the closure",
		"setmetatable({}, meta).x = 1 setmetatable({_box = other}, meta).x = 1 setmetatable({_box = 7}, meta).x = 1",
		"c:x c:x c:x "},
	{"a table used as __newindex hands the write to its own metamethod",
		"local store = setmetatable({_box = box}, meta) setmetatable({}, {__newindex = store}).w = 5", "s:w=5@1:7 "},
	{"a call hook sees the closure called",
		"local calls = 0 debug.sethook(function() calls = calls + 1 end, 'c') "
		"setmetatable({_box = box}, meta).x = 1 debug.sethook() assert(calls > 0)",
		"c:x "},
	{"a Lua __newindex is only ever called", "local t = setmetatable({_box = box}, {__newindex = function() end}) t.x = 1",
		""},
};

TEST(NumberSetter, WritesReachTheSetterOnlyWhereTheClosureWouldSeeTheSame)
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

TEST(NumberSetter, ADeclinedWriteGoesOnToTheClosure)
{
	LuaTestState L;
	Open(L);
	gAnswer = 0;
	ASSERT_EQ(RunLua(L, "setmetatable({_box = box}, meta).x = 1").status, 0);
	EXPECT_EQ(gLog, "s:x=1@1:7 c:x ");
}

// A write made by C code, not by a Lua function, names no writer.
TEST(NumberSetter, AWriteFromCNamesNoWriter)
{
	LuaTestState L;
	Open(L);
	ASSERT_EQ(RunLua(L, "t = setmetatable({_box = box}, meta)").status, 0);
	lua_getglobal(L, "t");
	lua_pushnumber(L, 6);
	lua_setfield(L, -2, "x");
	lua_pop(L, 1);
	EXPECT_EQ(gLog, "s:x=6@0:7 ");
}

// The tag byte belongs to the key's string: every write under that string sees what the
// last one left, and a string made anew starts at 0.
TEST(NumberSetter, TheKeysTagStaysWithItsString)
{
	LuaTestState L;
	Open(L);
	ASSERT_EQ(RunLua(L, "local t = setmetatable({_box = box}, meta) t.x = 1 t.x = 2 t.y = 3 t['x'] = 4 "
						"t[string.rep('z', 40) .. '1'] = 5")
				  .status,
		0);
	EXPECT_EQ(gTags, "0 42 0 42 0 ");
}

// The upvalues are read at each write, so a C caller that changes them is followed.
TEST(NumberSetter, AChangedKeyUpvalueIsCheckedNotTrusted)
{
	LuaTestState L;
	Open(L);
	lua_getglobal(L, "newindex");
	lua_pushinteger(L, 42);
	ASSERT_NE(lua_setupvalue(L, -2, 1), nullptr);
	lua_pop(L, 1);
	ASSERT_EQ(RunLua(L, "setmetatable({_box = box}, meta).x = 1").status, 0);
	EXPECT_EQ(gLog, "c:x ");
}

// Errors of the ordinary call keep their place: the setter never sees a write that fails.
TEST(NumberSetter, ErrorsOfTheClosureNameTheWritingLine)
{
	LuaTestState L;
	Open(L);
	VyrTest::RunResult result = RunLua(L, "local t = setmetatable({_box = box}, meta)\nt[{}] = 1");
	EXPECT_NE(result.status, 0);
	EXPECT_NE(result.text.find(":2:"), std::string::npos) << result.text;
	EXPECT_EQ(gLog, "");
}

TEST(NumberSetter, OnlyCClosuresWithThoseUpvaluesTakeASetter)
{
	LuaTestState L;
	lua_pushcfunction(L, Closure);
	EXPECT_EQ(lua_setnumbersetter(L, -1, Setter, 1, 1), 0);
	lua_pushliteral(L, "k");
	lua_pushcclosure(L, Closure, 1);
	EXPECT_EQ(lua_setnumbersetter(L, -1, Setter, 1, 2), 0);
	EXPECT_EQ(lua_setnumbersetter(L, -1, Setter, 0, 1), 0);
	EXPECT_EQ(lua_setnumbersetter(L, -1, Setter, 1, 1), 1);
	ASSERT_EQ(luaL_loadstring(L, "return 1"), 0);
	EXPECT_EQ(lua_setnumbersetter(L, -1, Setter, 1, 1), 0);
	lua_pushnumber(L, 1);
	EXPECT_EQ(lua_setnumbersetter(L, -1, Setter, 1, 1), 0);
	lua_settop(L, 0);
}

} // namespace

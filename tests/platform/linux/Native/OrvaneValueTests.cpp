// The plug-in interface's native values, used as a plug-in uses them: through the SDK's
// C functions alone.
#include "orvane/OrvaneValue.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks both directions between Lua tables and native values. One test turns a table into a
// dictionary and reads it back; the other builds values natively, pushes them into Lua and lets a
// script compare them. Every test gets its own Lua state, opened in SetUp and closed in TearDown.
// A value tree is released once through its outermost dictionary, and entries found inside are
// only read before that.
class OrvaneValueTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		L = luaL_newstate();
		luaL_openlibs(L);
	}
	void TearDown() override { lua_close(L); }

	std::string Text(const OrvaneValue* value)
	{
		size_t length = 0;
		// The length comes from the call, not from a terminator, so a string with a zero byte
		// inside compares whole.
		const char* bytes = OrvaneValueGetBytes(value, &length);
		return bytes != nullptr ? std::string(bytes, length) : "(none)";
	}

	lua_State* L = nullptr;
};

TEST_F(OrvaneValueTest, ATableBecomesADictionaryOnlyAtAPositiveIndex)
{
	// The doubled backslash leaves the zero byte to Lua's own escape; a real one here would end
	// the C string and cut the chunk short.
	ASSERT_EQ(0, luaL_dostring(L, "return { a = 1, b = true, c = 'text\\0more', d = { 'x', 'y' }, [7] = false, f = print }"));
	// The table is alone on the stack, so -1 and 1 name the same slot; only the form of the index
	// differs.
	EXPECT_EQ(nullptr, OrvaneLuaCreateDictionary(L, -1));
	EXPECT_EQ(nullptr, OrvaneLuaCreateDictionary(L, 0));
	lua_pushnumber(L, 3);
	EXPECT_EQ(nullptr, OrvaneLuaCreateDictionary(L, 2)) << "a number is no table";
	lua_pop(L, 1);

	OrvaneValue* dictionary = OrvaneLuaCreateDictionary(L, 1);
	ASSERT_NE(nullptr, dictionary);
	EXPECT_EQ(kOrvaneValueDictionary, OrvaneValueGetKind(dictionary));
	// Of six entries only f is dropped; the one under the number key 7 still counts.
	EXPECT_EQ(5u, OrvaneValueGetCount(dictionary)) << "the function is left out";
	EXPECT_EQ(1.0, OrvaneValueGetNumber(OrvaneValueFind(dictionary, "a")));
	EXPECT_EQ(kOrvaneValueBoolean, OrvaneValueGetKind(OrvaneValueFind(dictionary, "b")));
	EXPECT_EQ(std::string("text\0more", 9), Text(OrvaneValueFind(dictionary, "c")));
	const OrvaneValue* d = OrvaneValueFind(dictionary, "d");
	ASSERT_EQ(kOrvaneValueDictionary, OrvaneValueGetKind(d)) << "tables never become arrays";
	ASSERT_EQ(2u, OrvaneValueGetCount(d));
	EXPECT_EQ(kOrvaneValueNumber, OrvaneValueGetKind(OrvaneValueGetKey(d, 0)));
	EXPECT_EQ(nullptr, OrvaneValueFind(dictionary, "f"));
	// Elements count from 0, so with five entries index 5 is the first past the end.
	EXPECT_EQ(nullptr, OrvaneValueGetElement(dictionary, 5));
	EXPECT_EQ(nullptr, OrvaneValueGetKey(d, 2));
	OrvaneValueRelease(dictionary);
}

TEST_F(OrvaneValueTest, BuiltValuesPushAsLuaValues)
{
	OrvaneValue* dictionary = OrvaneValueNewDictionary();
	EXPECT_EQ(1, OrvaneValueSet(dictionary, "n", OrvaneValueNewNumber(1)));
	EXPECT_EQ(1, OrvaneValueSet(dictionary, "t", OrvaneValueNewBoolean(1)));
	EXPECT_EQ(1, OrvaneValueSet(dictionary, "n", OrvaneValueNewNumber(2))) << "a key is set once";
	OrvaneValue* list = OrvaneValueNewArray();
	EXPECT_EQ(1, OrvaneValueAppend(list, OrvaneValueNewString("one", 3)));
	EXPECT_EQ(1, OrvaneValueAppend(list, OrvaneValueNewNumber(2)));
	EXPECT_EQ(1, OrvaneValueSet(dictionary, "list", list));
	EXPECT_EQ(0, OrvaneValueAppend(dictionary, OrvaneValueNewNumber(3))) << "a dictionary is no array";
	EXPECT_EQ(0, OrvaneValueSet(nullptr, "x", OrvaneValueNewNumber(3)));
	// n, t and list: setting n again replaced its value and added no entry, and the refused append
	// added none.
	EXPECT_EQ(3u, OrvaneValueGetCount(dictionary));

	ASSERT_EQ(1, OrvaneLuaPushValue(L, dictionary));
	lua_setglobal(L, "pushed");
	// Lua sees the array from index 1, and n reads 2, the value set last.
	ASSERT_EQ(0, luaL_dostring(L, "return pushed.n == 2 and pushed.t == true and pushed.list[1] == 'one' "
								  "and pushed.list[2] == 2 and #pushed.list == 2"));
	EXPECT_TRUE(lua_toboolean(L, -1));
	EXPECT_EQ(0, OrvaneLuaPushValue(L, nullptr));
	OrvaneValueRelease(dictionary);
	OrvaneValueRelease(nullptr);
}

} // namespace

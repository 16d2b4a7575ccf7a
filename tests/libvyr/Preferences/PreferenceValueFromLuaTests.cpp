/*
 * Checks how a Lua stack slot becomes a preference value. The fixture gives each test a fresh Lua
 * state; the test pushes values and converts them by positive or negative index. Booleans, numbers
 * and strings succeed, while nil, tables, functions, user data, threads and bad indexes fail with
 * a fixed message.
 */
#include "PreferenceValuePrinting.h"
#include "Preferences/Vyr_PreferenceValue.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Vyr::PreferenceValue;

int NoOp(lua_State*)
{
	return 0;
}

class PreferenceValueFromLuaTest : public ::testing::Test
{
protected:
	void SetUp() override { L = luaL_newstate(); }
	void TearDown() override { lua_close(L); }

	lua_State* L = nullptr;
};

TEST_F(PreferenceValueFromLuaTest, StorableValues)
{
	lua_pushboolean(L, 1);
	lua_pushnumber(L, 2.5);
	// The explicit length keeps the byte after the embedded zero; a copy that stopped at the zero
	// would hold only "a".
	lua_pushlstring(L, "a\0b", 3);
	lua_pushliteral(L, "");

	EXPECT_EQ(PreferenceValue::From(L, 1).GetValue(), PreferenceValue(true));
	const auto number = PreferenceValue::From(L, 2);
	EXPECT_EQ(number.GetValue().GetType(), PreferenceValue::kTypeFloatDouble);
	EXPECT_EQ(number.GetValue(), PreferenceValue(2.5));
	EXPECT_EQ(*PreferenceValue::From(L, -2).GetValue().ToString().GetValue(), std::string("a\0b", 3));
	const auto empty = PreferenceValue::From(L, -1);
	ASSERT_TRUE(empty.HasSucceeded());
	EXPECT_EQ(empty.GetValue(), PreferenceValue(""));
	// Four values were pushed and four remain, so converting leaves the stack balanced.
	EXPECT_EQ(lua_gettop(L), 4);
}

TEST_F(PreferenceValueFromLuaTest, ValuesThatCannotBeStored)
{
	lua_pushnil(L);
	lua_newtable(L);
	lua_pushcfunction(L, NoOp);
	lua_pushlightuserdata(L, this);
	lua_newuserdata(L, 8);
	lua_newthread(L);
	struct Case
	{
		int index;
		const char* message;
	};
	// Six values are on the stack, so 7 is one past the top, -7 is one below the bottom, and 0
	// names no slot.
	const Case cases[] = {
		{1, "You cannot store nil to a preference."},
		{2, "You cannot store a Lua table to a preference."},
		{3, "You cannot store a Lua function to a preference."},
		{4, "You cannot store Lua \"user data\" to a preference."},
		{5, "You cannot store Lua \"user data\" to a preference."},
		{6, "You cannot store a Lua thread to a preference."},
		{7, "Invalid Lua stack index."},
		{0, "Invalid Lua stack index."},
		{-7, "Invalid Lua stack index."},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.index);
		const auto result = PreferenceValue::From(L, c.index);
		EXPECT_TRUE(result.HasFailed());
		EXPECT_STREQ(result.GetMessage(), c.message);
		// A failed result still hands out a value, equal to a default-constructed one.
		EXPECT_EQ(result.GetValue(), PreferenceValue());
	}
	EXPECT_STREQ(PreferenceValue::From(nullptr, 1).GetMessage(), "Lua state pointer is null.");
}

} // namespace

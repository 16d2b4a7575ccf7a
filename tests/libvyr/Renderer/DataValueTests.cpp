// Lua tables captured as data value trees.

#include "Renderer/Vyr_DataValue.h"

#include <gtest/gtest.h>

#include <memory>

extern "C"
{
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

using Vyr::DataValue;
using Vyr::DictionaryValue;

namespace
{

class DataValueTest : public ::testing::Test
{
protected:
	DataValueTest() :
		L(luaL_newstate())
	{
	}
	~DataValueTest() override { lua_close(L); }

	// Runs a chunk, builds a tree from the table it leaves on top of the stack, then pops that
	// table. Tests read the tree after the pop, so it must not depend on the table's stack slot.
	std::unique_ptr<DictionaryValue> Capture(const char* chunk)
	{
		EXPECT_EQ(0, luaL_dostring(L, chunk)) << lua_tostring(L, -1);
		auto value = std::make_unique<DictionaryValue>(L, -1);
		lua_pop(L, 1);
		return value;
	}

	lua_State* L;
};

TEST_F(DataValueTest, NumberKeysBecomeTextThatNeverCollides)
{
	// This nil is a marker below the captured table: a height of 1 at the end shows that capturing
	// removed neither too much nor too little.
	lua_pushnil(L);
	auto captured = Capture("return { [1] = 'a', [2.5] = 'b', [1234567] = 'c', [1234568] = 'd', [0.1] = 'e' }");
	DictionaryValue& value = *captured;
	const std::vector<std::string> keys = value.GetKeys();
	// Keys come back in text order, so "1234567" precedes "2.5". With six significant digits,
	// 1234567 and 1234568 would both become 1.23457e+06 and one entry would be lost.
	EXPECT_EQ((std::vector<std::string>{"0.1", "1", "1234567", "1234568", "2.5"}), keys);
	EXPECT_EQ("d", DataValue::GetString(value.GetValueForKey("1234568")));
	EXPECT_EQ(1, lua_gettop(L)) << "the stack is left as it was";
}

TEST_F(DataValueTest, KindsNestingAndSkippedValues)
{
	auto captured = Capture(
		"return { flag = true, n = 3, s = 'x', [''] = 'skipped', f = print,"
		" a = { b = { c = { d = 'deep' } } } }");
	DictionaryValue& value = *captured;
	ASSERT_NE(nullptr, value.GetValueForKey("flag"));
	EXPECT_EQ(DataValue::kBoolean, value.GetValueForKey("flag")->GetKind());
	EXPECT_EQ(3.0, static_cast<Vyr::NumberValue*>(value.GetValueForKey("n"))->GetValue());
	// Asking a number for its string gives an empty string, not the digits.
	EXPECT_EQ("", DataValue::GetString(value.GetValueForKey("n")));
	// The entry with an empty key and the function value were left out of the tree, so both
	// lookups give null.
	EXPECT_EQ(nullptr, value.GetValueForKey(""));
	EXPECT_EQ(nullptr, value.GetValueForKey("f"));

	auto* a = static_cast<DictionaryValue*>(value.GetValueForKey("a"));
	auto* b = static_cast<DictionaryValue*>(a->GetValueForKey("b"));
	auto* c = static_cast<DictionaryValue*>(b->GetValueForKey("c"));
	EXPECT_EQ("deep", DataValue::GetString(c->GetValueForKey("d")));

	std::unique_ptr<DataValue> clone(value.Clone());
	auto* cloneA = static_cast<DictionaryValue*>(static_cast<DictionaryValue*>(clone.get())->GetValueForKey("a"));
	// The clone has its own nested nodes, so deleting one tree does not delete the other's
	// children.
	EXPECT_NE(a, cloneA);
}

TEST_F(DataValueTest, AMissingKeyIsEnteredEmptyOnce)
{
	DictionaryValue value;
	// A lookup is not read-only: the first miss enters the key with a null value, and the second
	// finds that entry, which leaves one key.
	EXPECT_EQ(nullptr, value.GetValueForKey("missing"));
	EXPECT_EQ(nullptr, value.GetValueForKey("missing"));
	EXPECT_EQ(1u, value.GetKeys().size());
	value.Insert("missing", new Vyr::BooleanValue(false));
	// Inserting under an existing key replaces its value, so true is read back.
	value.Insert("missing", new Vyr::BooleanValue(true));
	EXPECT_TRUE(static_cast<Vyr::BooleanValue*>(value.GetValueForKey("missing"))->GetValue());
}

TEST_F(DataValueTest, ATableThatHoldsItselfIsCapturedToALimit)
{
	auto captured = Capture("local t = { name = 'loop' }; t.self = t; return t");
	int depth = 0;
	DictionaryValue* level = captured.get();
	// Each level is a separate copy of the same Lua table. The walk ends where "self" gives null,
	// and the test accepts 11 to 99 levels without fixing the exact limit.
	while (level && level->GetValueForKey("self"))
	{
		level = static_cast<DictionaryValue*>(level->GetValueForKey("self"));
		++depth;
	}
	EXPECT_GT(depth, 10);
	EXPECT_LT(depth, 100);
}

} // namespace

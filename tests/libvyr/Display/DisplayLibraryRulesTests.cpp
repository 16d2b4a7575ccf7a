// The colour-argument rules of the display library, its constants, and constant proxies.

#include "DisplayFixture.h"

#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Lua/Vyr_FilePath.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxyConstant.h"
#include "Lua/Vyr_LuaProxyVTable.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Checks the display library from both sides: C++ calls its colour and constant helpers on values
// that small Lua chunks push, and Lua scripts assert on groups, masks and proxies. All tests share
// a fixture whose game has no config.lua and an empty main.lua. Push() puts a chunk's results on
// the game's Lua stack; the table-driven tests note the stack height first and restore it after
// each case, so the cases stay independent.
class DisplayLibraryRules : public ::testing::Test
{
protected:
	// A fatal failure here keeps the test body from running on a game that did not load.
	void SetUp() override { ASSERT_EQ(0, game.loadResult); }

	// Pushes the values of the chunk "return ..." and answers the index of the first.
	int Push(const char* values)
	{
		lua_State* L = game.L();
		// An absolute index, so it stays right while further values are pushed. The caller has to
		// take the values off again.
		int first = lua_gettop(L) + 1;
		EXPECT_EQ(0, luaL_dostring(L, (std::string("return ") + values).c_str())) << values;
		return first;
	}

	VyrTest::DisplayGame game{""};
};

TEST_F(DisplayLibraryRules, ColourArgumentsPackAsTheirFormsSay)
{
	// The packed value holds alpha in the top byte, then blue, green and red. One number is grey,
	// two are grey and alpha, three are red, green and blue, and four add alpha. Fractions are
	// clamped to 0..1 and truncated after scaling: 0.5 * 255 = 127.5 gives 0x7F, and NaN gives 0.
	const struct
	{
		const char* arguments;
		// Byte arguments wrap instead of being clamped: 256 + 16 keeps its low eight bits, 0x10,
		// and -1 becomes 0xFF.
		bool isBytes;
		uint32_t packed;
	} cases[] = {
		{"0.5", false, 0xFF7F7F7F},
		{"1, 0.5", false, 0x7FFFFFFF},
		{"1, 0, 0", false, 0xFF0000FF},
		{"0, 1, 0, 0", false, 0x0000FF00},
		{"2, -1, 0.25, 5", false, 0xFF3F00FF},
		{"0/0, 0, 0", false, 0xFF000000},
		{"128", true, 0xFF808080},
		{"255, 0, 256 + 16, 64", true, 0x401000FF},
		{"-1, 1, 2", true, 0xFF0201FF},
	};
	lua_State* L = game.L();
	for (const auto& c : cases)
	{
		int top = lua_gettop(L);
		int first = Push(c.arguments);
		EXPECT_EQ(c.packed, Vyr::LuaLibDisplay::ToColorArg(L, first, c.isBytes)) << c.arguments;
		lua_settop(L, top);
	}
}

TEST_F(DisplayLibraryRules, ColourTablesReadOneToFourNumbersAndAnEmptyOneChangesNothing)
{
	const struct
	{
		const char* table;
		uint32_t packed;
	} cases[] = {
		{"{ 0.5 }", 0xFF7F7F7F},
		{"{ 1, 0 }", 0x00FFFFFF},
		{"{ 0, 0, 1 }", 0xFFFF0000},
		{"{ 1, 1, 0, 0.5 }", 0x7F00FFFF},
		{"{ }", 0x12345678},
		{"'not a table'", 0x12345678},
	};
	lua_State* L = game.L();
	for (const auto& c : cases)
	{
		int top = lua_gettop(L);
		int index = Push(c.table);
		// A recognisable start value, so the cases for an empty table and a non-table can show
		// that the colour was left untouched.
		uint32_t color = 0x12345678;
		Vyr::LuaLibDisplay::ReadColorTable(L, index, color);
		EXPECT_EQ(c.packed, color) << c.table;
		// Only the value pushed by the test may remain; the numbers read from the table must be
		// popped again.
		EXPECT_EQ(top + 1, lua_gettop(L)) << c.table;
		lua_settop(L, top);
	}
}

TEST_F(DisplayLibraryRules, ConstantsAreDistinctAddressesOfTheirFamilies)
{
	lua_State* L = game.L();
	const char* const names[] = {"HiddenStatusBar", "DefaultStatusBar", "TranslucentStatusBar", "DarkStatusBar",
		"LightTransparentStatusBar", "DarkTransparentStatusBar"};
	for (int i = 0; i < 6; ++i)
	{
		ASSERT_EQ(0, luaL_dostring(L, (std::string("return display.") + names[i]).c_str()));
		// A constant's address is tied to its place in names, so reordering that list breaks the
		// comparison.
		EXPECT_EQ(Vyr::UserdataForEnum(Vyr::LuaLibDisplay::StatusBarBase(), i), lua_touserdata(L, -1)) << names[i];
		lua_pop(L, 1);
	}
	ASSERT_EQ(0, luaL_dostring(L, "return display.CenterLeftReferencePoint"));
	EXPECT_EQ(8, Vyr::EnumForUserdata(Vyr::LuaLibDisplay::ReferencePointsBase(), lua_touserdata(L, -1), 9, 0));
	lua_pop(L, 1);
	ASSERT_EQ(0, luaL_dostring(L, "return display.name, display.version, display.revision"));
	EXPECT_STREQ("display", lua_tostring(L, -3));
	EXPECT_EQ(1, lua_tointeger(L, -2));
	EXPECT_EQ(1, lua_tointeger(L, -1));
	lua_pop(L, 3);
}

TEST_F(DisplayLibraryRules, AFilePathKeepsItsNameAndDirectoryAndMasksTakeOnlyFilePaths)
{
	lua_State* L = game.L();
	Vyr::FilePath::InitializeMetatable(L);
	// A null name is accepted and reads back as an empty one, while the directory is kept.
	Vyr::FilePath::Push(L, nullptr, 3);
	Vyr::FilePath& unnamed = Vyr::FilePath::Check(L, -1);
	EXPECT_EQ("", unnamed.GetFileName());
	EXPECT_EQ(3, unnamed.GetBaseDirectory());
	lua_setglobal(L, "unnamed");
	Vyr::FilePath::Push(L, "mask.png", 0);
	EXPECT_EQ("mask.png", Vyr::FilePath::Check(L, -1).GetFileName());
	lua_setglobal(L, "mask");
	// io.stdout is a userdata too, so its rejection shows that setMask checks the kind of userdata
	// and not just the Lua type. The chunk ends by dropping both paths and collecting, so the
	// reference unnamed must not be used after it.
	EXPECT_EQ(0, luaL_dostring(L, R"(
		local g = display.newGroup()
		g:setMask(mask)
		g:setMask(nil)
		local ok, message = pcall(g.setMask, g, io.stdout)
		assert(not ok and message:find("FilePath expected, got userdata", 1, true), message)
		g:removeSelf()
		unnamed, mask = nil, nil
		collectgarbage()
	)")) << lua_tostring(L, -1);
}

// Answers 42 for the key "answer", and only when the owner is the shared dummy, so a proxy that
// passed another owner would read nil. The null check comes first because strcmp needs a real
// string.
class AnswerTable : public Vyr::LuaProxyVTable
{
public:
	int ValueForKey(lua_State* L, const Vyr::LuaProxyOwner& owner, const char* key) const override
	{
		if (!key || std::strcmp(key, "answer") != 0 || &owner != &Vyr::LuaProxyOwner::Dummy())
		{
			return 0;
		}
		lua_pushinteger(L, 42);
		return 1;
	}
	bool SetValueForKey(lua_State*, Vyr::LuaProxyOwner&, const char*, int) const override { return false; }
	const Vyr::LuaProxyVTable& Parent() const override { return *this; }
};

TEST_F(DisplayLibraryRules, AConstantProxyAnswersThroughItsTableWithTheDummyOwner)
{
	// Static so that it outlives the proxy, which goes away only when Lua collects it.
	static const AnswerTable sTable;
	lua_State* L = game.L();
	(new Vyr::LuaProxyConstant(L, sTable))->Push(L);
	lua_setglobal(L, "constant");
	EXPECT_EQ(0, luaL_dostring(L, R"(
		assert(constant.answer == 42)
		assert(constant.question == nil)
		assert(constant[1] == nil)
		constant = nil
		collectgarbage()
	)")) << lua_tostring(L, -1);
}

} // namespace

// An insert index is truncated; one past the ends, huge or NaN is out of range (a warning) and
// the child still goes in at an end, with no undefined conversion on the way.
TEST_F(DisplayLibraryRules, GroupInsertIndicesOfAnySizeLandAtAPlaceInTheGroup)
{
	// Run() answers an empty string on success, so a failed Lua assert shows its message in the
	// comparison. An index of 1.9 must land at 1; cases with nil only have to end up in the group.
	// Two first children and six inserts make the final 8.
	EXPECT_EQ("", game.Run(R"(
		local g = display.newGroup()
		local a, b = display.newGroup(), display.newGroup()
		g:insert(a)
		g:insert(b)
		local function at(child)
			for i = 1, g.numChildren do
				if g[i] == child then return i end
			end
		end
		for _, case in ipairs({ { 1.9, 1 }, { 2, 2 }, { 0/0, nil }, { 1e308, nil }, { -1e308, nil }, { -3, nil } }) do
			local c = display.newGroup()
			g:insert(case[1], c)
			assert(c.parent == g, "inserted at " .. tostring(case[1]))
			assert(case[2] == nil or at(c) == case[2], "placed at " .. tostring(case[1]))
		end
		assert(g.numChildren == 8)
	)"));
}

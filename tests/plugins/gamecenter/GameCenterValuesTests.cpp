// The plug-in's conversions: argument texts, outcome and error words, the next participant,
// file names from identifiers and JSON both ways.
#include "Vyr_GameCenterValues.h"

#include "lauxlib.h"
#include "lualib.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvane::gamecenterValues;
using namespace Kit::Games;

// Owns a plain Lua state with the standard libraries for one test and closes it on leaving. The
// tests below hand chunk results to the conversions by stack index and pop them afterwards, so
// that each step starts from a known stack.
class LuaState
{
public:
	LuaState() :
		L(luaL_newstate())
	{
		luaL_openlibs(L);
	}
	~LuaState() { lua_close(L); }
	lua_State* const L;
};

TEST(GameCenterValues, ArgumentsAsText)
{
	LuaState lua;
	// Numbers come out as Lua writes them, and strings keep their zeros: '007' is not read as a
	// number. Values that are neither give no text at all. The case with a zero byte needs the
	// explicit length 3, or the expected text would end after the a.
	const struct
	{
		const char* chunk;
		std::optional<std::string> text;
	} kCases[] = {
		{"return 5", "5"},
		{"return 0.5", "0.5"},
		{"return '007'", "007"},
		{"return 1e20", "1e+20"},
		{"return 'a\\0b'", std::string("a\0b", 3)},
		{"return nil", std::nullopt},
		{"return {}", std::nullopt},
	};
	for (const auto& c : kCases)
	{
		ASSERT_EQ(0, luaL_dostring(lua.L, c.chunk));
		EXPECT_EQ(c.text, Vyr::ToNSStringArg(lua.L, -1)) << c.chunk;
		lua_pop(lua.L, 1);
	}
}

TEST(GameCenterValues, OutcomeWords)
{
	EXPECT_STREQ("timeExpired", OutcomeWord(5));
	// The custom range is matched by this one value; 0xFF0001 is already unknown and gives "none".
	EXPECT_STREQ("customRange", OutcomeWord(0xFF0000));
	EXPECT_STREQ("none", OutcomeWord(0xFF0001));
	EXPECT_STREQ("none", OutcomeWord(0));
	// Each of these outcomes must survive the way to its word and back.
	for (int outcome : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF0000})
	{
		EXPECT_EQ(outcome, OutcomeFromWord(std::string(OutcomeWord(outcome))));
	}
	// Words are compared with their case, so "Won" is as unknown as a missing word.
	EXPECT_EQ(outcomeNone, OutcomeFromWord(std::string("Won")));
	EXPECT_EQ(outcomeNone, OutcomeFromWord(std::string("none")));
	EXPECT_EQ(outcomeNone, OutcomeFromWord(std::nullopt));
	EXPECT_STREQ("matching", MatchStatusWord(3));
	EXPECT_STREQ("unknown", MatchStatusWord(7));
	EXPECT_STREQ("invalid", ChallengeStateWord(9));
}

TEST(GameCenterValues, PackageErrors)
{
	// The same message is passed in for every code, so the rows show which codes replace it: 1 to
	// 4 have fixed texts, while 7 and 0 let the message through with the status "other error".
	const struct
	{
		int code;
		const char* error;
		const char* status;
	} kCases[] = {
		{1, "unknown error", "error"},
		{2, "unable to access gamecenter", "error"},
		{3, "feature not available", "error"},
		{4, "internet not available", "error"},
		{7, "The moon is down.", "other error"},
		{0, "The moon is down.", "other error"},
	};
	for (const auto& c : kCases)
	{
		const PackageError event = PackageErrorFor(Error{c.code, "The moon is down."});
		EXPECT_EQ(c.error, event.error) << c.code;
		EXPECT_STREQ(c.status, event.status) << c.code;
	}
}

TEST(GameCenterValues, NextParticipant)
{
	// Builds a match from outcomes alone; the players stay empty, as the order of turns does not
	// depend on who they are.
	const auto match = [](std::vector<int> outcomes, int current)
	{
		TurnBasedMatch m;
		for (int outcome : outcomes)
		{
			m.participants.push_back({Player{}, outcome});
		}
		m.currentIndex = current;
		return m;
	};
	// The search starts after the current participant, wraps round and skips those who quit. With
	// {0, 0, quit} and current 1, index 2 is skipped and 0 is next. Someone who has won is not
	// skipped. If nobody else is left the current one stays, and an empty match keeps -1.
	const struct
	{
		std::vector<int> outcomes;
		int current;
		int next;
	} kCases[] = {
		{{0, 0}, 0, 1},
		{{0, 0}, 1, 0},
		{{0, 0, outcomeQuit}, 1, 0},
		{{outcomeQuit, 0, outcomeQuit}, 1, 1},
		{{0, outcomeWon, 0}, 0, 1},
		{{0}, 0, 0},
		{{}, -1, -1},
	};
	for (const auto& c : kCases)
	{
		EXPECT_EQ(c.next, NextParticipant(match(c.outcomes, c.current))) << c.current;
	}
}

TEST(GameCenterValues, FileNamesStayInTheirFolder)
{
	// Separators, backslashes and spaces each become one underscore, while dots and colons stay,
	// so "/absolute" gives "_absolute".
	const struct
	{
		const char* identifier;
		const char* name;
	} kCases[] = {
		{"G:12ab", "G:12ab"},
		{"../../etc/passwd", ".._.._etc_passwd"},
		{"/absolute", "_absolute"},
		{"a\\b c", "a_b_c"},
		{"..", ".."},
	};
	for (const auto& c : kCases)
	{
		EXPECT_EQ(c.name, SafeFileName(c.identifier));
	}
	// Kept out of the table because its C strings would end at the zero byte.
	EXPECT_EQ("a_b", SafeFileName(std::string("a\0b", 3)));
}

TEST(GameCenterValues, AccessPointInContentUnits)
{
	// A screen 390 units wide showing 320 content units: x and width scale by 320/390.
	const Frame leading = AccessPointFrame("topLeading", 390, 844, 320, 568);
	// The button is 48 units wide with a margin of 8, so x is 8 * 320 / 390, about 6.56. Heights
	// scale by their own ratio, 568/844.
	EXPECT_DOUBLE_EQ(8 * 320.0 / 390, leading.x);
	EXPECT_DOUBLE_EQ(8 * 568.0 / 844, leading.y);
	EXPECT_DOUBLE_EQ(48 * 320.0 / 390, leading.width);
	EXPECT_DOUBLE_EQ(48 * 568.0 / 844, leading.height);
	const Frame trailing = AccessPointFrame("bottomTrailing", 390, 844, 320, 568);
	// The trailing edge takes off margin and width together, 8 + 48 = 56: 334 * 320 / 390 is about
	// 274.05.
	EXPECT_DOUBLE_EQ((390 - 56) * 320.0 / 390, trailing.x);
	EXPECT_DOUBLE_EQ((844 - 56) * 568.0 / 844, trailing.y);
	// A screen of size zero would otherwise be a divisor.
	const Frame none = AccessPointFrame("topLeading", 0, 0, 320, 568);
	EXPECT_EQ(0, none.width) << "no screen, no frame";
}

TEST(GameCenterValues, JSONBothWays)
{
	LuaState lua;
	// Holds what JSON cannot carry directly: a function, which is dropped, a numeric key, which
	// returns as the string '2', and a reference to itself, which must not recurse without end.
	ASSERT_EQ(0, luaL_dostring(lua.L, "local t = {score = 3, name = 'x', on = true, nested = {a = 1.5}, f = print, [2] = 'two'} t.self = t return t"));
	const std::string json = TableToJSON(lua.L, -1);
	lua_pop(lua.L, 1);
	ASSERT_TRUE(PushJSON(lua.L, json)) << json;
	lua_setglobal(lua.L, "back");
	ASSERT_EQ(0, luaL_dostring(lua.L, "return back.score == 3 and back.name == 'x' and back.on == true and back.nested.a == 1.5 and back.f == nil and back['2'] == 'two' and type(back.self) == 'table'"));
	EXPECT_TRUE(lua_toboolean(lua.L, -1)) << json;
	lua_pop(lua.L, 1);
	EXPECT_NE(std::string::npos, json.find("\n")) << "pretty-printed";
	// A refused text must leave the stack as it was; "null" counts as refused too.
	const int top = lua_gettop(lua.L);
	for (const char* nothing : {"", "not json", "null", "{"})
	{
		EXPECT_FALSE(PushJSON(lua.L, nothing)) << nothing;
	}
	EXPECT_EQ(top, lua_gettop(lua.L));
	ASSERT_TRUE(PushJSON(lua.L, "42"));
	EXPECT_EQ(42, lua_tonumber(lua.L, -1)) << "a top-level scalar";
	lua_pop(lua.L, 1);
	// The stack is empty here, so index 1 holds no value and the answer is the empty text.
	EXPECT_EQ("", TableToJSON(lua.L, 1)) << "no table";
}

} // namespace

// The os library's changes: execute disabled, date conversions validated.
#include <gtest/gtest.h>

#include <string>

#include "LuaTestState.h"
#include "lua.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;

// The names are sorted because pairs gives no fixed order. The joined text must match exactly, so
// adding or dropping an os function fails here until the list is changed too.
TEST(OsLibrary, OffersTheListedFunctions)
{
	LuaTestState L;
	auto result = RunLua(L,
		"local names = {}\n"
		"for name in pairs(os) do names[#names + 1] = name end\n"
		"table.sort(names) return table.concat(names, ' ')");
	EXPECT_EQ(result.text, "clock date difftime execute execute2 exit getenv remove rename setlocale time tmpname");
}

// The call without arguments, which stock Lua uses to ask whether a shell exists, has to raise as
// well instead of returning a value.
TEST(OsLibrary, ExecuteAndExecute2RaiseTheNotAvailableError)
{
	LuaTestState L;
	for (const char* code : {"os.execute('true')", "os.execute()", "os.execute2('true')"})
	{
		auto result = RunLua(L, code);
		EXPECT_EQ(result.status, LUA_ERRRUN) << code;
		EXPECT_EQ(result.text, "test:1: execute() is not available on this platform") << code;
	}
}

TEST(OsLibrary, DateRejectsAnUnknownConversion)
{
	LuaTestState L;
	auto result = RunLua(L, "return os.date('%Q')");
	EXPECT_EQ(result.status, LUA_ERRRUN);
	EXPECT_EQ(result.text, "test:1: bad argument #1 to 'date' (invalid conversion specifier '%Q')");
}

// The message quotes the format from the offending percent sign to its end. In '%Y-%Qx %d' the
// '%Y-' passes first, so the quoted text starts at '%Qx'.
TEST(OsLibrary, DateNamesTheRestOfTheFormatInTheError)
{
	LuaTestState L;
	EXPECT_EQ(RunLua(L, "return os.date('%Y-%Qx %d')").text,
		"test:1: bad argument #1 to 'date' (invalid conversion specifier '%Qx %d')");
	EXPECT_EQ(RunLua(L, "return os.date('%Ez')").text, "test:1: bad argument #1 to 'date' (invalid conversion specifier '%Ez')");
	// Here the format ends right after the modifier, so the check must cope with having no
	// conversion letter to look at.
	EXPECT_EQ(RunLua(L, "return os.date('%E')").text, "test:1: bad argument #1 to 'date' (invalid conversion specifier '%E')");
	// '%Od' is accepted, so the error starts at '%Oa' and not at the first modified conversion.
	EXPECT_EQ(RunLua(L, "return os.date('%Od%Oa')").text,
		"test:1: bad argument #1 to 'date' (invalid conversion specifier '%Oa')");
}

TEST(OsLibrary, DateAcceptsTheModifiedConversions)
{
	LuaTestState L;
	auto result = RunLua(L, "return os.date('%Ec')");
	EXPECT_EQ(result.status, 0);
	EXPECT_FALSE(result.text.empty());
	// The '!' selects UTC, so time 0 is midnight on 1 January 1970 in any time zone: year 70, hour
	// 00.
	EXPECT_EQ(RunLua(L, "return os.date('!%Ey|%OH|%Oy', 0)").text, "70|00|70");
}

TEST(OsLibrary, DateCopiesATrailingPercent)
{
	LuaTestState L;
	EXPECT_EQ(RunLua(L, "return os.date('100%')").text, "100%");
	EXPECT_EQ(RunLua(L, "return os.date('!%Y-%m-%d %%', 0)").text, "1970-01-01 %");
}

TEST(OsLibrary, DateKeepsItsStockForms)
{
	LuaTestState L;
	// 86400 seconds is one day after the epoch, Friday 2 January 1970. Weekdays count from Sunday
	// as 1, which makes Friday 6.
	EXPECT_EQ(RunLua(L, "local t = os.date('!*t', 86400) return t.year .. '-' .. t.month .. '-' .. t.day .. ' ' .. t.wday")
				  .text,
		"1970-1-2 6");
	// 2^60 seconds lies tens of billions of years ahead, more than the C library's int year field
	// can hold. The time conversion fails and date returns nil.
	EXPECT_EQ(RunLua(L, "return tostring(os.date('%c', 2^60))").text, "nil");
}

} // namespace

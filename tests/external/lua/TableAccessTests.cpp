// Table reads and writes, globals, method calls and comparisons give what stock Lua 5.1
// gives: the fixture's transcript is compared with the one stock Lua wrote at build time.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"

namespace
{

std::string ReadText(const char* path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

TEST(TableAccess, TranscriptMatchesStockLua)
{
	const std::string expected = ReadText(VYR_ACCESS_EXPECTED);
	ASSERT_FALSE(expected.empty());
	VyrTest::LuaTestState L;
	ASSERT_EQ(luaL_loadfile(L, VYR_ACCESS_SOURCE), 0) << VyrTest::StringAt(L, -1);
	VyrTest::RunResult result = VyrTest::CallLua(L);
	ASSERT_EQ(result.status, 0) << result.text;
	std::istringstream want(expected);
	std::istringstream got(result.text + "\n");
	std::string wantLine;
	std::string gotLine;
	int line = 0;
	while (std::getline(want, wantLine))
	{
		++line;
		ASSERT_TRUE(std::getline(got, gotLine)) << "transcript ends before line " << line;
		EXPECT_EQ(gotLine, wantLine) << "line " << line;
	}
	EXPECT_FALSE(std::getline(got, gotLine)) << "extra line: " << gotLine;
}

} // namespace

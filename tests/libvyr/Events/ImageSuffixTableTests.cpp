// The "runtime" chunk's _createImageSuffixTable, which content scaling reads config.lua's
// image suffixes through.

#include "Vyr_EmbeddedLuaModules.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The records of the result as "scale suffix" lines, or "nil".
std::string SuffixTable(const char* config)
{
	lua_State* L = luaL_newstate();
	luaL_openlibs(L);
	std::string text;
	if (OrvanePluginLuaLoad_runtime(L) != 0 || lua_pcall(L, 0, 0, 0) != 0)
	{
		text = "(chunk failed)";
	}
	else
	{
		// The result text, or the error message.
		luaL_dostring(L, (std::string("local t = _createImageSuffixTable(") + config + ")\n"
																					   "if not t then return 'nil' end\n"
																					   "local lines = {}\n"
																					   "for i, record in ipairs(t) do lines[i] = record[1] .. ' ' .. record[2] end\n"
																					   "return table.concat(lines, ';')")
							 .c_str());
		text = lua_tostring(L, -1);
	}
	lua_close(L);
	return text;
}

TEST(ImageSuffixTable, SortsByScaleAndSkipsWhatIsNotASuffix)
{
	EXPECT_EQ("1.5 @1.5x;2 @2x;4 @4x", SuffixTable(R"({ ["@4x"] = 4, ["@2x"] = 2, ["@1.5x"] = 1.5, [3] = 3, bad = "x" })"));
	EXPECT_EQ("nil", SuffixTable("{}"));
	EXPECT_EQ("nil", SuffixTable(R"({ "@2x" })"));
}

} // namespace

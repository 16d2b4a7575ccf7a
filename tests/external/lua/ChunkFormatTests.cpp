// The precompiled-chunk format: a fixed 12-byte header with
// 4-byte length fields on every platform, and the loader's messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ChunkDump.h"
#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::StringAt;

// The explicit length keeps the zero bytes, at which a plain C string would end. Byte 8 is the
// size of a length field, 4 here.
const std::string kEngineHeader("\x1bLua\x51\x00\x01\x04\x04\x04\x08\x00", 12);

// A file that cannot be opened yields an empty string, so callers check the size before they index
// it.
std::string ReadFile(const char* path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream buffer;
	buffer << in.rdbuf();
	return buffer.str();
}

// Compiles code, dumps it with its debug information and pops the function, so the stack ends as
// deep as it began.
std::string Dump(lua_State* L, const std::string& code, const char* name)
{
	EXPECT_EQ(luaL_loadbuffer(L, code.data(), code.size(), name), 0);
	std::string bytes = VyrTest::DumpTop(L, false);
	lua_pop(L, 1);
	return bytes;
}

// Reads four bytes in host order; memcpy allows an unaligned offset. The caller ensures that 4
// bytes exist from offset on.
uint32_t Word(const std::string& bytes, size_t offset)
{
	uint32_t value = 0;
	std::memcpy(&value, bytes.data() + offset, 4);
	return value;
}

struct LoadResult
{
	int status;
	std::string message;
};

LoadResult Load(lua_State* L, const std::string& bytes, const char* name)
{
	int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), name);
	// The message is copied before the pop, after which Lua may collect the string.
	LoadResult result{status, status == 0 ? std::string() : StringAt(L, -1)};
	lua_pop(L, 1);
	return result;
}

TEST(ChunkFormat, StringDumpWritesTheEngineHeader)
{
	LuaTestState L;
	ASSERT_EQ(luaL_dostring(L, "return string.dump(function() return 1 end)"), 0);
	EXPECT_EQ(StringAt(L, -1).substr(0, 12), kEngineHeader);
}

TEST(ChunkFormat, StringLengthsAre32BitsAndCountTheNul)
{
	LuaTestState L;
	std::string bytes = Dump(L, "return 'hello'", "@main.lua");
	// 12 header bytes, 4 for the length and 10 for the name make 26, so the reads below stay
	// inside the dump.
	ASSERT_GT(bytes.size(), 26u);
	EXPECT_EQ(bytes.substr(0, 12), kEngineHeader);
	EXPECT_EQ(Word(bytes, 12), 10u); // "@main.lua" and its NUL
	EXPECT_EQ(std::string(bytes.data() + 16, 10), std::string("@main.lua\0", 10));
}

TEST(ChunkFormat, ADumpedChunkLoadsAgainUnchanged)
{
	LuaTestState L;
	const std::string code =
		"local t = {} for i = 1, 5 do t[i] = ('x'):rep(i) end\n"
		"local function join() return table.concat(t, ',') end\n"
		"return join(), 2.5, nil";
	std::string bytes = Dump(L, code, "=roundtrip");
	ASSERT_EQ(luaL_loadbuffer(L, bytes.data(), bytes.size(), "=roundtrip"), 0);
	// DumpTop leaves the function in place, so the call below runs the very function that was
	// compared.
	EXPECT_EQ(VyrTest::DumpTop(L, false), bytes);
	ASSERT_EQ(lua_pcall(L, 0, 3, 0), 0);
	EXPECT_EQ(StringAt(L, -3), "x,xx,xxx,xxxx,xxxxx");
	EXPECT_EQ(lua_tonumber(L, -2), 2.5);
	EXPECT_TRUE(lua_isnil(L, -1));
}

TEST(ChunkFormat, StringDumpAndLoadstringRoundTripInLua)
{
	LuaTestState L;
	EXPECT_EQ(VyrTest::RunLua(L,
				  "local function f(a, b) return a .. '+' .. b end\n"
				  "local d = string.dump(f)\n"
				  "local g = assert(loadstring(d))\n"
				  "assert(string.dump(g) == d)\n"
				  "return g('a', 'b')")
				  .text,
		"a+b");
}

TEST(ChunkFormat, StrippedChunksLoad)
{
	LuaTestState L;
	ASSERT_EQ(luaL_loadstring(L, "local x = 3 return x * 2"), 0);
	std::string bytes = VyrTest::DumpTop(L, true);
	lua_pop(L, 1);
	// Length 0 stands for an absent string, whereas an empty one would count its NUL and have
	// length 1.
	EXPECT_EQ(Word(bytes, 12), 0u); // no source name
	ASSERT_EQ(luaL_loadbuffer(L, bytes.data(), bytes.size(), "=stripped"), 0);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
	EXPECT_EQ(lua_tointeger(L, -1), 6);
}

TEST(ChunkFormat, AStock64BitChunkIsRefusedWithBadHeader)
{
	std::string stock = ReadFile(VYR_STOCK_CHUNK);
	ASSERT_GE(stock.size(), 12u);
	EXPECT_EQ(stock[8], 8); // Debian's luac5.1 writes 8-byte length fields
	LuaTestState L;
	auto result = Load(L, stock, "=answer");
	EXPECT_EQ(result.status, LUA_ERRSYNTAX);
	EXPECT_EQ(result.message, "answer: bad header in precompiled chunk");
}

// The loader drops a leading '@' or '=' and keeps a plain name whole; a name that starts with the
// ESC byte of a binary chunk reads as "binary string".
TEST(ChunkFormat, TheMessageNamesTheChunk)
{
	LuaTestState L;
	std::string stock = kEngineHeader;
	stock[8] = 8;
	stock += std::string(32, '\0');
	EXPECT_EQ(Load(L, stock, "@answer.luac").message, "answer.luac: bad header in precompiled chunk");
	EXPECT_EQ(Load(L, stock, "answer").message, "answer: bad header in precompiled chunk");
	EXPECT_EQ(Load(L, stock, stock.c_str()).message, "binary string: bad header in precompiled chunk");
}

TEST(ChunkFormat, ShortChunksEndUnexpectedly)
{
	LuaTestState L;
	auto header = Load(L, kEngineHeader.substr(0, 8), "=short");
	EXPECT_EQ(header.status, LUA_ERRSYNTAX);
	EXPECT_EQ(header.message, "short: unexpected end in precompiled chunk");

	std::string bytes = Dump(L, "return 'a long enough constant string'", "=short");
	auto truncated = Load(L, bytes.substr(0, 14), "=short"); // inside the source name's length
	EXPECT_EQ(truncated.status, LUA_ERRSYNTAX);
	EXPECT_EQ(truncated.message, "short: unexpected end in precompiled chunk");
	// Cuts into the last 4-byte count, so that everything before it is still read.
	EXPECT_EQ(Load(L, bytes.substr(0, bytes.size() - 3), "=short").message,
		"short: unexpected end in precompiled chunk");
}

TEST(ChunkFormat, NegativeCountsAreBadIntegers)
{
	LuaTestState L;
	std::string bytes = Dump(L, "return 1", "=neg");
	size_t sourceLength = Word(bytes, 12);
	// With "=neg" and its NUL the source length is 5, so the instruction count starts at 12 + 4 +
	// 5 + 12 = 33. Filling it with 0xff makes it -1.
	size_t codeCount = 12 + 4 + sourceLength + 4 + 4 + 4; // line defined, last line, 4 bytes
	std::memset(&bytes[codeCount], 0xff, 4);
	auto result = Load(L, bytes, "=neg");
	EXPECT_EQ(result.status, LUA_ERRSYNTAX);
	EXPECT_EQ(result.message, "neg: bad integer in precompiled chunk");
}

} // namespace

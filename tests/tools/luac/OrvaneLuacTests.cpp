// orvane-luac on good and bad scripts: compiling, stripping, listing, embedding.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{

namespace fs = std::filesystem;

// Runs orvane-luac through the shell and checks its exit status, its printed text and the files it
// writes. Compiled chunks are read back and run in a Lua state of the test program, so they must
// suit the Lua library linked here. The tests hold the tool to one rule: 0 for success, 1 for
// failed work, 2 for a command line it does not understand. Each test works in a folder named
// after itself, which is emptied at the start and left in place at the end.
struct ToolResult
{
	int exitCode;
	std::string output; // standard output and standard error together
};

ToolResult RunTool(const std::string& arguments)
{
	// The shell splits this line, so a path with a blank in it would arrive as two arguments.
	std::string command = std::string(VYR_ORVANE_LUAC) + " " + arguments + " 2>&1";
	FILE* pipe = popen(command.c_str(), "r");
	std::string output;
	char buffer[512];
	size_t n;
	// Reading to the end of the pipe before pclose lets a tool with much output finish instead of
	// blocking on a full pipe.
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, n);
	int status = pclose(pipe);
	// pclose gives a wait status, from which the exit code must be extracted. An end without an
	// exit becomes -1, which no test expects.
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string ReadFile(const fs::path& path)
{
	// Binary, as chunks hold arbitrary bytes. A file that cannot be opened reads as an empty
	// string.
	std::ifstream in(path, std::ios::binary);
	std::ostringstream buffer;
	buffer << in.rdbuf();
	return buffer.str();
}

class OrvaneLuacTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
		out = fs::path(VYR_LUAC_OUTPUT) / info->name();
		// Files of an earlier run would mislead the tests that check that nothing was written.
		fs::remove_all(out);
		fs::create_directories(out);
		L = luaL_newstate();
		luaL_openlibs(L);
	}
	void TearDown() override { lua_close(L); }

	static std::string Fixture(const char* name) { return std::string(VYR_LUAC_FIXTURES) + "/" + name; }

	// Loads the chunk file and runs it with one argument, giving status and text.
	std::pair<int, std::string> RunChunk(const fs::path& path, const char* argument)
	{
		std::string bytes = ReadFile(path);
		// The name given here does not replace the one stored in a compiled chunk: named.lu below
		// reports its errors as good.lua.
		int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), path.filename().c_str());
		if (status == 0)
		{
			lua_pushstring(L, argument);
			status = lua_pcall(L, 1, 1, 0);
		}
		// After a failed load or call the message lies where the result would, so one read serves
		// both. It is copied before the pop, since Lua may free the text once it is off the stack;
		// a value without text gives "".
		std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
		lua_pop(L, 1);
		return {status, text};
	}

	fs::path out;
	lua_State* L = nullptr;
};

TEST_F(OrvaneLuacTest, CompilesAGoodScriptIntoAnEngineChunk)
{
	auto result = RunTool("-o " + (out / "good.lu").string() + " " + Fixture("good.lua"));
	ASSERT_EQ(result.exitCode, 0) << result.output;
	EXPECT_EQ(result.output, "");
	std::string bytes = ReadFile(out / "good.lu");
	// The length is given because the header contains zero bytes, at the first of which a plain
	// literal would end.
	EXPECT_EQ(bytes.substr(0, 12), std::string("\x1bLua\x51\x00\x01\x04\x04\x04\x08\x00", 12));
	EXPECT_EQ(RunChunk(out / "good.lu", "run"), std::make_pair(0, std::string("hello, orvane")));
}

TEST_F(OrvaneLuacTest, ErrorsNameTheOutputFileByDefault)
{
	ASSERT_EQ(RunTool("-o " + (out / "main.lu").string() + " " + Fixture("good.lua")).exitCode, 0);
	EXPECT_EQ(RunChunk(out / "main.lu", "fail"), std::make_pair(LUA_ERRRUN, std::string("[string \"main.lu\"]:6: asked to fail")));
	// Lua shows a chunk name that starts with @ as a file name, and one without such a mark as
	// [string "..."], hence the two forms of message.
	ASSERT_EQ(RunTool("-n @good.lua -o " + (out / "named.lu").string() + " " + Fixture("good.lua")).exitCode, 0);
	EXPECT_EQ(RunChunk(out / "named.lu", "fail").second, "good.lua:6: asked to fail");
}

TEST_F(OrvaneLuacTest, StripsDebugInformation)
{
	ASSERT_EQ(RunTool("-o " + (out / "full.lu").string() + " " + Fixture("good.lua")).exitCode, 0);
	// The same script as above, so only -s can account for the difference in size.
	ASSERT_EQ(RunTool("-s -o " + (out / "stripped.lu").string() + " " + Fixture("good.lua")).exitCode, 0);
	EXPECT_LT(fs::file_size(out / "stripped.lu"), fs::file_size(out / "full.lu"));
	EXPECT_EQ(RunChunk(out / "stripped.lu", "run").second, "hello, orvane");
	EXPECT_EQ(RunChunk(out / "stripped.lu", "fail").second, "asked to fail"); // no line information left
}

TEST_F(OrvaneLuacTest, ABadScriptGivesTheCompilerMessageAndNoOutput)
{
	auto result = RunTool("-o " + (out / "bad.lu").string() + " " + Fixture("bad.lua"));
	EXPECT_EQ(result.exitCode, 1);
	// A syntax error names the script, not the chunk's output name.
	EXPECT_EQ(result.output, "orvane-luac: " + Fixture("bad.lua") + ":2: '<name>' expected near '='\n");
	// The whole folder is checked, so a partial or temporary file left behind would fail this too.
	EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(OrvaneLuacTest, AMissingInputIsReported)
{
	auto result = RunTool("-o " + (out / "x.lu").string() + " " + Fixture("missing.lua"));
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.output.find("cannot read"), std::string::npos) << result.output;
}

// A command line that is not understood exits 2, as for every tool; 1 is for failed work.
TEST_F(OrvaneLuacTest, BadArgumentsPrintTheUsage)
{
	// In turn: nothing at all, an option without its value, an unknown option, an input without an
	// output, and a module name that starts with a digit. A missing input would give 1, so 2 shows
	// that the arguments are judged before the files.
	for (const char* arguments : {"", "-o", "-x -o a.lu b.lua", "in.lua", "--embed 1x -o a.cpp b.lua"})
	{
		auto result = RunTool(arguments);
		EXPECT_EQ(result.exitCode, 2) << arguments;
		EXPECT_FALSE(result.output.empty()) << arguments;
	}
}

TEST_F(OrvaneLuacTest, ListsChunksWithTheirSizeAndHeader)
{
	ASSERT_EQ(RunTool("-o " + (out / "good.lu").string() + " " + Fixture("good.lua")).exitCode, 0);
	std::string chunk = (out / "good.lu").string();
	auto size = std::to_string(fs::file_size(out / "good.lu"));

	auto listed = RunTool("--list " + chunk);
	EXPECT_EQ(listed.exitCode, 0);
	EXPECT_EQ(listed.output, chunk + "  " + size + " bytes  engine chunk\n");

	// One file without the engine's header is enough for exit status 1, yet it still gets its line
	// with its size.
	auto mixed = RunTool("--list " + chunk + " " + Fixture("good.lua"));
	EXPECT_EQ(mixed.exitCode, 1);
	EXPECT_NE(mixed.output.find(Fixture("good.lua") + "  " + std::to_string(fs::file_size(Fixture("good.lua"))) +
				  " bytes  not the engine's header\n"),
		std::string::npos)
		<< mixed.output;
}

TEST_F(OrvaneLuacTest, ListRecognisesAStock64BitChunk)
{
	// Differs from the engine's header only in the ninth byte, 8 instead of 4.
	std::string header("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12);
	std::ofstream(out / "stock.luac", std::ios::binary) << header << std::string(20, '\0');
	auto result = RunTool("--list " + (out / "stock.luac").string());
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.output.find("stock 64-bit"), std::string::npos) << result.output;
}

TEST_F(OrvaneLuacTest, EmbedWritesACppSourceWithTheModuleFunctions)
{
	auto result = RunTool("--embed greeting -o " + (out / "greeting.cpp").string() + " " + Fixture("modules/greeting.lua"));
	ASSERT_EQ(result.exitCode, 0) << result.output;
	std::string source = ReadFile(out / "greeting.cpp");
	EXPECT_NE(source.find("OrvanePluginLuaBytes_greeting(size_t* length)"), std::string::npos);
	EXPECT_NE(source.find("OrvanePluginLuaLoad_greeting(lua_State* L)"), std::string::npos);
	// The header bytes of an engine chunk, so the array holds the compiled module and not its
	// script text.
	EXPECT_NE(source.find("0x1b, 0x4c, 0x75, 0x61, 0x51, 0x00, 0x01, 0x04, 0x04, 0x04, 0x08, 0x00"), std::string::npos);
}

TEST_F(OrvaneLuacTest, EmbeddingABadScriptFails)
{
	auto result = RunTool("--embed bad -o " + (out / "bad.cpp").string() + " " + Fixture("bad.lua"));
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_EQ(result.output, "orvane-luac: " + Fixture("bad.lua") + ":2: '<name>' expected near '='\n");
	// The output must not appear even in part, as a build could take it for a finished source.
	EXPECT_FALSE(fs::exists(out / "bad.cpp"));
}

} // namespace

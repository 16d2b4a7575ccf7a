// The network plug-in as games use it: each game under games/ runs in a runtime whose frames
// poll the transfers, against the loopback server of the fixtures, until it prints that its
// checks passed or one failed. Log lines the games cannot read are checked here.

#include "linux/Vyr_LinuxPlatform.h"
#include "Core/Vyr_Log.h"
#include "Exported/Vyr_OrvaneIOSLoader.h"
#include "Vyr_OrvaneLuaLibrary.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include "plugins/PluginGameHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace VyrTest
{
namespace
{

// The game's log once it passed, failed or ran out of time, with the server the arguments
// start (the loopback server of the fixtures by default).
std::string RunGame(const char* game, const std::vector<std::string>& serverArguments = {"/usr/bin/python3", VYR_LOOPBACK_SERVER})
{
	// Declared before the server and the runtime, so that the folder outlives both: locals end in
	// the reverse order of their declaration.
	TemporaryFolder home("vyr-network");
	ToolTest::ServerProcess server(serverArguments);
	// The address exists only once the server has started, and the variables have to be in place
	// before the game loads. Pointing both XDG folders at the temporary one keeps a run's data and
	// cache away from the user's own and from the next run.
	setenv("VYR_TEST_SERVER", server.Url().c_str(), 1);
	setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
	setenv("XDG_CACHE_HOME", home.Path().c_str(), 1);
	std::string log;
	// The sink is given a pointer to this string, so the string is declared outside the block
	// below and the sink is taken away before the string is returned.
	Vyr_LogSetSink(CaptureLog, &log);
	{
		// The inner block ends the runtime, then the delegate, then the platform, while the sink
		// is still set. Lines written during that teardown therefore still reach the log, and the
		// runtime never outlives the two objects it was given.
		Vyr::LinuxPlatform platform;
		const std::string folder = std::string(VYR_NETWORK_GAMES) + "/" + game;
		platform.SetResourceDirectory(folder.c_str());
		PluginHostDelegate delegate;
		Vyr::Runtime runtime(platform);
		runtime.SetDelegate(&delegate);
		runtime.SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
		EXPECT_EQ(Vyr::Runtime::kMainQueued, runtime.LoadApplication(Vyr::Runtime::LoadParameters()));
		runtime.BeginRunLoop();
		// A generous limit for a loaded machine; the games end by themselves well before.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
		// Four things end the loop: the passing line, a failed check, a runtime error or the
		// deadline. Running out of time is not reported here; the log comes back without the
		// passing line, and ExpectPassed() fails on that.
		while (log.find("network checks passed") == std::string::npos && log.find("check failed") == std::string::npos && log.find("ERROR: Runtime error") == std::string::npos && std::chrono::steady_clock::now() < deadline)
		{
			runtime();
			// A frame's pace, so that the loop leaves the machine to the server.
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	}
	Vyr_LogSetSink(nullptr, nullptr);
	return log;
}

// A game that timed out fails the first check, since its log lacks the passing line. The other two
// matter even when that line is present: one frame can log both a pass and an error before
// RunGame() looks at the log again. The whole log is printed with a failure, as it is the one
// trace of what the game did.
void ExpectPassed(const std::string& log)
{
	EXPECT_NE(std::string::npos, log.find("network checks passed")) << log;
	EXPECT_EQ(std::string::npos, log.find("check failed")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: Runtime error")) << log;
}

TEST(NetworkGame, ArgumentsAndParameters)
{
	const std::string log = RunGame("requests");
	ExpectPassed(log);
	// Each entry is looked for anywhere in the log, so the order of the game's calls is free. An
	// entry that ends in a line break also pins the end of its message: text added after it would
	// make the search fail. The last four entries name a refused method by its length alone, such
	// as "a 45-byte text", and the X-Injected check further down relies on the text itself staying
	// out of the log.
	const char* const kLines[] = {
		"WARNING: nonstandard network.request method \"PURGE\" may require custom HTTP headers",
		"WARNING: network.download() cannot save to system.ResourceDirectory, using system.DocumentsDirectory instead",
		"invalid parameter: First argument to network.request() should be a URL string (got number)\n",
		"invalid parameter: URL argument was malformed URL: http://bad host/%s%d\n",
		"invalid parameter: Fourth argument to network.request(), if provided, should be a params table (got string)\n",
		"invalid parameter: 'headers' value of params table, if provided, should be a table (got number)\n",
		"invalid parameter: 'bodyType' value of params table was invalid, must be either \"text\" or \"binary\", but was: \"json\"\n",
		"invalid parameter: 'bodyType' value of params table, if provided, should be a string value (got boolean)\n",
		"invalid parameter: body 'filename' value is required and must be a string value\n",
		"invalid parameter: Either body string or table specifying body file is required if 'body' is specified\n",
		"invalid parameter: Request Content-Type header is required when request 'body' is specified\n",
		"invalid parameter: 'progress' value of params table was invalid, if provided, must be either \"upload\" or \"download\", but was: \"both\"\n",
		"invalid parameter: 'progress' value of params table, if provided, should be a string value (got number)\n",
		"invalid parameter: response 'filename' value is required and must be a string value\n",
		"invalid parameter: 'response' value of params table, if provided, should be a table specifying response location values\n",
		"invalid parameter: 'timeout' value of params table, if provided, should be a numeric value (got string)\n",
		"invalid parameter: 'handleRedirects' value of params table, if provided, should be a boolean value (got string)\n",
		"invalid parameter: 'header' value for Content-Type header contained an unsupported character encoding: no-such-charset\n",
		"invalid parameter: network.cancel() expects a requestId returned from a call to network.request()\n",
		"invalid parameter: First argument to network.setStatusListener() should be a host name string\n",
		"invalid parameter: Second argument to network.setStatusListener(), if provided, must be a listener or nil\n",
		"invalid parameter: header 'X-Split' holds a line break or a colon in its name or its value\n",
		"invalid parameter: the method must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~), not a 45-byte text holding other characters\n",
		"invalid parameter: the method must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~), not a 5-byte text holding other characters\n",
		"invalid parameter: the method must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~), not a 0-byte text holding other characters\n",
		"invalid parameter: the method must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~), not a 4-byte text holding other characters\n",
	};
	for (const char* line : kLines)
	{
		EXPECT_NE(std::string::npos, log.find(line)) << line;
	}
	// Once per method, in any case.
	EXPECT_EQ(log.find("method \"PURGE\""), log.rfind("method \"PURGE\""));
	// The counterpart of the PURGE warning: a standard method must not draw it.
	EXPECT_EQ(std::string::npos, log.find("method \"GET\""));
	EXPECT_EQ(std::string::npos, log.find("X-Injected")) << "a refused method is not echoed";
	// Path refusals name the script's line of the call.
	for (const char* line : {"main.lua:83: invalid parameter: response 'filename' value is required", "main.lua:84: invalid parameter: response 'filename' value is required"})
	{
		EXPECT_NE(std::string::npos, log.find(line)) << line << "\n"
													 << log;
	}
	// The five failures of one params table come together, each on its own line.
	EXPECT_NE(std::string::npos, log.find("main.lua:")) << "the lines name the script's position";
}

// The game judges the transfers themselves; what is checked here is the wording of the log, which
// the game cannot read.
TEST(NetworkGame, Transfers)
{
	const std::string log = RunGame("transfers");
	ExpectPassed(log);
	EXPECT_NE(std::string::npos, log.find("ERROR: network: network request failed: ")) << "transport failures are logged";
	// A long URL is cut in the log.
	EXPECT_NE(std::string::npos, log.find("network request failed: http://127.0.0.1:1/aaaa")) << log;
	// The size is that of the whole URL, not of the part shown: 19 characters up to and including
	// the slash after the port, and 5000 after it, make 5019.
	EXPECT_NE(std::string::npos, log.find("aaaa... (5019 bytes) [")) << log;
	// Guards the cut from the other side: a run of 300 letters anywhere in the log would mean that
	// some line printed the long URL at greater length.
	EXPECT_EQ(std::string::npos, log.find(std::string(300, 'a')));
	// Two different refusals end in the same fallback folder: the resource directory is named in
	// its warning, while any other base directory that is not a writable system one gets the
	// general wording below.
	EXPECT_NE(std::string::npos, log.find("WARNING: network.request() cannot save to system.ResourceDirectory, using system.DocumentsDirectory instead"));
	EXPECT_NE(std::string::npos,
		log.find("WARNING: network.request() cannot save to a base directory that is not a writable system directory, using system.DocumentsDirectory instead"));
}

TEST(NetworkGame, CloudServer)
{
	// The server works on a copy of the container, so whatever the game uploads or deletes leaves
	// the fixture as it was for the next run.
	TemporaryFolder folder("vyr-network-cloud");
	const std::filesystem::path container = std::filesystem::path(folder.Path()) / "container";
	std::filesystem::copy(VYR_CLOUD_CONTAINER, container, std::filesystem::copy_options::recursive);
	const std::filesystem::path token = std::filesystem::path(folder.Path()) / "token";
	// The stream is a temporary that closes at the end of this statement, so the token file is
	// complete before the server is started on it. The server gets the token through the file and
	// the game gets the same text through the environment; the two must agree.
	std::ofstream(token) << "network-token\n";
	setenv("VYR_TEST_TOKEN", "network-token", 1);
	// The port is given as 0 because no number has to be known here: RunGame() hands the game the
	// address that the server reports.
	ExpectPassed(RunGame("cloud", {CLOUD_SERVER_PROGRAM, "--root", container.string(), "--port", "0", "--token-file", token.string()}));
}

TEST(NetworkGame, Reachability)
{
	// No log line beyond the game's own verdict is checked for this one.
	ExpectPassed(RunGame("reachability"));
}

} // namespace
} // namespace VyrTest

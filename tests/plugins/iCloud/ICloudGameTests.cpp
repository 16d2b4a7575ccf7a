// The iCloud plug-in as games use it: each game under games/ runs in a runtime whose frames
// drain the plug-in's answers, until it prints that its checks passed or one failed. The host
// delivers the key-value store's change notifications, seeds a document conflict, and runs the
// records game once on the folder store and once on the cloud server it starts.

#include "linux/Vyr_LinuxPlatform.h"
#include "Core/Vyr_Log.h"
#include "Runtime/Vyr_Runtime.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include "plugins/PluginGameHost.h"

#include "ICloudTestSeams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace VyrTest
{
namespace
{

namespace fs = std::filesystem;

// A game's environment: its own data root, a signed-in user unless told otherwise.
class GameFolder
{
public:
	// Prepares the process environment, so it has to be made before the game runs and before a
	// store's path is asked for. The cloud variables are removed because a test that uses the
	// server leaves them set, and the next game would then talk to a server that is gone. Without
	// a signed-in user, VYR_CLOUD_USER is removed as well rather than left from an earlier test.
	explicit GameFolder(bool signedIn = true) :
		fFolder("vyr-icloud")
	{
		setenv("XDG_DATA_HOME", fFolder.Path().c_str(), 1);
		setenv("XDG_CACHE_HOME", fFolder.Path().c_str(), 1);
		unsetenv("VYR_CLOUD_ROOT");
		unsetenv("VYR_CLOUD_URL");
		unsetenv("VYR_CLOUD_TOKEN");
		unsetenv("VYR_CLOUD_USER_TOKEN");
		if (signedIn)
		{
			setenv("VYR_CLOUD_USER", "alice", 1);
		}
		else
		{
			unsetenv("VYR_CLOUD_USER");
		}
		// Comes after XDG_DATA_HOME is set, since the store's path lies below that folder.
		setenv("VYR_TEST_KVS_FILE", KeyValueStoreFile("kvs").c_str(), 1);
	}

	fs::path Path() const { return fFolder.Path(); }

private:
	TemporaryFolder fFolder;
};

// Runs the game (a folder of games/, or a path); `onFrame` sees the log after every frame.
std::string RunGame(const char* game, const char* passed, const std::function<void(const std::string&)>& onFrame = {})
{
	// Plays one game to its end and returns everything it logged. The log is declared outside the
	// block and the sink is reset after it, so messages from the runtime's teardown are included
	// and nothing writes to the string once it has been returned.
	std::string log;
	Vyr_LogSetSink(CaptureLog, &log);
	{
		Vyr::LinuxPlatform platform;
		// A leading slash marks a path that is used as it stands; other names are looked up in the
		// test games' folder.
		const std::string folder = game[0] == '/' ? std::string(game) : std::string(VYR_ICLOUD_GAMES) + "/" + game;
		platform.SetResourceDirectory(folder.c_str());
		PluginHostDelegate delegate;
		Vyr::Runtime runtime(platform);
		runtime.SetDelegate(&delegate);
		runtime.SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
		EXPECT_EQ(Vyr::Runtime::kMainQueued, runtime.LoadApplication(Vyr::Runtime::LoadParameters()));
		runtime.BeginRunLoop();
		// A generous limit for a loaded machine; the games end by themselves well before.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
		// Ends on the passing text, a failed check, a runtime error or the time limit. Running out
		// of time is not reported here: the log then lacks the passing text, and ExpectPassed
		// fails on that.
		while (log.find(passed) == std::string::npos && log.find("check failed") == std::string::npos && log.find("ERROR: Runtime error") == std::string::npos && std::chrono::steady_clock::now() < deadline)
		{
			runtime();
			if (onFrame)
			{
				// The whole log is passed, not just the last frame's part, so a callback that acts
				// on a text has to remember that it did.
				onFrame(log);
			}
			// A frame's pace, so that the loop leaves the machine to the workers and the server.
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	}
	Vyr_LogSetSink(nullptr, nullptr);
	return log;
}

void ExpectPassed(const std::string& log, const char* passed)
{
	EXPECT_NE(std::string::npos, log.find(passed)) << log;
	EXPECT_EQ(std::string::npos, log.find("check failed")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: Runtime error")) << log;
}

// Looks for each text anywhere in the log; their order is not checked.
void ExpectLines(const std::string& log, std::initializer_list<const char*> lines)
{
	for (const char* line : lines)
	{
		EXPECT_NE(std::string::npos, log.find(line)) << line << "\n"
													 << log;
	}
}

TEST(ICloudGame, KeyValueStore)
{
	GameFolder folder;
	// Each notification once, when the game says it is ready for it.
	std::map<std::string, std::function<void()>> deliveries = {
		{"ready for changes", []
			{
				// Three changes in a row: one with a list of keys, one with neither reason nor
				// keys, and one with a reason but no keys. The script has to cope with the missing
				// parts.
				DeliverKeyValueChange("kvs", 2, std::vector<std::string>{"a", "b"});
				DeliverKeyValueChange("kvs", std::nullopt, std::nullopt, false);
				DeliverKeyValueChange("kvs", 9, std::nullopt);
			}},
		{"ready for the second listener", []
			{ DeliverKeyValueChange("kvs", 1, std::nullopt); }},
		{"ready for silence", []
			{ DeliverKeyValueChange("kvs", 3, std::nullopt); }},
	};
	const std::string log = RunGame("kvs", "kvs checks passed", [&](const std::string& log)
		{
			// The text that triggers a delivery stays in the log, so the entry is erased once it
			// has run; otherwise the same change would be delivered after every further frame.
			// erase returns the following entry, which keeps the loop valid.
			for (auto entry = deliveries.begin(); entry != deliveries.end();)
			{
				if (log.find(entry->first) != std::string::npos)
				{
					entry->second();
					entry = deliveries.erase(entry);
				}
				else
				{
					++entry;
				}
			} });
	ExpectPassed(log, "kvs checks passed");
	ExpectLines(log, {
						 "iCloud.set() - second parameter (value) must be a number, a string or table with string field names",
						 "iCloud.get() - first parameter (key) must be a string",
						 "iCloud.set() - first parameter (key) must be a string",
						 "iCloud.delete() - first parameter (key) must be a string",
					 });
	// Looked for in the finished log, so it also covers the change delivered after the game asked
	// for silence.
	EXPECT_EQ(std::string::npos, log.find("accountChange"));
}

// Each game keeps its own keys: a score one game stored is not found by another on its first run,
// and the first game finds its own again.
TEST(ICloudGame, EachGameHasItsOwnKeyValueStore)
{
	GameFolder folder;
	// An absolute folder, which RunGame uses directly. It gets the same main.lua as the score
	// game, so the two differ in their folder's name alone, and that name has a space to test how
	// it becomes a file name.
	const fs::path other = folder.Path() / "games" / "other game";
	fs::create_directories(other);
	fs::copy_file(std::string(VYR_ICLOUD_GAMES) + "/score/main.lua", other / "main.lua");
	const auto play = [](const std::string& game, const char* score)
	{
		// Hands the script the score for this run; what it prints is the score it found.
		setenv("VYR_TEST_SCORE", score, 1);
		const std::string log = RunGame(game.c_str(), "score checks passed");
		ExpectPassed(log, "score checks passed");
		return log;
	};
	// The order of the runs is the test. Both games find nothing at first; then score finds its
	// own 10 although 20 was stored in between, and the other game finds 20 and not 11.
	EXPECT_NE(std::string::npos, play("score", "10").find("score found: nil"));
	EXPECT_NE(std::string::npos, play(other.string(), "20").find("score found: nil"));
	EXPECT_NE(std::string::npos, play("score", "11").find("score found: 10"));
	EXPECT_NE(std::string::npos, play(other.string(), "21").find("score found: 20"));
	unsetenv("VYR_TEST_SCORE");
	EXPECT_TRUE(fs::exists(KeyValueStoreFile("score")));
	// The store is named after the game's folder, with the space written as %20.
	EXPECT_EQ(folder.Path() / "orvane" / "cloud" / "key-value stores" / "other%20game.json", fs::path(KeyValueStoreFile("other game")));
	EXPECT_TRUE(fs::exists(KeyValueStoreFile("other game")));
}

// What games kept in the one store of earlier versions is where each game's own store starts.
TEST(ICloudGame, EachGameStartsFromTheOnceSharedStore)
{
	GameFolder folder;
	const fs::path other = folder.Path() / "games" / "other game";
	fs::create_directories(other);
	fs::copy_file(std::string(VYR_ICLOUD_GAMES) + "/score/main.lua", other / "main.lua");
	// A single file named "key-value store.json", next to where the folder "key-value stores"
	// holds one file for each game.
	const fs::path shared = folder.Path() / "orvane" / "cloud" / "key-value store.json";
	fs::create_directories(shared.parent_path());
	// The second entry is a bare number instead of an object with a type. It must not keep the
	// score beside it from being taken over.
	std::ofstream(shared) << R"({"score": {"number": 7}, "bad": 3})";
	const auto play = [](const std::string& game, const char* score)
	{
		setenv("VYR_TEST_SCORE", score, 1);
		const std::string log = RunGame(game.c_str(), "score checks passed");
		ExpectPassed(log, "score checks passed");
		return log;
	};
	// Both games start from the shared 7, the second one even after the first has stored 10, so a
	// game's writes do not go back to the shared file. On its next run the score game finds its
	// own 10 and not 7 again.
	EXPECT_NE(std::string::npos, play("score", "10").find("score found: 7"));
	EXPECT_NE(std::string::npos, play(other.string(), "20").find("score found: 7"));
	EXPECT_NE(std::string::npos, play("score", "11").find("score found: 10"));
	unsetenv("VYR_TEST_SCORE");
	EXPECT_TRUE(fs::exists(shared)) << "kept for the games that have not run since";
}

TEST(ICloudGame, Simulator)
{
	GameFolder folder;
	const std::string log = RunGame("simulator", "simulator checks passed");
	ExpectPassed(log, "simulator checks passed");
	const std::string warning = "iCloud plugin would not work in Orvane Simulator.";
	EXPECT_NE(std::string::npos, log.find(warning));
	// The first and the last occurrence being the same means there is just one. If the text were
	// missing, both searches would give npos and be equal, hence the check before this one.
	EXPECT_EQ(log.find(warning), log.rfind(warning)) << "printed once";
}

TEST(ICloudGame, WithoutAccount)
{
	GameFolder folder(false);
	ExpectPassed(RunGame("noaccount", "noaccount checks passed"), "noaccount checks passed");
}

TEST(ICloudGame, Documents)
{
	GameFolder folder;
	// Must follow the GameFolder, which sets the data root, and come before the game that reads
	// the conflict.
	ASSERT_FALSE(SeedDocuments(folder.Path() / "outside").empty());

	const std::string log = RunGame("documents", "documents checks passed");
	ExpectPassed(log, "documents checks passed");
	ExpectLines(log, {
						 "iCloud.docRead() - onComplete parameter is missing or invalid",
						 "iCloud.docConflictData() - onComplete parameter is missing or empty",
						 "iCloud.docConflictData() - invalid parameter. This function only accepts a 'dataHandle' field from iCloud.conflictsForFile()",
						 "iCloud.docInit() - onComplete parameter is missing or invalid",
						 "iCloud.docList() - onComplete parameter is missing or invalid",
						 "iCloud.docCheck() - onComplete parameter is missing or empty",
						 "iCloud.docConflicts() - onComplete parameter is missing or empty",
						 "iCloud.docDownload() - filename parameter is missing or empty",
					 });
	const auto filename = log.find("iCloud.docWrite() - filename parameter is missing or empty");
	const auto contents = log.find("iCloud.docWrite() - contents parameter is missing");
	// Needed for the comparison that follows: a missing contents warning gives npos, the largest
	// value, and would pass as coming later. A missing filename warning fails the comparison by
	// itself.
	EXPECT_NE(std::string::npos, contents);
	EXPECT_LT(filename, contents) << "the filename warning comes first";
	const std::string invalid = "invalid parameter. This function only accepts";
	// Different positions mean the refusal was logged at least twice. With no refusal at all, both
	// searches give npos and the check fails.
	EXPECT_NE(log.find(invalid), log.rfind(invalid)) << "a handle outside the container is refused like a bad one";
	// Checked at two levels, as a name that climbs out of the documents' folder could end in
	// either.
	EXPECT_FALSE(fs::exists(folder.Path() / "orvane" / "cloud" / "escaped.txt"));
	EXPECT_FALSE(fs::exists(folder.Path() / "orvane" / "cloud" / "default" / "escaped.txt"));
}

// One game and one passing text serve both record tests, which differ in the store behind the
// plug-in.
const char kRecordsPassed[] = "records checks passed";

// Checked for the folder store and for the server alike, so the warnings about bad parameters have
// to be the same whichever store is in use.
void ExpectRecordLines(const std::string& log)
{
	ExpectLines(log, {
						 "iCloud.recordGetAccountStatus() - onComplete parameter is missing or empty",
						 "iCloud.recordCreate() - didn't receive parameters table",
						 "iCloud.recordCreate() - record type must be non empty string",
						 "iCloud.recordFetch() - invalid parameters",
						 "iCloud.recordFetchMultiple() - invalid parameters",
						 "iCloud.recordFetchFile() - invalid database or record ID",
						 "iCloud.recordFetchFile() - fieldKey is missing or invalid",
						 "iCloud.recordQuery() - invalid parameters",
						 "iCloud.recordDelete() - invalid parameters",
						 "iCloud.recordCreateZone() - invalid parameters",
						 "Fetch operation completed successfully.",
					 });
}

TEST(ICloudGame, RecordsOnTheFolderStore)
{
	// GameFolder has removed the server's address, and that leaves the records to the local
	// folder. They are kept under the name of the signed-in user.
	GameFolder folder;
	const std::string log = RunGame("records", kRecordsPassed);
	ExpectPassed(log, kRecordsPassed);
	ExpectRecordLines(log);
	EXPECT_TRUE(fs::is_directory(folder.Path() / "orvane" / "cloud" / "default" / "databases" / "private" / "alice"));
}

// A file where the data root's folder would be: the cloud folder cannot be made.
TEST(ICloudGame, AnUnwritableDataRootAnswersEveryCallWithAnError)
{
	GameFolder folder;
	// The temporary stream closes the file at the end of the statement, so it is in place when the
	// game starts. No folder can be made at a path that a plain file occupies.
	std::ofstream(folder.Path() / "orvane") << "in the way";
	const char* const kPassed = "unwritable checks passed";
	const std::string log = RunGame("unwritable", kPassed);
	ExpectPassed(log, kPassed);
	EXPECT_TRUE(fs::is_regular_file(folder.Path() / "orvane")) << "the file in the way is left alone";
}

TEST(ICloudGame, RecordsOnTheCloudServer)
{
	GameFolder folder;
	// The server's own root, apart from the data root's orvane folder, so that the checks at the
	// end can tell which side stored the records.
	const fs::path container = folder.Path() / "served";
	fs::create_directories(container);
	// Both files are written and closed before the server starts with their paths. The users file
	// has one user and token on each line.
	std::ofstream(folder.Path() / "token") << "icloud-write-token\n";
	std::ofstream(folder.Path() / "users") << "alice alice-token\nbob bob-token\n";
	// Port 0 lets the system pick a free port, so the address is known only from the running
	// server and is asked for afterwards. Being declared after the folder, the server object is
	// destroyed before the files it serves.
	ToolTest::ServerProcess server({CLOUD_SERVER_PROGRAM, "--root", container.string(), "--port", "0", "--token-file",
		(folder.Path() / "token").string(), "--users-file", (folder.Path() / "users").string()});
	// Set after the GameFolder, whose constructor would remove these again. The two tokens match
	// the files above: the write token without its line end, and alice's own, for the user
	// GameFolder signs in.
	setenv("VYR_CLOUD_URL", server.Url().c_str(), 1);
	setenv("VYR_CLOUD_TOKEN", "icloud-write-token", 1);
	setenv("VYR_CLOUD_USER_TOKEN", "alice-token", 1);
	const std::string log = RunGame("records", kRecordsPassed);
	ExpectPassed(log, kRecordsPassed);
	ExpectRecordLines(log);
	EXPECT_TRUE(fs::is_directory(container / "databases" / "private" / "alice")) << "the server kept alice's records";
	EXPECT_FALSE(fs::exists(folder.Path() / "orvane" / "cloud" / "default" / "databases")) << "and the folder store none";
}

} // namespace
} // namespace VyrTest

/*
 * Checks how the Linux platform turns a file name and a numbered directory kind into a path, and
 * how it answers a few system requests. The tests work under a fresh temporary root that holds a
 * game folder and a bundle, while the data and cache folders start out absent and are made by the
 * lookups themselves. Answers are compared with that root replaced by ROOT, so expected strings do
 * not depend on the temporary folder's name. One test changes the process environment and has to
 * clear it again.
 */
#include "Core/Vyr_File.h"
#include "support/TemporaryFolder.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "Core/Vyr_String.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{

// Sets up one file in each place a resource may come from, so a path shows which place answered.
// The directories are set before the first lookup, which keeps the tests out of the user's own
// data and cache folders.
class LinuxPlatformPathTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Touch("game/main.lua", "print('main')");
		Touch("bundle/OrvaneResources.bundle/fallback.png", "png");
		Touch("bundle/orvane-plugins/plugin.so", "so");
		Touch("bundle/bundled.txt", "text");
		LinuxDirectories().SetBundleDirectory(fRoot + "/bundle");
		LinuxDirectories().SetDataRoot(fRoot + "/data");
		LinuxDirectories().SetCacheRoot(fRoot + "/cache");
		fPlatform.SetResourceDirectory((fRoot + "/game").c_str());
	}

	// The accessor shares its name with the type, so inside the tests the type has to be written
	// as Vyr::LinuxDirectories.
	Vyr::LinuxDirectories& LinuxDirectories() { return fPlatform.GetDirectories(); }

	void Touch(const std::string& relativePath, const std::string& text)
	{
		const std::string path = fRoot + "/" + relativePath;
		// Makes the parent folder first, since ofstream does not create folders. The last slash is
		// found in any case, because one is put in after the root.
		ASSERT_TRUE(Vyr_MakeDirectory(path.substr(0, path.rfind('/')).c_str()));
		std::ofstream(path) << text;
	}

	// The platform's answer, relative to the test's root; "<null>" for no path.
	std::string Path(const char* fileName, int kind, unsigned flags = 0)
	{
		Vyr::String result(fPlatform.GetAllocator());
		fPlatform.PathForFile(fileName, kind, flags, result);
		// A null string, not an empty one, is how PathForFile says there is no path.
		if (result.GetString() == nullptr)
		{
			return "<null>";
		}
		const std::string path = result.GetString();
		return path.compare(0, fRoot.size(), fRoot) == 0 ? "ROOT" + path.substr(fRoot.size()) : path;
	}

	TemporaryFolder fFolder{"vyr-platform-test"};
	// Initialised from fFolder, so it has to be declared after it.
	const std::string fRoot = fFolder.Path();
	Vyr::LinuxPlatform fPlatform;
};

TEST_F(LinuxPlatformPathTest, EveryDirectoryKind)
{
	constexpr unsigned kMustExist = Vyr::MPlatform::kTestFileExists;
	// Kind 0 searches the game folder, then the bundle's resources and plugins, and gives no path
	// for a file found nowhere. Kind 3 names a path in the game folder even for an absent file,
	// unless the flag asks for existence. Kinds 4 and 5 have no folder here, and kinds outside the
	// known ones, such as 12 and -1, fall back to Documents. A leading slash is not doubled.
	const struct
	{
		const char* fileName;
		int kind;
		unsigned flags;
		const char* expected;
	} cases[] = {
		{"main.lua", 0, 0, "ROOT/game/main.lua"},
		{nullptr, 0, 0, "ROOT/game"},
		{"fallback.png", 0, 0, "ROOT/bundle/OrvaneResources.bundle/fallback.png"},
		{"plugin.so", 0, 0, "ROOT/bundle/orvane-plugins/plugin.so"},
		{"missing.png", 0, 0, "<null>"},
		{"save.json", 1, 0, "ROOT/data/Documents/save.json"},
		{nullptr, 1, 0, "ROOT/data/Documents"},
		{"save.json", 1, kMustExist, "<null>"},
		{"scratch", 2, 0, "ROOT/cache/tmp/scratch"},
		{"main.lua", 3, kMustExist, "ROOT/game/main.lua"},
		{"missing.lua", 3, 0, "ROOT/game/missing.lua"},
		{"missing.lua", 3, kMustExist, "<null>"},
		{"x", 4, 0, "<null>"},
		{"x", 5, 0, "<null>"},
		{"x", 6, 0, "ROOT/data/Documents/x"},
		{"x", 7, 0, "ROOT/cache/Caches/x"},
		{nullptr, 7, 0, "ROOT/cache/Caches"},
		{"x", 8, 0, "ROOT/cache/.system/x"},
		{"plugin.so", 9, 0, "ROOT/bundle/orvane-plugins/plugin.so"},
		{"x", 10, 0, "ROOT/data/Documents/x"},
		{"x", 11, 0, "ROOT/data/Application Support/x"},
		{"x", 12, 0, "ROOT/data/Documents/x"},
		{"x", -1, 0, "ROOT/data/Documents/x"},
		{"sub/dir/file", 1, 0, "ROOT/data/Documents/sub/dir/file"},
		{"/lead", 1, 0, "ROOT/data/Documents/lead"},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(Path(c.fileName, c.kind, c.flags), c.expected)
			<< (c.fileName != nullptr ? c.fileName : "(null)") << " kind " << c.kind << " flags " << c.flags;
	}
}

TEST_F(LinuxPlatformPathTest, WritableFoldersAreMadeWhenMissing)
{
	// Setting the roots in SetUp makes no folders; that is left to the lookups.
	for (const char* folder : {"data/Documents", "data/Application Support", "cache/tmp", "cache/Caches", "cache/.system"})
	{
		EXPECT_FALSE(Vyr_IsDirectory((fRoot + "/" + folder).c_str())) << folder;
	}
	// One kind for each of the five folders. The file itself need not exist, since asking for its
	// path is what makes the folder.
	for (int kind : {1, 2, 7, 8, 11})
	{
		Path("file", kind);
	}
	for (const char* folder : {"data/Documents", "data/Application Support", "cache/tmp", "cache/Caches", "cache/.system"})
	{
		EXPECT_TRUE(Vyr_IsDirectory((fRoot + "/" + folder).c_str())) << folder;
	}
	std::ofstream(fRoot + "/data/Documents/save.json") << "{}";
	EXPECT_EQ(Path("save.json", 1, Vyr::MPlatform::kTestFileExists), "ROOT/data/Documents/save.json");
}

TEST_F(LinuxPlatformPathTest, AFileInPlaceOfTheCachesFolderGivesNoPath)
{
	// A plain file now holds the name Caches, so the folder cannot be made. Kind 8 uses a sibling
	// folder and still works.
	Touch("cache/Caches", "in the way");
	EXPECT_EQ(Path("x", 7), "<null>");
	EXPECT_EQ(Path("x", 8), "ROOT/cache/.system/x");
}

TEST_F(LinuxPlatformPathTest, ComposedNamesAreJoinedDecomposedInTheAppsFolders)
{
	// The composed letter is the bytes C3 A9; decomposed it becomes a plain e followed by CC 81,
	// so the joined name is one byte longer than the one passed in.
	const char* composed = "caf\xC3\xA9.txt"; // e with acute accent, one code point
	const std::string decomposed = "cafe\xCC\x81.txt"; // e, combining acute accent
	EXPECT_EQ(Path(composed, 1), "ROOT/data/Documents/" + decomposed);
	EXPECT_EQ(Path(composed, 2), "ROOT/cache/tmp/" + decomposed);
	EXPECT_EQ(Path(composed, 7), "ROOT/cache/Caches/" + decomposed);
	EXPECT_EQ(Path(composed, 11), "ROOT/data/Application Support/" + decomposed);
	// Names that are not UTF-8 stay byte for byte.
	EXPECT_EQ(Path("raw\xFF", 1), "ROOT/data/Documents/raw\xFF");
}

TEST_F(LinuxPlatformPathTest, WithoutAGameFolderResourcesComeFromTheBundle)
{
	fPlatform.SetResourceDirectory(nullptr);
	EXPECT_EQ(Path("bundled.txt", 0), "ROOT/bundle/bundled.txt");
	EXPECT_EQ(Path("main.lua", 0), "<null>");
	EXPECT_EQ(Path("bundled.txt", 3), "ROOT/bundle/bundled.txt");
	// With a game folder this kind names absent files too; from the bundle it gives no path.
	EXPECT_EQ(Path("missing.lua", 3), "<null>");
}

TEST_F(LinuxPlatformPathTest, RootsFollowTheEnvironmentUnlessSet)
{
	// Takes back the roots given in SetUp, which would otherwise win over the environment.
	LinuxDirectories().SetDataRoot("");
	LinuxDirectories().SetCacheRoot("");
	setenv("XDG_DATA_HOME", (fRoot + "/xdg-data").c_str(), 1);
	setenv("XDG_CACHE_HOME", (fRoot + "/xdg-cache").c_str(), 1);
	unsetenv(Vyr::LinuxDirectories::kDataRootVariable);
	unsetenv(Vyr::LinuxDirectories::kCacheRootVariable);
	// XDG folders are shared by all of a user's programs, so the path gains orvane and the
	// application's name.
	EXPECT_EQ(Path("x", 1), "ROOT/xdg-data/orvane/game/Documents/x");
	EXPECT_EQ(Path("x", 7), "ROOT/xdg-cache/orvane/game/Caches/x");

	LinuxDirectories().SetApplicationName("puzzle");
	EXPECT_EQ(Path("x", 11), "ROOT/xdg-data/orvane/puzzle/Application Support/x");

	// The platform's own variables win over the XDG ones and name the root itself, so no
	// application name is added.
	setenv(Vyr::LinuxDirectories::kDataRootVariable, (fRoot + "/env-data").c_str(), 1);
	setenv(Vyr::LinuxDirectories::kCacheRootVariable, (fRoot + "/env-cache").c_str(), 1);
	EXPECT_EQ(Path("x", 1), "ROOT/env-data/Documents/x");
	EXPECT_EQ(Path("x", 2), "ROOT/env-cache/tmp/x");

	// A root set in code wins although the variable is still there.
	LinuxDirectories().SetDataRoot(fRoot + "/set");
	EXPECT_EQ(Path("x", 1), "ROOT/set/Documents/x");

	// The environment belongs to the whole process, so these values would outlast the test and its
	// temporary folder.
	unsetenv(Vyr::LinuxDirectories::kDataRootVariable);
	unsetenv(Vyr::LinuxDirectories::kCacheRootVariable);
	unsetenv("XDG_DATA_HOME");
	unsetenv("XDG_CACHE_HOME");
}

TEST_F(LinuxPlatformPathTest, ValidateResourceFileComparesTheSize)
{
	lua_State* L = luaL_newstate();
	// Calls RequestSystem with an options table at the top of the stack, checks that the call
	// leaves the stack's height alone, then clears it for the next request. A null fileName leaves
	// the field out of the table.
	auto request = [&](const char* action, const char* fileName, double size)
	{
		lua_newtable(L);
		if (fileName != nullptr)
		{
			lua_pushstring(L, fileName);
			lua_setfield(L, -2, "filename");
		}
		lua_pushnumber(L, size);
		lua_setfield(L, -2, "size");
		const int top = lua_gettop(L);
		const bool answer = fPlatform.RequestSystem(L, action, top);
		EXPECT_EQ(lua_gettop(L), top);
		lua_settop(L, 0);
		return answer;
	};
	// The size of the main.lua written in SetUp, 13 bytes.
	const double size = double(std::string("print('main')").size());
	EXPECT_TRUE(request("validateResourceFile", "main.lua", size));
	EXPECT_FALSE(request("validateResourceFile", "main.lua", size + 1));
	// Sizes arrive as Lua numbers, so negative ones and ones too large for any file have to fail
	// as a plain mismatch.
	EXPECT_FALSE(request("validateResourceFile", "main.lua", -1));
	EXPECT_FALSE(request("validateResourceFile", "main.lua", 1e300));
	EXPECT_FALSE(request("validateResourceFile", "missing.lua", 0));
	EXPECT_FALSE(request("validateResourceFile", nullptr, size));
	EXPECT_FALSE(request("exitApplication", "main.lua", size));
	EXPECT_FALSE(request(nullptr, "main.lua", size));
	// Index 0 holds no table, so there are no options to read and the answer is false.
	EXPECT_FALSE(fPlatform.RequestSystem(L, "validateResourceFile", 0));
	lua_close(L);
}

TEST_F(LinuxPlatformPathTest, ExitApplicationAsksTheHostToQuit)
{
	// Without a host that can end the run there is nothing to do.
	EXPECT_FALSE(fPlatform.RequestSystem(nullptr, "exitApplication", 0));
	int quits = 0;
	fPlatform.SetQuitHandler([&quits]
		{ ++quits; });
	// True means the handler was called. Quitting needs neither a Lua state nor options.
	EXPECT_TRUE(fPlatform.RequestSystem(nullptr, "exitApplication", 0));
	EXPECT_EQ(quits, 1);
	// The action has to match whole; a longer name that begins the same does not quit.
	EXPECT_FALSE(fPlatform.RequestSystem(nullptr, "exitApplicationNow", 0));
	EXPECT_EQ(quits, 1);
}

TEST_F(LinuxPlatformPathTest, ServicesThisHostLacks)
{
	// -1 stands for text that is no URL, 0 for a URL that cannot be opened here.
	EXPECT_EQ(fPlatform.CanOpenURL(nullptr), -1);
	EXPECT_EQ(fPlatform.CanOpenURL("not a url"), -1);
	EXPECT_EQ(fPlatform.CanOpenURL("https://example.com"), 0);
	EXPECT_FALSE(fPlatform.HidePopup("mail"));
	EXPECT_EQ(fPlatform.CreateBitmap(nullptr, false), nullptr);
	EXPECT_EQ(fPlatform.CreateFontByName(nullptr, 12), nullptr);
	// Each call returns the same device object, not a new one.
	EXPECT_EQ(&fPlatform.GetDevice(), &fPlatform.GetDevice());
	EXPECT_EQ(fPlatform.GetDevice().GetOrientation(), 1);
	EXPECT_STREQ(fPlatform.GetDevice().GetPlatform(), "linux");
}

} // namespace

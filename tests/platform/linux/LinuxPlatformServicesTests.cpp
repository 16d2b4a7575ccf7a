// Services of the Linux platform beside paths: opening URLs with the desktop's opener (run
// without a shell), the backup flag behind native.setSync and native.getSync, and the device.
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Events/Vyr_NetworkStatusEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "linux/Network/Vyr_LinuxNetworkStatus.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "support/TemporaryFolder.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// Data and cache roots lie in a temporary folder, so the device id, photos and flags written here
// stay apart from the user's. TearDown removes the folder while fPlatform still exists, since
// members are destroyed after it.
class LinuxPlatformServicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fRoot = MakeTemporaryFolder("vyr-services-test").string();
		fPlatform.GetDirectories().SetDataRoot(fRoot + "/data");
		fPlatform.GetDirectories().SetCacheRoot(fRoot + "/cache");
	}
	void TearDown() override { std::filesystem::remove_all(fRoot); }

	std::string fRoot;
	Vyr::LinuxPlatform fPlatform;
};

TEST_F(LinuxPlatformServicesTest, OpenURLHandsTheURLAsOneArgumentToTheOpener)
{
	const std::string opener = fRoot + "/opener";
	const std::string record = fRoot + "/opened.txt";
	std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
	// Without the execute permission the script could not be started as a program.
	std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
	fPlatform.SetURLOpener(opener);

	// The value is copied, because the pointer from getenv may no longer hold after setenv.
	const char* display = getenv("DISPLAY");
	const std::string savedDisplay = display != nullptr ? display : "";
	// Any value will do: the platform only needs to see a desktop, and the script never connects
	// to it.
	setenv("DISPLAY", ":99", 1);
	// A shell would split this at the space and the semicolon and run touch x; passed as a single
	// argument it stays plain text.
	const char* kURL = "https://example.com/a b;$(touch x)&c='d'";
	EXPECT_TRUE(fPlatform.OpenURL(kURL));
	EXPECT_EQ(1, fPlatform.CanOpenURL(kURL));
	EXPECT_FALSE(fPlatform.OpenURL("-n --version")) << "text an opener takes for an option is no URL";
	unsetenv("DISPLAY");
	EXPECT_FALSE(fPlatform.OpenURL("https://example.com")) << "no desktop opens nothing";
	EXPECT_EQ(0, fPlatform.CanOpenURL("https://example.com"));
	if (!savedDisplay.empty())
	{
		setenv("DISPLAY", savedDisplay.c_str(), 1);
	}

	std::ifstream opened(record);
	std::string line, more;
	std::getline(opened, line);
	// One argument, equal to the URL byte for byte. Reading here without a wait relies on the
	// opener having finished by the time OpenURL returns.
	EXPECT_EQ(std::string("1|") + kURL, line);
	// No second line: neither of the refused URLs started the opener.
	EXPECT_FALSE(std::getline(opened, more));
	// This file would appear in the working directory if a shell had run the command inside the
	// URL.
	EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(LinuxPlatformServicesTest, SyncSetsAndReadsTheBackupFlag)
{
	lua_State* L = luaL_newstate();
	luaL_openlibs(L);
	const std::string path = fPlatform.GetDirectories().PathForFile("save.dat", Vyr::MPlatform::kDocumentsDirectory, 0);
	// The flag is kept in an extended attribute of the file, so the file has to exist first; the
	// lookup above has already made its folder.
	std::ofstream(path) << "saved";

	// Builds the arguments as a script would pass them: file name, directory constant and an
	// options table, which the Lua chunk returns onto the stack as the third. The results are left
	// there for the caller to look at.
	auto call = [&](int (Vyr::LinuxPlatform::*function)(lua_State*), const char* options)
	{
		lua_settop(L, 0);
		lua_pushstring(L, "save.dat");
		lua_pushlightuserdata(L, Vyr::UserdataForEnum(Vyr::Lua::DirectoryConstantsBase(), 1));
		luaL_dostring(L, options);
		return (fPlatform.*function)(L);
	};
	// Both functions return two values, the answer at -2 and an error text or nil at -1.
	ASSERT_EQ(2, call(&Vyr::LinuxPlatform::GetSync, "return { key = 'iCloudBackup' }"));
	const bool fresh = lua_toboolean(L, -2) != 0;
	// An error on the very first read means the file system does not support the attribute, so the
	// rest could not work.
	if (!lua_isnil(L, -1))
	{
		// GTEST_SKIP returns from the test, so the state has to be closed before it.
		lua_close(L);
		GTEST_SKIP() << "no user extended attributes here";
	}
	EXPECT_TRUE(fresh) << "a file without the flag is backed up";

	ASSERT_EQ(2, call(&Vyr::LinuxPlatform::SetSync, "return { iCloudBackup = false }"));
	EXPECT_TRUE(lua_toboolean(L, -2));
	EXPECT_TRUE(lua_isnil(L, -1));
	ASSERT_EQ(2, call(&Vyr::LinuxPlatform::GetSync, "return { key = 'iCloudBackup' }"));
	EXPECT_FALSE(lua_toboolean(L, -2));

	// A value that is not a boolean, or a key that is not known, returns nothing at all, not even
	// an error.
	EXPECT_EQ(0, call(&Vyr::LinuxPlatform::SetSync, "return { iCloudBackup = 'no' }"));
	EXPECT_EQ(0, call(&Vyr::LinuxPlatform::GetSync, "return { key = 'other' }"));
	// Leaves out the directory constant, so the options are the second argument here.
	lua_settop(L, 0);
	lua_pushstring(L, "missing.dat");
	luaL_dostring(L, "return { iCloudBackup = true }");
	ASSERT_EQ(2, fPlatform.SetSync(L));
	EXPECT_FALSE(lua_toboolean(L, -2));
	// A failed system call is reported as false plus its errno and text; 2 is ENOENT.
	EXPECT_STREQ("errno 2: No such file or directory", lua_tostring(L, -1));
	lua_close(L);
}

TEST_F(LinuxPlatformServicesTest, TheDeviceIdIsKeptAcrossPlatforms)
{
	const char* first = fPlatform.GetDevice().GetUniqueIdentifier(0);
	ASSERT_NE(nullptr, first);
	// Copied, so that later calls on the device cannot change what is compared.
	const std::string id = first;
	EXPECT_EQ(32u, id.size());
	EXPECT_EQ(id, fPlatform.GetDevice().GetUniqueIdentifier(1));
	EXPECT_EQ(nullptr, fPlatform.GetDevice().GetUniqueIdentifier(6));

	// A second platform given the same data root has to report the same id, as after a restart of
	// the game.
	Vyr::LinuxPlatform again;
	again.GetDirectories().SetDataRoot(fRoot + "/data");
	EXPECT_EQ(id, again.GetDevice().GetUniqueIdentifier(0));
	EXPECT_STREQ("Linux Phone", again.GetDevice().GetModel());
}

// The posed phone's insets (141 above, 102 below on its 2532 rows) follow the view's size
// and side; the status bar takes the top inset while it shows.
TEST_F(LinuxPlatformServicesTest, SafeAreaAndStatusBarComeFromTheProfileAtTheViewsSize)
{
	// Starting at -1 shows that the call writes zeros instead of leaving the values alone.
	float top = -1, left = -1, bottom = -1, right = -1;
	fPlatform.GetSafeAreaInsetsPixels(top, left, bottom, right);
	EXPECT_EQ(0, top + left + bottom + right) << "no view, no insets";

	int width = 320, height = 480;
	// The source captures width and height by reference and is asked again on each query, so
	// changing them below is enough to turn the view.
	fPlatform.SetViewSizeSource(
		[&](int& w, int& h)
		{
			w = width;
			h = height;
		});
	// The view's long side over the profile's rows, about 0.19: the top inset becomes 141 * 0.19,
	// about 26.7 pixels, and the bottom one about 19.3.
	const float scale = 480.0f / 2532.0f;
	fPlatform.GetSafeAreaInsetsPixels(top, left, bottom, right);
	EXPECT_FLOAT_EQ(141 * scale, top);
	EXPECT_FLOAT_EQ(102 * scale, bottom);
	EXPECT_EQ(0, left + right);
	fPlatform.SetStatusBarMode(1);
	// The pixel height is cut to a whole number, 26, while the height on the next line is a fixed
	// 20 that does not follow the view's size.
	EXPECT_EQ(int(141 * scale), fPlatform.GetTopStatusBarHeightPixels());
	EXPECT_EQ(20, fPlatform.GetStatusBarHeight());
	fPlatform.SetStatusBarMode(0);
	EXPECT_EQ(0, fPlatform.GetTopStatusBarHeightPixels());

	// On its side the scale stays the same, as the long side is still 480. The top inset moves to
	// both left and right, and the bottom one stays below.
	width = 480, height = 320;
	fPlatform.GetSafeAreaInsetsPixels(top, left, bottom, right);
	EXPECT_EQ(0, top);
	EXPECT_FLOAT_EQ(141 * scale, left);
	EXPECT_FLOAT_EQ(141 * scale, right);
	EXPECT_FLOAT_EQ(102 * scale, bottom);
}

namespace
{

// The smallest bitmap that can be saved, one opaque pixel. The bytes are a member, so FreeBits has
// nothing to release and the pointer from GetBits is good for as long as the object.
class OnePixel : public Vyr::PlatformBitmap
{
public:
	const void* GetBits() const override { return fBytes; }
	void FreeBits() const override {}
	uint32_t Width() const override { return 1; }
	uint32_t Height() const override { return 1; }
	Format GetFormat() const override { return kRGBA; }
	uint8_t fBytes[4] = {10, 20, 30, 255};
};

} // namespace

TEST_F(LinuxPlatformServicesTest, ThePhotoLibraryIsAFolderOfNumberedImages)
{
	OnePixel pixel;
	EXPECT_TRUE(fPlatform.AddBitmapToPhotoLibrary(&pixel));
	EXPECT_TRUE(fPlatform.AddBitmapToPhotoLibrary(&pixel));
	const std::string folder = fPlatform.GetPhotoLibraryFolder();
	EXPECT_EQ(fRoot + "/data/Photos", folder);
	EXPECT_TRUE(std::filesystem::exists(folder + "/IMG_0001.png"));
	EXPECT_TRUE(std::filesystem::exists(folder + "/IMG_0002.png"));
	EXPECT_FALSE(fPlatform.AddBitmapToPhotoLibrary(nullptr));

	// An image given by path takes the next number, 3, whatever its own file name is.
	EXPECT_TRUE(fPlatform.SaveImageToPhotoLibrary((folder + "/IMG_0001.png").c_str()));
	EXPECT_TRUE(std::filesystem::exists(folder + "/IMG_0003.png"));
	const std::string text = fRoot + "/not-an-image.png";
	std::ofstream(text) << "text";
	EXPECT_FALSE(fPlatform.SaveImageToPhotoLibrary(text.c_str())) << "only images go in";
	EXPECT_FALSE(fPlatform.SaveImageToPhotoLibrary((fRoot + "/missing.png").c_str()));
	// The refused files used up no number and left no partial file.
	EXPECT_FALSE(std::filesystem::exists(folder + "/IMG_0004.png"));

	EXPECT_TRUE(fPlatform.SaveBitmap(&pixel, (fRoot + "/saved.jpg").c_str(), 0.5f));
	// Folders on the way to the target are not created, so the write fails.
	EXPECT_FALSE(fPlatform.SaveBitmap(&pixel, (fRoot + "/no/such/folder.png").c_str(), 1.0f))
		<< "a failed write is reported";
}

TEST_F(LinuxPlatformServicesTest, SettingsReadBackAsTheyWereSet)
{
	// Pairs of the mode set and the mode read back: 0 to 3 stay as they are, 4 reads as 1, 5 as 3,
	// and an unknown 9 falls back to 0.
	const int kModes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 3}, {9, 0}};
	for (const auto& mode : kModes)
	{
		fPlatform.SetStatusBarMode(mode[0]);
		EXPECT_EQ(mode[1], fPlatform.GetStatusBarMode()) << mode[0];
	}
	EXPECT_TRUE(fPlatform.GetIdleTimer());
	fPlatform.SetIdleTimer(false);
	EXPECT_FALSE(fPlatform.GetIdleTimer());

	lua_State* L = luaL_newstate();
	// The badge is a whole number, so 7.8 reads back as 7.
	lua_pushnumber(L, 7.8);
	fPlatform.SetNativeProperty(L, "applicationIconBadgeNumber", -1);
	lua_pushboolean(L, 1);
	fPlatform.SetNativeProperty(L, "applicationSupportsShakeToEdit", -1);
	// An unknown name is ignored on setting; reading it below returns 0, meaning that nothing was
	// pushed.
	fPlatform.SetNativeProperty(L, "unknownProperty", -1);
	lua_settop(L, 0);
	ASSERT_EQ(1, fPlatform.PushNativeProperty(L, "applicationIconBadgeNumber"));
	EXPECT_EQ(7, lua_tointeger(L, -1));
	ASSERT_EQ(1, fPlatform.PushNativeProperty(L, "applicationSupportsShakeToEdit"));
	EXPECT_TRUE(lua_toboolean(L, -1));
	// Known but never set, so it gives its default, false.
	ASSERT_EQ(1, fPlatform.PushNativeProperty(L, "networkActivityIndicatorVisible"));
	EXPECT_FALSE(lua_toboolean(L, -1));
	EXPECT_EQ(0, fPlatform.PushNativeProperty(L, "unknownProperty"));
	lua_settop(L, 0);

	// Each key pushes exactly one value, even an unknown one. That one comes last, so its nil is
	// on top of the stack after the loop.
	for (const char* key : {"appName", "appVersionString", "darkMode", "isoCountryCode", "bundleID", "other"})
	{
		EXPECT_EQ(1, fPlatform.PushSystemInfo(L, key)) << key;
	}
	EXPECT_TRUE(lua_isnil(L, -1));
	EXPECT_EQ(0, fPlatform.PushSystemInfo(nullptr, "appName"));
	lua_close(L);
}

TEST_F(LinuxPlatformServicesTest, NetworkStatusReachesTheNetworkLibrary)
{
	Vyr::LuaContext* context = Vyr::LuaContext::New(fPlatform.GetAllocator(), fPlatform, nullptr, nullptr);
	ASSERT_NE(nullptr, context);
	lua_State* L = context->L();
	luaL_openlibs(L);
	// Stands in for the network library: the event reaches Lua through network._dispatchStatus,
	// which here flattens address and fields into one string.
	ASSERT_EQ(0, luaL_dostring(L, "network = { _dispatchStatus = function(address, event)\n"
								  "  heard = address .. ' ' .. event.name .. ' ' .. tostring(event.isReachable) .. ' '\n"
								  "    .. tostring(event.isReachableViaWiFi) .. ' ' .. tostring(event.isReachableViaCellular)\n"
								  "end }"));
	// The loopback address can be reached without any network, so the result does not depend on
	// the machine's connection.
	std::unique_ptr<Vyr::PlatformNetworkStatus> loopback(fPlatform.CreateReachability(L, "ignored", "127.0.0.1"));
	EXPECT_TRUE(loopback->IsValid());
	Vyr::NetworkStatusEvent(*loopback, "127.0.0.1").DispatchToNetwork(L);
	lua_getglobal(L, "heard");
	EXPECT_STREQ("127.0.0.1 networkStatus true true false", lua_tostring(L, -1));
	lua_pop(L, 1);

	std::unique_ptr<Vyr::PlatformNetworkStatus> none(fPlatform.CreateReachability(L, "ignored", ""));
	EXPECT_FALSE(none->IsValid());
	EXPECT_FALSE(none->IsReachable());
	std::unique_ptr<Vyr::PlatformNetworkStatus> ipv6(fPlatform.CreateReachability(L, nullptr, "::1"));
	EXPECT_TRUE(ipv6->IsValid());
	// The objects were created for this Lua state, so they go before the context is deleted.
	none.reset();
	ipv6.reset();
	loopback.reset();

	// A change of the network makes each valid object report its key, by itself.
	Vyr::ReachabilityNotifier notifier;
	// Declared after the notifier, so it is destroyed first and the notifier outlives the objects
	// that use it.
	Vyr::LinuxNetworkStatus watched(context->GetWeakStateHandle(), "127.0.0.1", &notifier);
	Vyr::LinuxNetworkStatus empty(context->GetWeakStateHandle(), "", &notifier);
	// Forgets the earlier line, so an equal one can only come from NotifyChange.
	ASSERT_EQ(0, luaL_dostring(L, "heard = nil"));
	notifier.NotifyChange();
	lua_getglobal(L, "heard");
	EXPECT_STREQ("127.0.0.1 networkStatus true true false", lua_tostring(L, -1));
	lua_pop(L, 1);
	// The watched object still exists and holds only a weak handle to the state; the next change
	// has to find the state gone and dispatch nothing.
	Vyr::LuaContext::Delete(context);
	notifier.NotifyChange();
}

} // namespace

// Start-up rules on Linux: orientation names, masks and codes, the launch orientation,
// the app settings read from build.settings, URL schemes and the default app id.

#include "linux/Vyr_LinuxAppSettings.h"
#include "linux/Vyr_LinuxBundleSettings.h"
#include "linux/Vyr_LinuxOrientation.h"

#include "support/LogCapture.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

using namespace Vyr;

namespace
{

// Checks the start-up rules without starting a game. Most tests write a plist as Lua text, load it
// through Settings and pass the values found to static functions that work out masks, launch
// orientation or URL handling. The loader is also tested by itself with scripts that fail, never
// end or build huge tables. These four names are shared by the orientation tests, both as direct
// input and inside the plist text.
const char kLeft[] = "UIInterfaceOrientationLandscapeLeft";
const char kRight[] = "UIInterfaceOrientationLandscapeRight";
const char kUpsideDown[] = "UIInterfaceOrientationPortraitUpsideDown";
const char kPortrait[] = "UIInterfaceOrientationPortrait";

// Wraps the given table text in the form the loader expects. A load error fails the test but still
// returns the object, so later checks run too. Callers keep the result in a local while they use
// pointers from Get.
LinuxBundleSettings Settings(const std::string& plist)
{
	LinuxBundleSettings settings;
	std::string error;
	EXPECT_TRUE(settings.LoadSource("settings = { plist = " + plist + " }", error)) << error;
	return settings;
}

TEST(LinuxOrientationTest, NamesGiveMasksOrientationsAndEngineCodes)
{
	struct Case
	{
		const char* name;
		int interface, mask, engine;
	};
	// The mask is 1 shifted left by the interface orientation, so 3 gives 8 and 4 gives 16. Engine
	// codes follow another order: upside down is 3 and landscape right is 2. A name that is not
	// known counts as portrait for the first two but has engine code 0.
	const Case cases[] = {{kPortrait, 1, 2, 1}, {kUpsideDown, 2, 4, 3}, {kRight, 3, 8, 2}, {kLeft, 4, 16, 4},
		{"portrait", 1, 2, 0}, {"", 1, 2, 0}};
	for (const Case& c : cases)
	{
		EXPECT_EQ(LinuxOrientation::InterfaceOrientationForName(c.name), c.interface) << c.name;
		EXPECT_EQ(LinuxOrientation::MaskForName(c.name), c.mask) << c.name;
		EXPECT_EQ(LinuxOrientation::EngineCodeForName(c.name), c.engine) << c.name;
	}
	// Indexed by interface orientation. The entries for 0 and 5 lie outside the valid range 1 to 4
	// and give 0.
	const int engineForInterface[] = {0, 1, 3, 2, 4, 0};
	for (int o = 0; o <= 5; ++o)
	{
		EXPECT_EQ(LinuxOrientation::EngineCodeForInterfaceOrientation(o), engineForInterface[o]) << o;
	}
	EXPECT_STREQ(LinuxOrientation::InterfaceNameForDeviceOrientation(3), kRight);
	// A device orientation with no matching interface gives null, not a default name, so callers
	// must check.
	EXPECT_EQ(LinuxOrientation::InterfaceNameForDeviceOrientation(5), nullptr);
}

TEST(LinuxOrientationTest, TheLandscapeNamesGiveMask24AndNoListGivesAll)
{
	LinuxBundleSettings landscape =
		Settings(std::string("{ OrvaneViewSupportedInterfaceOrientations = { '") + kLeft + "', '" + kRight + "' } }");
	// Left is 16 and right is 8, together 24.
	EXPECT_EQ(LinuxOrientation::SupportedMask(landscape.Get("OrvaneViewSupportedInterfaceOrientations")), 24);
	LinuxBundleSettings empty = Settings("{ OrvaneViewSupportedInterfaceOrientations = {} }");
	// All four bits are 2 + 4 + 8 + 16 = 30. An empty list is treated like a missing one, not as
	// "nothing allowed".
	EXPECT_EQ(LinuxOrientation::SupportedMask(empty.Get("OrvaneViewSupportedInterfaceOrientations")), 30);
	EXPECT_EQ(LinuxOrientation::SupportedMask(nullptr), 30);
}

TEST(LinuxOrientationTest, TheLaunchOrientationFollowsTheSettings)
{
	LinuxBundleSettings none = Settings("{}");
	// A phone keeps the window's orientation; a tablet lying landscape without a list starts portrait.
	EXPECT_EQ(LinuxOrientation::LaunchOrientation(1, false, 3, nullptr, nullptr).interfaceOrientation, 1);
	EXPECT_EQ(LinuxOrientation::LaunchOrientation(1, true, 4, nullptr, nullptr).interfaceOrientation, 1);
	// Only landscape is turned to portrait: a tablet held upside down keeps 2.
	EXPECT_EQ(LinuxOrientation::LaunchOrientation(1, true, 2, nullptr, nullptr).interfaceOrientation, 2);

	LinuxBundleSettings landscape =
		Settings(std::string("{ OrvaneViewSupportedInterfaceOrientations = { '") + kLeft + "', '" + kRight + "' } }");
	const BundleValue* supported = landscape.Get("OrvaneViewSupportedInterfaceOrientations");
	// The window's portrait is not in the list, so the launch moves to 4, the first name listed.
	// The tablet below already lies in a listed orientation, 3, and keeps it.
	EXPECT_EQ(LinuxOrientation::LaunchOrientation(1, false, 1, supported, nullptr).interfaceOrientation, 4);
	EXPECT_EQ(LinuxOrientation::LaunchOrientation(1, true, 3, supported, nullptr).interfaceOrientation, 3);

	// ContentOrientation takes effect without any list of supported orientations and marks the
	// content as fixed.
	LinuxBundleSettings fixed = Settings(std::string("{ ContentOrientation = '") + kLeft + "' }");
	LinuxOrientation::Launch launch = LinuxOrientation::LaunchOrientation(1, false, 1, nullptr, fixed.Get("ContentOrientation"));
	EXPECT_TRUE(launch.fixedContent);
	EXPECT_EQ(LinuxOrientation::EngineCodeForInterfaceOrientation(launch.interfaceOrientation), 4);
	// A name that is not known leaves the content unfixed, although looking up such a name by
	// itself would give portrait.
	LinuxBundleSettings other = Settings("{ ContentOrientation = 'sideways' }");
	EXPECT_FALSE(LinuxOrientation::LaunchOrientation(1, false, 1, nullptr, other.Get("ContentOrientation")).fixedContent);
}

TEST(LinuxBundleSettingsTest, ASettingsFileThatDoesNotRunLeavesNoSettings)
{
	LinuxBundleSettings settings;
	std::string error;
	// The table is assigned before the failing call, yet A is not found afterwards: values are
	// taken over only when the whole script has run. The exit call itself fails, otherwise it
	// would end the test process.
	EXPECT_FALSE(settings.LoadSource("settings = { plist = { A = true } } os.exit(3)", error));
	EXPECT_NE(error.find("os"), std::string::npos);
	EXPECT_EQ(settings.Get("A"), nullptr);
	// The same object can load again after a failure.
	EXPECT_TRUE(settings.LoadSource("settings = { plist = { A = true, B = 'yes' } }", error));
	EXPECT_TRUE(settings.GetBoolean("A"));
	// A string is not converted to a boolean, so 'yes' reads as false, just like the missing key
	// C.
	EXPECT_FALSE(settings.GetBoolean("B"));
	EXPECT_FALSE(settings.GetBoolean("C"));
}

// A file that never ends, and plists whose tables are held many times over or in
// themselves: each is read in bounded time and memory, and start-up goes on.
TEST(LinuxBundleSettingsTest, LoopsSharedTablesAndHugePlistsAreBounded)
{
	LinuxBundleSettings settings;
	std::string error;
	// The loop allocates nothing, so it has to be stopped by a limit on running, not on memory.
	EXPECT_FALSE(settings.LoadSource("while true do end", error));
	EXPECT_NE(error.find("build.settings ran too long"), std::string::npos) << error;

	// 64 entries each holding the table: 64^7 paths down to the depth limit.
	const char* shared = "local a = { Name = 'x' } for i = 1, 64 do a[i] = a end settings = { plist = { A = a, B = a } }";
	LogCapture log;
	ASSERT_TRUE(settings.LoadSource(shared, error)) << error;
	const BundleValue* a = settings.Get("A");
	const BundleValue* b = settings.Get("B");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	// The sum is tested because it does not matter which of the two keys receives the copy.
	EXPECT_EQ(a->items.size() + b->items.size(), 64u) << "the table is copied once";
	EXPECT_TRUE(log.Contains("more than one place")) << log.Text();

	const char* wide = "local t = {} for i = 1, 300000 do t[i] = i end settings = { plist = { Wide = t, After = true } }";
	ASSERT_TRUE(settings.LoadSource(wide, error)) << error;
	EXPECT_TRUE(log.Contains("more than 100000 values")) << log.Text();
	// The oversized table is cut short, not dropped, and the load still succeeds.
	ASSERT_NE(settings.Get("Wide"), nullptr);
	EXPECT_LT(settings.Get("Wide")->items.size(), 100000u);
}

TEST(LinuxAppSettingsTest, URLSchemesCompareWhole)
{
	// The string entry and the number 7 are skipped without ending the search, so 'demo' after
	// them is still found.
	LinuxBundleSettings settings =
		Settings("{ CFBundleURLTypes = { 'not a table', { CFBundleURLSchemes = { 7, 'demo' } } } }");
	EXPECT_TRUE(LinuxAppSettings::HandlesUrl(settings, "demo://open"));
	EXPECT_TRUE(LinuxAppSettings::HandlesUrl(settings, "DEMO://open"));
	// One scheme is longer than 'demo' and the next is shorter, so neither direction of prefix
	// match is accepted.
	EXPECT_FALSE(LinuxAppSettings::HandlesUrl(settings, "demox://open"));
	EXPECT_FALSE(LinuxAppSettings::HandlesUrl(settings, "dem://open"));
	EXPECT_FALSE(LinuxAppSettings::HandlesUrl(settings, "other://open"));
	EXPECT_FALSE(LinuxAppSettings::HandlesUrl(settings, "no scheme"));
	// A string where a list belongs means no schemes.
	EXPECT_FALSE(LinuxAppSettings::HandlesUrl(Settings("{ CFBundleURLTypes = 'demo' }"), "demo://open"));
}

TEST(LinuxAppSettingsTest, TheAppIdDefaultsToTheBundleIdentifier)
{
	// A new state has no application table, so the call has to create both it and metadata.
	lua_State* L = luaL_newstate();
	// A marker value: the stack must still hold just this one entry after the call.
	lua_pushinteger(L, 7);
	LinuxAppSettings::SetDefaultAppId(L, "org.orvane.demo");
	EXPECT_EQ(lua_gettop(L), 1);
	luaL_dostring(L, "return application.metadata.appId");
	EXPECT_STREQ(lua_tostring(L, -1), "org.orvane.demo");
	lua_settop(L, 0);
	// An id that is already set wins over the bundle identifier.
	luaL_dostring(L, "application = { metadata = { appId = 'kept' } }");
	LinuxAppSettings::SetDefaultAppId(L, "org.orvane.demo");
	luaL_dostring(L, "return application.metadata.appId");
	EXPECT_STREQ(lua_tostring(L, -1), "kept");
	lua_close(L);
}

} // namespace

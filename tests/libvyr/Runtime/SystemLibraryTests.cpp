// The system library's collision sources set flags of the physics world, and its directory
// constants and file arguments follow the writable set and the kinds of the platform.
#include "GameFixture.h"

#include "Lua/Vyr_Lua.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_LuaLibSystem.h"

namespace
{

TEST(SystemLibrary, CollisionSourcesSetOnlyTheirPhysicsFlag)
{
	// Each collision source owns its own bits in the physics properties, and 'collision' owns 0x2.
	VyrTest::Game game({{"main.lua", "system.beginListener('collision')\n"}});
	game.Run(1);
	EXPECT_EQ(0x2u, game.runtime->GetPhysicsWorld().GetProperties());

	// The cases run in order on one game, so each mask builds on the one before. From 0x2,
	// preCollision adds 0x4, the next two sources together add 0x18, and ending collision leaves
	// 0x1c. An unknown name changes nothing, and the last case still finds the name behind two
	// other arguments and clears 0x4.
	const struct
	{
		const char* script;
		uint32_t flags;
	} kCases[] = {
		{"system.beginListener('preCollision')", 0x6},
		{"system.beginListener('postCollision'); system.beginListener('particleCollision')", 0x1e},
		{"system.endListener('collision')", 0x1c},
		{"system.beginListener('nonsense')", 0x1c},
		{"system.endListener(1, 2, 'preCollision')", 0x18},
	};
	for (const auto& testCase : kCases)
	{
		// A script that fails ends the test, since the later masks depend on its effect.
		ASSERT_EQ(0, luaL_dostring(game.L(), testCase.script)) << testCase.script;
		EXPECT_EQ(testCase.flags, game.runtime->GetPhysicsWorld().GetProperties()) << testCase.script;
	}
}

TEST(SystemLibrary, WritableDirectoriesAreTheMask0x886)
{
	unsigned mask = 0;
	// The range runs past both ends of the twelve kinds, so a kind wrongly taken as writable
	// outside them would show. The expected mask has bits 1, 2, 7 and 11 set.
	for (int kind = -1; kind < 40; ++kind)
	{
		if (Vyr::MPlatform::IsWritableDirectory(kind))
		{
			// This must come before the shift, because shifting by a negative amount is undefined.
			ASSERT_GE(kind, 0);
			mask |= 1u << kind;
		}
	}
	EXPECT_EQ(0x886u, mask);
}

TEST(SystemLibrary, ToDirectoryAcceptsOnlyTheTwelveKinds)
{
	VyrTest::Game game({{"main.lua", ""}});
	game.Run(1);
	lua_State* L = game.L();
	// A directory constant is a light userdata whose distance from this base is the kind. So base
	// + 11 is the last kind, and base + 12 falls back to the default, which is 0 when none is
	// passed.
	const char* base = Vyr::LuaLibSystem::DirectoryConstantsBase();
	lua_pushlightuserdata(L, const_cast<char*>(base + 11));
	lua_pushlightuserdata(L, const_cast<char*>(base + 12));
	lua_pushliteral(L, "documents");
	EXPECT_EQ(11, Vyr::Lua::ToDirectory(L, -3));
	EXPECT_EQ(5, Vyr::Lua::ToDirectory(L, -2, 5));
	EXPECT_EQ(0, Vyr::Lua::ToDirectory(L, -1));
	lua_pop(L, 3);

	ASSERT_EQ(0, luaL_dostring(L, "return 'a.png', system.CachesDirectory, 'next'"));
	// The script returned three values, so the file name is two below the top.
	int index = lua_gettop(L) - 2;
	int kind = -1;
	EXPECT_STREQ("a.png", Vyr::LuaLibSystem::ToFileArgs(L, index, kind));
	EXPECT_EQ(Vyr::MPlatform::kCachesDirectory, kind);
	// The index has moved past the name and the directory and now points at 'next', the first
	// argument not used.
	EXPECT_EQ(lua_gettop(L), index);
	lua_settop(L, 0);
}

} // namespace

namespace
{

TEST(SystemLibrary, SensorRatesAreClampedBeforeTheDeviceSeesThem)
{
	VyrTest::Game game({{"main.lua", ""}});
	game.Run(1);
	// The accelerometer column stays at 10 in the gyroscope rows, because that call must not touch
	// the other sensor. A gyroscope of 0 means the rate is not checked, and the limits 10 and 100
	// themselves give no warning.
	const struct
	{
		const char* script;
		unsigned accelerometer;
		unsigned gyroscope;
		const char* warning;
	} kCases[] = {
		{"system.setAccelerometerInterval(5)", 10, 0, "frequency of 5 below minimum"},
		{"system.setAccelerometerInterval(500)", 100, 0, "frequency of 500 above maximum"},
		{"system.setAccelerometerInterval(10)", 10, 0, nullptr},
		{"system.setGyroscopeInterval(9)", 10, 10, "system.setGyroscopeInterval() frequency of 9 below minimum"},
		{"system.setGyroscopeInterval(100)", 10, 100, nullptr},
	};
	for (const auto& testCase : kCases)
	{
		// Remembering the size keeps a warning from an earlier case from being taken for this
		// one's.
		const size_t logged = game.log.size();
		ASSERT_EQ(0, luaL_dostring(game.L(), testCase.script)) << testCase.script;
		EXPECT_EQ(testCase.accelerometer, game.platform->device.accelerometerHertz) << testCase.script;
		if (testCase.gyroscope != 0)
		{
			EXPECT_EQ(testCase.gyroscope, game.platform->device.gyroscopeHertz) << testCase.script;
		}
		const bool warned = game.log.size() > logged && game.log.back().find("WARNING: ") != std::string::npos;
		EXPECT_EQ(testCase.warning != nullptr, warned) << testCase.script;
		if (testCase.warning != nullptr && warned)
		{
			EXPECT_NE(std::string::npos, game.log.back().find(testCase.warning)) << game.log.back();
		}
	}
	ASSERT_EQ(0, luaL_dostring(game.L(), "system.setLocationAccuracy(-3)"));
	// The device starts with an accuracy of -1, so 0 shows that the call arrived and that -3 was
	// raised to 0.
	EXPECT_EQ(0.0f, game.platform->device.locationAccuracy);
}

TEST(SystemLibrary, DeviceSourcesGoToTheDevice)
{
	VyrTest::Game game({{"main.lua", "system.beginListener('accelerometer')\nsystem.activate('gyroscope')\n"}});
	game.Run(1);
	// TestDevice keeps each source as the bit of its number, so both beginListener and activate
	// reached it, and no physics flag was set.
	EXPECT_EQ((1u << 1) | (1u << 2), game.platform->device.activeSources);
	EXPECT_EQ(0u, game.runtime->GetPhysicsWorld().GetProperties());
	ASSERT_EQ(0, luaL_dostring(game.L(), "system.deactivate('gyroscope'); system.endListener('accelerometer')"));
	EXPECT_EQ(0u, game.platform->device.activeSources);
}

} // namespace

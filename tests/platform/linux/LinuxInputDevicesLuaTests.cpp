// system.getInputDevices on the Linux platform: the connected devices, one Lua object each.

#include "LinuxHostGame.h"

#include "linux/Vyr_LinuxInputDeviceManager.h"

using namespace Vyr;

namespace
{

TEST(LinuxInputDevicesLuaTest, GetInputDevicesListsTheConnectedOnes)
{
	VyrTest::LinuxHostGame game;
	game.Start();
	LinuxInputDeviceManager& devices = game.platform.GetLinuxDevice().GetLinuxInputDevices();
	// The disconnected pad is added first, so if it were listed it would push the other one out of
	// d[1] and make the count 2.
	LinuxInputDevice* gone = devices.AddDevice(InputDeviceType::Gamepad(), LinuxInputDevice::kControllerDriver);
	gone->SetConnectionState(InputDeviceConnectionState::FromCode(InputDeviceConnectionState::kDisconnected));
	LinuxInputDevice* pad = devices.AddDevice(InputDeviceType::Gamepad(), LinuxInputDevice::kControllerDriver);
	// Player indices start at 0 in C++ and at 1 in Lua, so index 1 reads as playerNumber 2.
	pad->SetPlayerIndex(1);
	pad->SetProfileName("gamepad");

	lua_State* L = game.runtime->L();
	// The last comparison asks for the list twice: a device must give the same Lua object each
	// time, so scripts can compare devices or use them as keys.
	ASSERT_EQ(0, luaL_dostring(L, "local d = system.getInputDevices()\n"
								  "return #d .. ' ' .. d[1].descriptor .. ' ' .. d[1].playerNumber .. ' ' .. "
								  "d[1].MFiProfile .. ' ' .. tostring(d[1] == system.getInputDevices()[1])"));
	EXPECT_STREQ(lua_tostring(L, -1), "1 Gamepad 2 2 gamepad true");
	lua_pop(L, 1);
}

} // namespace

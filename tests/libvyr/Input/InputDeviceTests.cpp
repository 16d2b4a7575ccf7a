// Input devices: kind and state names, numbering by the manager, descriptor names, axis
// normalisation and the "InputDevice" Lua object.

#include "Input/Vyr_PlatformInputDeviceManager.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyr;

namespace
{

// Each test gets its own allocator. Objects declared inside a test body are destroyed before
// TearDown runs, so what they took from the allocator is given back while it still exists.
class InputDeviceTest : public testing::Test
{
protected:
	void SetUp() override { fAllocator = Vyr_AllocatorCreate(); }
	void TearDown() override { Vyr_AllocatorDestroy(fAllocator); }

	Vyr_Allocator* fAllocator = nullptr;
};

TEST_F(InputDeviceTest, KindsAreFoundByIdAndNamesFromTheLastEntry)
{
	// An assertion that ends the test here, because the next line dereferences the same lookup.
	ASSERT_NE(InputDeviceType::FromId(8), nullptr);
	EXPECT_STREQ(InputDeviceType::FromId(8)->GetInvariantName(), "gamepad");
	EXPECT_STREQ(InputDeviceType::FromInvariantName("directionalPad")->GetDisplayName(), "Directional Pad");
	EXPECT_EQ(InputDeviceType::FromDisplayName("Dance Pad")->GetId(), 14);
	// Ids end at 14, the dance pad, so 15 is the first id without a kind. Failed lookups answer
	// null, while a default-constructed kind is "unknown".
	EXPECT_EQ(InputDeviceType::FromId(15), nullptr);
	EXPECT_EQ(InputDeviceType::FromInvariantName(""), nullptr);
	EXPECT_EQ(InputDeviceType::FromInvariantName(nullptr), nullptr);
	EXPECT_STREQ(InputDeviceType().GetInvariantName(), "unknown");

	EXPECT_STREQ(InputAxisType::FromId(31)->GetInvariantName(), "generic1");
	EXPECT_STREQ(InputAxisType::FromId(48)->GetInvariantName(), "whammyBar");
	EXPECT_EQ(InputAxisType::FromInvariantName("leftTrigger")->GetId(), 13);
	EXPECT_EQ(InputAxisType::FromId(49), nullptr);
	EXPECT_STREQ(InputAxisType().GetInvariantName(), "unknown");
}

TEST_F(InputDeviceTest, ConnectionStatesMatchNamesExactly)
{
	EXPECT_STREQ(InputDeviceConnectionState::FromName("connected").GetName(), "connected");
	EXPECT_TRUE(InputDeviceConnectionState::FromName("connected").IsConnected());
	// Case matters, and unlike the kind lookups a failed match answers a usable state,
	// "disconnected", instead of null.
	EXPECT_STREQ(InputDeviceConnectionState::FromName("Connected").GetName(), "disconnected");
	EXPECT_STREQ(InputDeviceConnectionState::FromName(nullptr).GetName(), "disconnected");
	EXPECT_STREQ(InputDeviceConnectionState::FromCode(3).GetName(), "disconnecting");
	EXPECT_STREQ(InputDeviceConnectionState::FromCode(7).GetName(), "disconnected");
}

TEST_F(InputDeviceTest, TheManagerNumbersDevicesWithinTheirKind)
{
	PlatformInputDeviceManager manager(fAllocator);
	PlatformInputDevice* first = manager.Add(InputDeviceType::Gamepad());
	PlatformInputDevice* keyboard = manager.Add(InputDeviceType::Keyboard());
	// The third device added but only the second gamepad: the keyboard in between does not use up
	// a gamepad number.
	PlatformInputDevice* second = manager.Add(InputDeviceType::Gamepad());
	EXPECT_STREQ(first->GetDescriptor().GetName(), "Gamepad 1");
	EXPECT_STREQ(keyboard->GetDescriptor().GetName(), "Keyboard 1");
	EXPECT_STREQ(second->GetDescriptor().GetName(), "Gamepad 2");

	second->AddAxis();
	second->AddAxis();
	PlatformInputAxis* third = second->AddAxis();
	EXPECT_STREQ(third->GetDescriptor().GetName(), "Gamepad 2: Axis 3");
	EXPECT_EQ(second->GetAxes().GetCount(), 3);
	second->RemoveAllAxes();
	EXPECT_EQ(second->GetAxes().GetCount(), 0);
	// Removing all axes starts the numbering again, so the new axis is 1 and not 4.
	EXPECT_STREQ(second->AddAxis()->GetDescriptor().GetName(), "Gamepad 2: Axis 1");

	ReadOnlyInputDeviceCollection devices = manager.GetDevices();
	EXPECT_EQ(devices.GetCount(), 3);
	EXPECT_EQ(devices.GetByDescriptorName("Keyboard 1"), keyboard);
	// The descriptor is built afresh, so the match rests on its kind and number, not on its
	// address.
	EXPECT_EQ(devices.GetByDescriptor(InputDeviceDescriptor(fAllocator, InputDeviceType::Gamepad(), 2)), second);
	// With three devices the valid indexes are 0 to 2; both neighbours of that range answer null.
	EXPECT_EQ(devices.GetByIndex(3), nullptr);
	EXPECT_EQ(devices.GetByIndex(-1), nullptr);
}

TEST_F(InputDeviceTest, DescriptorsRoundTripThroughTheirKeyAndNeedAnAllocatorForANames)
{
	InputDeviceDescriptor gamepad(fAllocator, InputDeviceType::Gamepad(), 3);
	// The key alone carries both kind and number, enough to rebuild an equal descriptor and its
	// name.
	InputDeviceDescriptor fromKey(fAllocator, gamepad.GetKey());
	EXPECT_TRUE(fromKey == gamepad);
	EXPECT_STREQ(fromKey.GetName(), "Gamepad 3");
	EXPECT_FALSE(InputDeviceDescriptor::IsValidKey(99));
	EXPECT_EQ(InputDeviceDescriptor(nullptr, InputDeviceType::Gamepad(), 1).GetName(), nullptr);
}

TEST_F(InputDeviceTest, CollectionsHoldNoNullAndNoDuplicate)
{
	PlatformInputDeviceManager manager(fAllocator);
	PlatformInputDevice* a = manager.Add(InputDeviceType::Gamepad());
	PlatformInputDevice* b = manager.Add(InputDeviceType::Keyboard());
	InputDeviceCollection collection(fAllocator);
	// Of these four calls only two add an entry: the null and the second a are dropped.
	collection.Add(nullptr);
	collection.Add(a);
	collection.Add(a);
	collection.Add(b);
	EXPECT_EQ(collection.GetCount(), 2);
	EXPECT_FALSE(collection.RemoveAt(5));
	EXPECT_TRUE(collection.RemoveByDescriptorName("Keyboard 1"));
	EXPECT_FALSE(collection.RemoveByDescriptorName("Keyboard 1"));
	// b already left through its descriptor name, so removing it by pointer finds nothing.
	EXPECT_FALSE(collection.Remove(b));
	EXPECT_TRUE(collection.Remove(a));
	EXPECT_EQ(collection.GetCount(), 0);
}

TEST_F(InputDeviceTest, NormalisationFollowsTheAxisRange)
{
	struct Case
	{
		float minimum, maximum, raw, expected;
	};
	// Raw values are clamped to the range first. A range that spans zero scales each side by its
	// own end: in -2..4, -1 gives -1/2 and 2 gives 2/4. From zero upwards the result is the share
	// of the range, 51/255 = 0.2. An all-negative range counts down from its maximum: in -4..-2,
	// -3 is halfway, and -1 clamps to -2 and gives 0. A range without width gives 0.
	const Case cases[] = {
		{-1, 1, 0.5f, 0.5f},
		{-1, 1, -0.25f, -0.25f},
		{-1, 1, 2, 1},
		{-1, 1, -3, -1},
		{0, 255, 51, 0.2f},
		{0, 255, -5, 0},
		{0, 255, 300, 1},
		{5, 5, 5, 0},
		{5, 5, 100, 0},
		{-4, -2, -3, 0.5f},
		{-4, -2, -1, 0},
		{-2, 4, -1, -0.5f},
		{-2, 4, 2, 0.5f},
	};
	PlatformInputDeviceManager manager(fAllocator);
	PlatformInputAxis* axis = manager.Add(InputDeviceType::Gamepad())->AddAxis();
	// One axis serves all rows. In this order a new minimum never exceeds the previous maximum, so
	// no row depends on how the setters treat a reversed range; keep that in mind when adding
	// rows.
	for (const Case& c : cases)
	{
		axis->SetMinimum(c.minimum);
		axis->SetMaximum(c.maximum);
		EXPECT_FLOAT_EQ(axis->GetNormalizedValue(c.raw), c.expected)
			<< "range " << c.minimum << ".." << c.maximum << ", raw " << c.raw;
	}
	// A negative accuracy is stored as 0.
	axis->SetAccuracy(-0.1f);
	EXPECT_EQ(axis->GetAccuracy(), 0);
	axis->SetAccuracy(0.25f);
	EXPECT_EQ(axis->GetAccuracy(), 0.25f);
}

// A device whose platform reports a player number and a connection.
class ReportingDevice : public PlatformInputDevice
{
public:
	using PlatformInputDevice::PlatformInputDevice;
	int GetPlayerNumber() const override { return fPlayer; }
	InputDeviceConnectionState GetConnectionState() const override
	{
		return InputDeviceConnectionState::FromCode(InputDeviceConnectionState::kConnected);
	}
	const char* GetProductName() const override { return "Pad Pro"; }
	// 0 stands for no player, which Lua sees as nil. Tests change it directly.
	int fPlayer = 0;
};

class InputDeviceLuaTest : public InputDeviceTest
{
protected:
	void SetUp() override
	{
		InputDeviceTest::SetUp();
		L = luaL_newstate();
		luaL_openlibs(L);
		// Built without a manager, so the test chooses the number 1 itself.
		fDevice = std::make_unique<ReportingDevice>(InputDeviceDescriptor(fAllocator, InputDeviceType::Gamepad(), 1));
		fDevice->AddAxis()->SetType(*InputAxisType::FromInvariantName("leftX"));
		fDevice->AddAxis()->SetType(*InputAxisType::FromInvariantName("leftY"));
		fDevice->PushTo(L);
		lua_setglobal(L, "device");
	}
	void TearDown() override
	{
		// The order matters: closing the state collects the Lua objects while the device still
		// exists, and the device goes before its allocator.
		lua_close(L);
		fDevice.reset();
		InputDeviceTest::TearDown();
	}

	// The script's result as a string, or its error.
	std::string Run(const char* script)
	{
		// A script that fails to load is not called; either failure leaves its message on top of
		// the stack.
		if (luaL_loadstring(L, script) != 0 || lua_pcall(L, 0, 1, 0) != 0)
		{
			std::string error = lua_tostring(L, -1);
			lua_pop(L, 1);
			return "error: " + error;
		}
		// This runs outside lua_pcall, so a script must return a string, a number or nil. Booleans
		// have to go through tostring in the script, or the error would have no handler.
		std::string result = lua_isnil(L, -1) ? "nil" : luaL_checkstring(L, -1);
		lua_pop(L, 1);
		return result;
	}

	lua_State* L = nullptr;
	std::unique_ptr<ReportingDevice> fDevice;
};

TEST_F(InputDeviceLuaTest, PropertiesReadTheDevice)
{
	EXPECT_EQ(Run("return device.descriptor"), "Gamepad 1");
	EXPECT_EQ(Run("return device.type"), "gamepad");
	EXPECT_EQ(Run("return device.productName"), "Pad Pro");
	EXPECT_EQ(Run("return tostring(device.displayName)"), "nil");
	EXPECT_EQ(Run("return device.connectionState"), "connected");
	EXPECT_EQ(Run("return tostring(device.isConnected)"), "true");
	EXPECT_EQ(Run("return tostring(device.canVibrate)"), "false");
	EXPECT_EQ(Run("return tostring(device.playerNumber)"), "nil");
	// The Lua object reads the device at each access, so the change shows without pushing it
	// again.
	fDevice->fPlayer = 2;
	EXPECT_EQ(Run("return tostring(device.playerNumber)"), "2");
	EXPECT_EQ(Run("return tostring(device.noSuchKey)"), "nil");
	EXPECT_EQ(Run("return tostring(device[''])"), "nil");
	// Assigning to a property raises no error and changes nothing.
	EXPECT_EQ(Run("device.type = 'keyboard' return device.type"), "gamepad");
	EXPECT_EQ(Run("device:vibrate() return 'ok'"), "ok");
}

TEST_F(InputDeviceLuaTest, GetAxesDescribesEachAxisInOrder)
{
	// Lua indexes from 1 in the order the axes were added, so axes[2] is leftY. Its range and
	// accuracy are the defaults of a new axis.
	EXPECT_EQ(Run("local axes = device:getAxes()\n"
				  "local a = axes[2]\n"
				  "return #axes .. ' ' .. a.descriptor .. ' ' .. a.number .. ' ' .. a.type .. ' ' .. a.minValue .. "
				  "' ' .. a.maxValue .. ' ' .. a.accuracy"),
		"2 Gamepad 1: Axis 2 2 leftY -1 1 0");
	// A plain table in place of the device raises a Lua error, which Run returns as text.
	EXPECT_NE(Run("return device.getAxes({})").find("error: "), std::string::npos);
}

TEST_F(InputDeviceLuaTest, ADeviceHasOneLuaIdentity)
{
	fDevice->PushTo(L);
	lua_getglobal(L, "device");
	// Raw equality ignores metamethods, so this holds only if both pushes gave the very same Lua
	// object.
	EXPECT_TRUE(lua_rawequal(L, -1, -2));
	lua_pop(L, 2);
	// A number as key is an error, while an unknown string key reads as nil.
	EXPECT_NE(Run("return device[1]").find("string expected"), std::string::npos);
}

} // namespace

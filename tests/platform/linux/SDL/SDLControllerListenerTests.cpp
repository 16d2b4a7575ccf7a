// Game controllers through SDL's virtual joystick: connection with player numbers,
// buttons and sticks as key and axis events, the pause button's deferred release, a
// controller that goes away mid-press, and a reconnect that finds its old device.

#include "linux/SDL/Vyr_SDLControllerListener.h"

#include "Events/Vyr_Event.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyr;
using Lines = std::vector<std::string>;

namespace
{

// Runs the whole path from SDL to the game: a test sets values on a virtual joystick, Pump passes
// the resulting SDL events to the listener, and the listener's callback turns each game event into
// a line of text. Heard hands those lines to the test.
class SDLControllerListenerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0)
		{
			GTEST_SKIP() << "SDL has no controller support here: " << SDL_GetError();
		}
		fAllocator = Vyr_AllocatorCreate();
		fDevices = std::make_unique<LinuxInputDeviceManager>(fAllocator);
		// The Lua state must exist before the listener starts, because Record pushes every event
		// onto it.
		L = luaL_newstate();
		fListener = std::make_unique<SDLControllerListener>(*fDevices, [this](const MEvent& event)
			{ Record(event); });
		ASSERT_TRUE(fListener->Start());
	}
	void TearDown() override
	{
		// After a skipped SetUp, TearDown still runs; a null L tells that nothing was built.
		if (!L)
		{
			return;
		}
		// The listener goes first, since it refers to the device manager and its callback uses the
		// Lua state. The allocator outlives the manager that was made with it.
		fListener.reset();
		lua_close(L);
		fDevices.reset();
		Vyr_AllocatorDestroy(fAllocator);
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
	}

	// Attaches a virtual game controller and returns its joystick, opened for setting values.
	SDL_Joystick* Attach(const char* name)
	{
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
		desc.name = name;
		// This is a device index, which SDL_JoystickOpen expects. It is not the instance ID that
		// identifies the joystick later on.
		int index = SDL_JoystickAttachVirtualEx(&desc);
		EXPECT_GE(index, 0) << SDL_GetError();
		SDL_Joystick* joystick = SDL_JoystickOpen(index);
		EXPECT_NE(joystick, nullptr) << SDL_GetError();
		Pump();
		return joystick;
	}

	void Detach(SDL_Joystick* joystick)
	{
		// Device indices shift as joysticks come and go, so the instance ID is taken while the
		// joystick is open and then used to find the current index.
		SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
		SDL_JoystickClose(joystick);
		for (int i = 0; i < SDL_NumJoysticks(); ++i)
		{
			if (SDL_JoystickGetDeviceInstanceID(i) == id)
			{
				SDL_JoystickDetachVirtual(i);
			}
		}
		Pump();
	}

	void Pump()
	{
		// The update turns values set on virtual joysticks into events. It compares states, so a
		// press and release of one button without a Pump between them would go unnoticed.
		SDL_JoystickUpdate();
		SDL_Event event;
		while (SDL_PollEvent(&event))
		{
			fListener->HandleEvent(event);
		}
	}

	void Record(const MEvent& event)
	{
		// Push leaves the event's table on top of the stack, where Field looks for its keys.
		event.Push(L);
		std::string line = Field("name");
		if (line == "key")
		{
			line += " " + Field("phase") + " " + Field("descriptor");
		}
		else if (line == "axis")
		{
			lua_getfield(L, -1, "axis");
			lua_getfield(L, -1, "type");
			line += std::string(" ") + lua_tostring(L, -1);
			lua_pop(L, 2);
			char values[64];
			lua_getfield(L, -1, "normalizedValue");
			std::snprintf(values, sizeof(values), " %.2f", lua_tonumber(L, -1));
			lua_pop(L, 1);
			line += values;
		}
		else
		{
			line += std::string(" changed ") + Field("connectionStateChanged") + " reconfigured " +
				Field("reconfigured");
		}
		// From here the device table is on top, so the same Field calls now read the device and
		// not the event.
		lua_getfield(L, -1, "device");
		line += " " + Field("descriptor") + " " + Field("connectionState") + " player " + Field("playerNumber");
		lua_settop(L, 0);
		fHeard.push_back(line);
	}

	std::string Field(const char* key)
	{
		lua_getfield(L, -1, key);
		// Booleans and nil are handled apart because lua_tostring gives NULL for them. The text is
		// copied before the pop, after which Lua may free it.
		std::string value = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
												 : (lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1));
		lua_pop(L, 1);
		return value;
	}

	// Swapping empties the record, so each expectation covers only what happened since the last
	// call.
	Lines Heard()
	{
		Lines lines;
		lines.swap(fHeard);
		return lines;
	}

	Vyr_Allocator* fAllocator = nullptr;
	std::unique_ptr<LinuxInputDeviceManager> fDevices;
	std::unique_ptr<SDLControllerListener> fListener;
	lua_State* L = nullptr;
	Lines fHeard;
};

TEST_F(SDLControllerListenerTest, AControllerBecomesAGamepadWithAPlayerNumber)
{
	SDL_Joystick* pad = Attach("Test Pad");
	EXPECT_EQ(Heard(), (Lines{"inputDeviceStatus changed true reconfigured false Gamepad 1 connected player 1"}));
	LinuxInputDevice* device = fListener->GetDevice(SDL_JoystickInstanceID(pad));
	ASSERT_NE(device, nullptr);
	EXPECT_STREQ(device->GetProductName(), "Test Pad");
	EXPECT_STREQ(device->GetDriverName(), "MFi");
	EXPECT_EQ(device->GetAxes().GetCount(), 6);

	// The first pad is still attached, so the second one gets the next number.
	SDL_Joystick* second = Attach("Other Pad");
	EXPECT_EQ(Heard(), (Lines{"inputDeviceStatus changed true reconfigured false Gamepad 2 connected player 2"}));
	Detach(second);
	Detach(pad);
}

TEST_F(SDLControllerListenerTest, ButtonsAndSticksReachTheGameAsKeysAndAxes)
{
	SDL_Joystick* pad = Attach("Test Pad");
	// Drops the connection line so that the expectation below starts with the first button.
	Heard();
	SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
	Pump();
	SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
	SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
	Pump();
	SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
	Pump();
	// 16384 of 32767 is about 0.50, as -32768 is -1.00 above.
	SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16384);
	Pump();
	// A fully pulled trigger is heard twice: as an axis at 1.00 and then as the key
	// rightShoulderButton2.
	SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
	Pump();
	EXPECT_EQ(Heard(), (Lines{"key down Gamepad 1: buttonA Gamepad 1 connected player 1", "key up Gamepad 1: buttonA Gamepad 1 connected player 1", "key down Gamepad 1: left Gamepad 1 connected player 1", "axis leftY -1.00 Gamepad 1 connected player 1", "axis leftX 0.50 Gamepad 1 connected player 1", "axis rightTrigger 1.00 Gamepad 1 connected player 1", "key down Gamepad 1: rightShoulderButton2 Gamepad 1 connected player 1"}));
	Detach(pad);
}

TEST_F(SDLControllerListenerTest, ThePauseButtonsReleaseComesOnTheNextTurn)
{
	SDL_Joystick* pad = Attach("Test Pad");
	Heard();
	SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
	Pump();
	EXPECT_EQ(Heard(), (Lines{"key down Gamepad 1: menu Gamepad 1 connected player 1"}));
	// The release is held back until RunDeferred, so Pump alone yields nothing. The second
	// RunDeferred shows that it is delivered once.
	SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
	Pump();
	EXPECT_TRUE(Heard().empty());
	fListener->RunDeferred();
	EXPECT_EQ(Heard(), (Lines{"key up Gamepad 1: menu Gamepad 1 connected player 1"}));
	fListener->RunDeferred();
	EXPECT_TRUE(Heard().empty());
	Detach(pad);
}

TEST_F(SDLControllerListenerTest, AControllerThatGoesAwayMidPressReleasesItsButtonsAndComesBackAsItself)
{
	SDL_Joystick* pad = Attach("Test Pad");
	SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
	Pump();
	Heard();
	// The button is released before the status changes, so the key event still says connected. The
	// disconnected device keeps its player number.
	Detach(pad);
	EXPECT_EQ(Heard(), (Lines{"key up Gamepad 1: buttonB Gamepad 1 connected player 1", "inputDeviceStatus changed true reconfigured false Gamepad 1 disconnected player 1"}));

	// SDL gives the new joystick another instance ID, yet the manager still has one device: the
	// old Gamepad 1 is used again with its number.
	SDL_Joystick* again = Attach("Test Pad");
	EXPECT_EQ(Heard(), (Lines{"inputDeviceStatus changed true reconfigured false Gamepad 1 connected player 1"}));
	EXPECT_EQ(fDevices->GetDevices().GetCount(), 1);
	Detach(again);
}

} // namespace

// Connection follows the controller framework's rules: a controller is matched to the
// device it was bound to, or after a disconnect to a disconnected device with the same
// profiles and name; otherwise it gets a new gamepad device and the next player index.
// Buttons become key events with the names games know; a controller that goes away
// while buttons are held releases them first, so no key stays down.

#include "linux/SDL/Vyr_SDLControllerListener.h"

#include "Core/Vyr_Log.h"
#include "Events/Vyr_InputEvent.h"

namespace Vyr
{

namespace
{

// A key's name and its code; the code is also the key's bit number in Bound::held, so it has to
// stay below 32.
struct ButtonKey
{
	const char* name;
	int code;
};

// Indexed by SDL_GameControllerButton; a null name is a button games do not hear.
ButtonKey KeyForButton(int button)
{
	switch (button)
	{
	case SDL_CONTROLLER_BUTTON_A:
		return {"buttonA", 2};
	case SDL_CONTROLLER_BUTTON_B:
		return {"buttonB", 3};
	case SDL_CONTROLLER_BUTTON_X:
		return {"buttonX", 4};
	case SDL_CONTROLLER_BUTTON_Y:
		return {"buttonY", 5};
	case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
		return {"leftShoulderButton1", 6};
	case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
		return {"rightShoulderButton1", 8};
	case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
		return {"left", 10};
	case SDL_CONTROLLER_BUTTON_DPAD_UP:
		return {"up", 11};
	case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
		return {"right", 12};
	case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
		return {"down", 13};
	default:
		return {nullptr, 0};
	}
}

// SDL reports triggers as axes, so their keys are not in KeyForButton; OnAxis makes the presses,
// with the codes 7 and 9 left free there.
constexpr ButtonKey kLeftTrigger = {"leftShoulderButton2", 7};
constexpr ButtonKey kRightTrigger = {"rightShoulderButton2", 9};
constexpr ButtonKey kMenu = {"menu", 1};

// A trigger counts as pressed from half way.
constexpr float kTriggerPressed = 0.5f;

// The device's axis number for an SDL axis, in the order the axes are added.
int AxisNumber(int axis)
{
	// One-based, while OnAxis looks up number - 1. The numbers have to follow the order of
	// kAxisTypes in Connect: SDL_CONTROLLER_AXIS_RIGHTX gives 3, index 2, the axis added as
	// rightX.
	switch (axis)
	{
	case SDL_CONTROLLER_AXIS_LEFTX:
		return 1;
	case SDL_CONTROLLER_AXIS_LEFTY:
		return 2;
	case SDL_CONTROLLER_AXIS_RIGHTX:
		return 3;
	case SDL_CONTROLLER_AXIS_RIGHTY:
		return 4;
	case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
		return 5;
	case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
		return 6;
	default:
		return 0;
	}
}

// The bits say what is absent, so 0 means that nothing tested for is missing. A controller with
// both X axes, both triggers and the A button but no accelerometer gets kNoMotion alone. Connect
// uses the bits to find a matching device and to choose the profile name.
uint32_t ProfileBits(SDL_GameController* controller)
{
	bool extended = SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) &&
		SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX) &&
		SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
		SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
	bool gamepad = SDL_GameControllerHasButton(controller, SDL_CONTROLLER_BUTTON_A);
	bool motion = SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL);
	uint32_t bits = 0;
	bits |= extended ? 0 : LinuxInputDevice::kNoExtendedGamepad;
	bits |= gamepad ? 0 : LinuxInputDevice::kNoGamepad;
	bits |= motion ? 0 : LinuxInputDevice::kNoMotion;
	return bits;
}

} // namespace

SDLControllerListener::SDLControllerListener(LinuxInputDeviceManager& devices, EventSink sink) :
	fDevices(devices),
	fSink(std::move(sink)),
	fStarted(false)
{
}

SDLControllerListener::~SDLControllerListener()
{
	Stop();
}

bool SDLControllerListener::Start()
{
	if (fStarted)
	{
		return true;
	}
	if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
	{
		Vyr_Log("WARNING: game controllers are not available: %s", SDL_GetError());
		return false;
	}
	fStarted = true;
	// Controllers present at the start are bound without a status event. Should SDL also announce
	// one of them, Connect finds its id bound and ignores it.
	for (int i = 0; i < SDL_NumJoysticks(); ++i)
	{
		Connect(i, false);
	}
	return true;
}

// Ends listening quietly: no releases or status events are sent, and waiting menu releases are
// dropped. Devices are not removed, only detached from their controllers, which are closed before
// SDL's subsystem goes.
void SDLControllerListener::Stop()
{
	if (!fStarted)
	{
		return;
	}
	for (auto& entry : fBound)
	{
		entry.second.device->SetController(0);
		SDL_GameControllerClose(entry.second.controller);
	}
	fBound.clear();
	fDeferredMenuUps.clear();
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
	fStarted = false;
}

LinuxInputDevice* SDLControllerListener::GetDevice(SDL_JoystickID id) const
{
	auto found = fBound.find(id);
	return found == fBound.end() ? nullptr : found->second.device;
}

bool SDLControllerListener::HandleEvent(const SDL_Event& event)
{
	if (!fStarted)
	{
		return false;
	}
	switch (event.type)
	{
	case SDL_CONTROLLERDEVICEADDED:
		// For an added controller SDL passes a device index, for a removed one the instance id,
		// which is what fBound is keyed by.
		Connect(event.cdevice.which, true);
		return true;
	case SDL_CONTROLLERDEVICEREMOVED:
		Disconnect(event.cdevice.which);
		return true;
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
	{
		auto found = fBound.find(event.cbutton.which);
		if (found != fBound.end())
		{
			OnButton(found->second, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
		}
		return true;
	}
	case SDL_CONTROLLERAXISMOTION:
	{
		auto found = fBound.find(event.caxis.which);
		if (found != fBound.end())
		{
			OnAxis(found->second, event.caxis.axis, event.caxis.value);
		}
		return true;
	}
	default:
		return false;
	}
}

void SDLControllerListener::RunDeferred()
{
	std::vector<LinuxInputDevice*> pending;
	// Taken out first: a handler may lead to another menu press, which would grow the vector
	// during the loop. Its release then waits for the next turn.
	pending.swap(fDeferredMenuUps);
	for (LinuxInputDevice* device : pending)
	{
		fSink(KeyEvent(device, KeyEvent::kUp, kMenu.name, kMenu.code, false, false, false, false));
	}
}

void SDLControllerListener::Connect(int deviceIndex, bool sendEvent)
{
	if (!SDL_IsGameController(deviceIndex))
	{
		return;
	}
	SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
	if (id < 0 || fBound.count(id) != 0)
	{
		return;
	}
	SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
	if (!controller)
	{
		Vyr_Log("WARNING: the game controller %d could not be opened: %s", deviceIndex, SDL_GetError());
		return;
	}
	const char* name = SDL_GameControllerName(controller);
	LinuxInputDeviceManager::Controller identity;
	// Shifted by one because SDL's instance ids begin at 0, while SetController(0) marks a device
	// without a controller.
	identity.id = int64_t(id) + 1;
	identity.vendorName = name ? name : "";
	identity.profileBits = ProfileBits(controller);

	bool reconfigured = false;
	int playerIndex = -1;
	LinuxInputDevice* device = fDevices.FindDeviceForController(identity);
	// Three outcomes: a device already under the controller driver keeps its player index; one
	// found under another driver is taken over and counts as reconfigured; with no match a new one
	// is added. The last two get the next player index.
	if (device && device->GetDriver() == LinuxInputDevice::kControllerDriver)
	{
		playerIndex = device->GetPlayerIndex();
	}
	else
	{
		if (device)
		{
			device->SetDriver(LinuxInputDevice::kControllerDriver);
			reconfigured = true;
		}
		else
		{
			device = fDevices.AddDevice(InputDeviceType::Gamepad(), LinuxInputDevice::kControllerDriver);
		}
		playerIndex = fDevices.NextPlayerIndex();
	}
	if (!device)
	{
		SDL_GameControllerClose(controller);
		return;
	}
	device->SetPlayerIndex(playerIndex);
	SDL_GameControllerSetPlayerIndex(controller, playerIndex);
	device->SetController(identity.id);
	device->SetProfileBits(identity.profileBits);
	device->SetConnectionState(InputDeviceConnectionState::FromCode(InputDeviceConnectionState::kConnected));
	device->SetPermanentId("");
	device->SetProductName(identity.vendorName.empty() ? "MFi Controller" : identity.vendorName);
	// A device that comes back may still have its axes; adding six more would break the positions
	// AxisNumber relies on.
	device->RemoveAllAxes();

	if ((identity.profileBits & LinuxInputDevice::kNoExtendedGamepad) == 0)
	{
		device->SetProfileName("extendedGamepad");
		static const char* const kAxisTypes[] = {"leftX", "leftY", "rightX", "rightY", "leftTrigger", "rightTrigger"};
		for (const char* type : kAxisTypes)
		{
			device->AddAxis()->SetType(*InputAxisType::FromInvariantName(type));
		}
	}
	else if ((identity.profileBits & LinuxInputDevice::kNoGamepad) == 0)
	{
		device->SetProfileName("gamepad");
	}
	else
	{
		device->SetProfileName(nullptr);
	}
	fBound[id] = Bound{controller, device, 0};
	if (sendEvent)
	{
		// The flags are opposites: (false, true) for a device taken over, otherwise (true, false),
		// the pair Disconnect sends too.
		fSink(InputDeviceStatusEvent(device, !reconfigured, reconfigured));
	}
}

void SDLControllerListener::Disconnect(SDL_JoystickID id)
{
	auto found = fBound.find(id);
	if (found == fBound.end())
	{
		return;
	}
	// Copied and erased before any event, so the sink finds the id unbound and SendKey clears bits
	// in the copy.
	Bound bound = found->second;
	fBound.erase(found);
	LinuxInputDevice* device = bound.device;
	if (bound.held != 0)
	{
		Vyr_Log("WARNING: %s went away with buttons held; they are released", device->GetDescriptor().GetName());
		// Lists codes 2 to 13, every one that SendKey can set in held; menu is missing because its
		// press bypasses SendKey.
		static const ButtonKey kHoldable[] = {{"buttonA", 2}, {"buttonB", 3}, {"buttonX", 4}, {"buttonY", 5},
			{"leftShoulderButton1", 6}, kLeftTrigger, {"rightShoulderButton1", 8}, kRightTrigger, {"left", 10},
			{"up", 11}, {"right", 12}, {"down", 13}};
		for (const ButtonKey& key : kHoldable)
		{
			// Held A and left trigger make 4 + 128 = 132, so only codes 2 and 7 match.
			if ((bound.held & (1u << key.code)) != 0)
			{
				SendKey(bound, KeyEvent::kUp, key.name, key.code);
			}
		}
	}
	// The releases have gone out before the device is marked disconnected; the status event comes
	// last, when the new state can be read from it.
	SDL_GameControllerClose(bound.controller);
	device->SetConnectionState(InputDeviceConnectionState::FromCode(InputDeviceConnectionState::kDisconnected));
	device->SetController(0);
	fSink(InputDeviceStatusEvent(device, true, false));
}

// Keeps held in step with the key events sent; OnButton, OnAxis and Disconnect rely on it to know
// what is down.
void SDLControllerListener::SendKey(Bound& bound, int phase, const char* name, int code)
{
	if (phase == KeyEvent::kDown)
	{
		bound.held |= 1u << code;
	}
	else
	{
		bound.held &= ~(1u << code);
	}
	fSink(KeyEvent(bound.device, phase, name, code, false, false, false, false));
}

void SDLControllerListener::OnButton(Bound& bound, int button, bool down)
{
	if (button == SDL_CONTROLLER_BUTTON_START)
	{
		// The pause button reports only presses: its release follows on the next turn.
		if (down)
		{
			fSink(KeyEvent(bound.device, KeyEvent::kDown, kMenu.name, kMenu.code, false, false, false, false));
			fDeferredMenuUps.push_back(bound.device);
		}
		return;
	}
	ButtonKey key = KeyForButton(button);
	if (!key.name)
	{
		return;
	}
	bool held = (bound.held & (1u << key.code)) != 0;
	if (held != down)
	{
		SendKey(bound, down ? KeyEvent::kDown : KeyEvent::kUp, key.name, key.code);
	}
}

void SDLControllerListener::OnAxis(Bound& bound, int axis, int16_t value)
{
	int number = AxisNumber(axis);
	PlatformInputAxis* engineAxis = bound.device->GetAxes().GetByIndex(number - 1);
	if (!engineAxis)
	{
		return;
	}
	// The range is lopsided, so each side has its own divisor: -32768 gives -1 and 32767 gives 1
	// exactly.
	float raw = value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f;
	fSink(AxisEvent(bound.device, engineAxis, raw));
	if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
	{
		const ButtonKey& key = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kLeftTrigger : kRightTrigger;
		// At 16384 / 32767, just above 0.5, the trigger is down; 16383 falls just short. One
		// threshold serves press and release, and held stops the motion events in between from
		// repeating the key.
		bool down = raw >= kTriggerPressed;
		bool held = (bound.held & (1u << key.code)) != 0;
		if (held != down)
		{
			SendKey(bound, down ? KeyEvent::kDown : KeyEvent::kUp, key.name, key.code);
		}
	}
}

} // namespace Vyr

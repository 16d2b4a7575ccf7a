// Vyr::SDLControllerListener: binds SDL game controllers to gamepad devices of the input
// device manager as they connect, re-using a device when the same controller comes back,
// and turns their buttons and sticks into "key", "axis" and "inputDeviceStatus" events.
#pragma once

#include "linux/Vyr_LinuxInputDeviceManager.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <vector>

namespace Vyr
{

class MEvent;

class SDLControllerListener
{
public:
	using EventSink = std::function<void(const MEvent&)>;

	SDLControllerListener(LinuxInputDeviceManager& devices, EventSink sink);
	~SDLControllerListener();

	SDLControllerListener(const SDLControllerListener&) = delete;
	SDLControllerListener& operator=(const SDLControllerListener&) = delete;

	// Opens SDL's controller subsystem and binds the controllers already connected,
	// without status events. False, with a log line, when SDL offers no controllers.
	bool Start();
	void Stop();

	// True when the event was a controller's.
	bool HandleEvent(const SDL_Event& event);
	// The events held back to the next turn of the host's loop (the pause button's release).
	void RunDeferred();

	LinuxInputDevice* GetDevice(SDL_JoystickID id) const;

private:
	struct Bound
	{
		SDL_GameController* controller;
		LinuxInputDevice* device;
		// Buttons and trigger buttons held, by key code.
		uint32_t held;
	};

	void Connect(int deviceIndex, bool sendEvent);
	void Disconnect(SDL_JoystickID id);
	void OnButton(Bound& bound, int button, bool down);
	void OnAxis(Bound& bound, int axis, int16_t value);
	void SendKey(Bound& bound, int phase, const char* name, int code);

	LinuxInputDeviceManager& fDevices;
	EventSink fSink;
	std::map<SDL_JoystickID, Bound> fBound;
	std::vector<LinuxInputDevice*> fDeferredMenuUps;
	bool fStarted;
};

} // namespace Vyr

// Vyr::PlatformInputDeviceManager: owns the input devices the platform reports and numbers
// those of a type as they appear (Gamepad 1, Gamepad 2, Keyboard 1). Devices are never
// removed: a device that goes away only changes its connection state.
#pragma once

#include "Input/Vyr_PlatformInputDevice.h"

namespace Vyr
{

using InputDeviceCollection = InputCollection<PlatformInputDevice>;
using ReadOnlyInputDeviceCollection = ReadOnlyInputCollection<PlatformInputDevice>;

class PlatformInputDeviceManager
{
public:
	explicit PlatformInputDeviceManager(Vyr_Allocator* allocator);
	// Every device goes through DestroyDevice, last first. Derived managers that override
	// it call DestroyAllDevices from their own destructor.
	virtual ~PlatformInputDeviceManager();

	PlatformInputDeviceManager(const PlatformInputDeviceManager&) = delete;
	PlatformInputDeviceManager& operator=(const PlatformInputDeviceManager&) = delete;

	// Null when CreateDevice makes none.
	PlatformInputDevice* Add(const InputDeviceType& type);
	ReadOnlyInputDeviceCollection GetDevices() const { return ReadOnlyInputDeviceCollection(&fDevices); }
	Vyr_Allocator* GetAllocator() const { return fAllocator; }

	// Adds to target every connected device it does not hold; true when any was added.
	static bool CopyConnectedDevicesTo(const ReadOnlyInputDeviceCollection& source, InputDeviceCollection& target);

protected:
	virtual PlatformInputDevice* CreateDevice(const InputDeviceDescriptor& descriptor);
	virtual void DestroyDevice(PlatformInputDevice* device);
	void DestroyAllDevices();

private:
	Vyr_Allocator* fAllocator;
	InputDeviceCollection fDevices;
};

} // namespace Vyr

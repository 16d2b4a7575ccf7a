// Vyr::LinuxInputDeviceManager: the device object's input devices on Linux. It makes
// Vyr::LinuxInputDevice objects, finds the device a controller was bound to before, and
// hands out player indices 0 to 3 once each.
#pragma once

#include "Input/Vyr_PlatformInputDeviceManager.h"
#include "linux/Vyr_LinuxInputDevice.h"

#include <string>

namespace Vyr
{

class LinuxInputDeviceManager : public PlatformInputDeviceManager
{
public:
	explicit LinuxInputDeviceManager(Vyr_Allocator* allocator);
	~LinuxInputDeviceManager() override;

	struct Controller
	{
		LinuxInputDevice::ControllerId id = 0;
		std::string vendorName;
		uint32_t profileBits = 0;
	};

	// The device bound to the controller before, one that it matches after a
	// disconnect, or null.
	LinuxInputDevice* FindDeviceForController(const Controller& controller) const;
	LinuxInputDevice* FindDeviceByPermanentId(const std::string& id) const;
	LinuxInputDevice* FindDeviceByProductName(const std::string& name, int driver) const;

	// A gamepad device for a controller of the given driver.
	LinuxInputDevice* AddDevice(const InputDeviceType& type, int driver);
	// The next player index, or -1 once four were given.
	int NextPlayerIndex();

	// One name contains the other; empty and "Unknown" names match nothing.
	static bool NamesMatch(const std::string& a, const std::string& b);

protected:
	PlatformInputDevice* CreateDevice(const InputDeviceDescriptor& descriptor) override;
	void DestroyDevice(PlatformInputDevice* device) override;

private:
	LinuxInputDevice* Find(bool (*match)(const LinuxInputDevice&, const void*), const void* data) const;

	int fPendingDriver;
	int fLastPlayerIndex;
};

} // namespace Vyr
